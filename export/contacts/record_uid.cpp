#include "contacts/record_uid.h"

#include <algorithm>
#include <cstring>

#include "contacts/sha1.h"
#include "quarn/output.h"

namespace quarn::exporter {
namespace {

// The namespace of quarn's record UUIDs.
constexpr std::array<std::uint8_t, 16> kRecordSpace = {
    0x6b, 0x1e, 0x3c, 0x52, 0x0f, 0x4d, 0x4a, 0x8e, 0x9d, 0x27, 0x51, 0xc3, 0x80, 0x1a, 0x6e, 0x94};

// The 16 bytes of the name-based UUID of version 5 of `name` in `space`.
Uuid NameBasedUuidBytes(const std::array<std::uint8_t, 16>& space, std::string_view name) {
  std::string input(space.begin(), space.end());
  input += name;
  const std::array<std::uint8_t, 20> hash = Sha1(input);
  Uuid uuid;
  std::copy_n(hash.begin(), uuid.size(), uuid.begin());
  uuid[6] = (uuid[6] & 0x0F) | 0x50;  // version 5
  uuid[8] = (uuid[8] & 0x3F) | 0x80;  // the variant of RFC 9562
  return uuid;
}

std::string Formatted(const Uuid& uuid) {
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHexDigits[uuid[i] >> 4];
    text += kHexDigits[uuid[i] & 0xF];
  }
  return text;
}

Uuid RecordUuid(FileType type, const Record& record, unsigned count) {
  std::string name(TraitsOf(type).name);
  if (count > 0) name += '#' + std::to_string(count);
  for (const Item& item : record.items) {
    name += '\n';
    name += std::to_string(item.type);
    name += ':';
    AppendUtf8(name, item.text);
  }
  return NameBasedUuidBytes(kRecordSpace, name);
}

}  // namespace

std::size_t RecordUids::UuidHash::operator()(const Uuid& uuid) const {
  std::size_t hash;
  std::memcpy(&hash, uuid.data(), sizeof hash);  // SHA-1's bits: as good a hash as any
  return hash;
}

std::string NameBasedUuid(const std::array<std::uint8_t, 16>& space, std::string_view name) {
  return Formatted(NameBasedUuidBytes(space, name));
}

std::string RecordUid(FileType type, const Record& record, unsigned count) {
  return Formatted(RecordUuid(type, record, count));
}

std::string RecordUids::Next(const Record& record) {
  const Uuid first = RecordUuid(type_, record, 0);
  const unsigned count = seen_[first]++;
  return Formatted(count == 0 ? first : RecordUuid(type_, record, count));
}

}  // namespace quarn::exporter
