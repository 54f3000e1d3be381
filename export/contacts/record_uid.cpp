#include "contacts/record_uid.h"

#include "contacts/sha1.h"
#include "quarn/output.h"

namespace quarn::exporter {
namespace {

// The namespace of quarn's record UUIDs.
constexpr std::array<std::uint8_t, 16> kRecordSpace = {
    0x6b, 0x1e, 0x3c, 0x52, 0x0f, 0x4d, 0x4a, 0x8e, 0x9d, 0x27, 0x51, 0xc3, 0x80, 0x1a, 0x6e, 0x94};

}  // namespace

std::string NameBasedUuid(const std::array<std::uint8_t, 16>& space, std::string_view name) {
  std::string input(space.begin(), space.end());
  input += name;
  std::array<std::uint8_t, 20> hash = Sha1(input);
  hash[6] = (hash[6] & 0x0F) | 0x50;  // version 5
  hash[8] = (hash[8] & 0x3F) | 0x80;  // the variant of RFC 9562
  std::string uuid;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) uuid += '-';
    uuid += kHexDigits[hash[i] >> 4];
    uuid += kHexDigits[hash[i] & 0xF];
  }
  return uuid;
}

std::string RecordUid(FileType type, const Record& record) {
  std::string name(TraitsOf(type).name);
  name += '@' + std::to_string(record.offset);
  for (const Item& item : record.items) {
    name += '\n';
    name += std::to_string(item.type);
    name += ':';
    AppendUtf8(name, item.text);
  }
  return NameBasedUuid(kRecordSpace, name);
}

}  // namespace quarn::exporter
