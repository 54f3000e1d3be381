#include "contacts/record_uid.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <utility>

#include "contacts/sha1.h"
#include "quarn/output.h"

namespace quarn::exporter {
namespace {

// The namespace of quarn's record UUIDs.
constexpr std::array<std::uint8_t, 16> kRecordSpace = {
    0x6b, 0x1e, 0x3c, 0x52, 0x0f, 0x4d, 0x4a, 0x8e, 0x9d, 0x27, 0x51, 0xc3, 0x80, 0x1a, 0x6e, 0x94};

// The UUID of version 5 from the SHA-1 of its namespace and name.
Uuid UuidOfHash(const std::array<std::uint8_t, 20>& hash) {
  Uuid uuid;
  std::copy_n(hash.begin(), uuid.size(), uuid.begin());
  uuid[6] = (uuid[6] & 0x0F) | 0x50;  // version 5
  uuid[8] = (uuid[8] & 0x3F) | 0x80;  // the variant of RFC 9562
  return uuid;
}

// `space` and then `name` into `input`, as version 5 hashes them.
void StartInput(std::string& input, const std::array<std::uint8_t, 16>& space,
                std::string_view name) {
  input.assign(space.begin(), space.end());
  input += name;
}

std::string Formatted(const Uuid& uuid) {
  std::string text(36, '-');  // made at its length at once: 36 characters, hyphens in place
  char* at = text.data();
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
    *at++ = kHexDigits[uuid[i] >> 4];
    *at++ = kHexDigits[uuid[i] & 0xF];
  }
  return text;
}

// The UUID of the record, its name made in `input`, whose room the next record reuses.
Uuid RecordUuid(FileType type, const Record& record, unsigned count, std::string& input) {
  StartInput(input, kRecordSpace, TraitsOf(type).name);
  char digits[16];
  if (count > 0) {
    input += '#';
    input.append(digits, std::to_chars(digits, std::end(digits), count).ptr);
  }
  for (const Item& item : record.items) {
    input += '\n';
    input.append(digits, std::to_chars(digits, std::end(digits), item.type).ptr);
    input += ':';
    AppendUtf8(input, item.text);
  }
  return UuidOfHash(Sha1(input));
}

}  // namespace

bool RecordUids::SeenKeys::Insert(std::uint64_t key) {
  return InsertInto(tables_[key >> 56], key);
}

bool RecordUids::SeenKeys::InsertInto(Table& table, std::uint64_t key) {
  if (8 * (table.used + 1) > 7 * table.slots.size()) Grow(table);
  const std::size_t size = table.slots.size();
  // SHA-1's bits: the key is its own hash. Its low 32 bits scaled to the table's size, which
  // is no power of two.
  for (std::size_t at = static_cast<std::size_t>(((key & 0xffffffffu) * size) >> 32);;
       at = at + 1 == size ? 0 : at + 1) {
    std::uint64_t& slot = table.slots[at];
    if (slot == key) return true;
    if (slot == 0) {
      slot = key;
      ++table.used;
      return false;
    }
  }
}

void RecordUids::SeenKeys::Grow(Table& table) {
  std::vector<std::uint64_t> old = std::exchange(table.slots, {});
  table.slots.assign(std::max<std::size_t>(16, old.size() + old.size() / 2), 0);
  table.used = 0;
  for (const std::uint64_t key : old) {
    if (key != 0) InsertInto(table, key);
  }
}

std::string NameBasedUuid(const std::array<std::uint8_t, 16>& space, std::string_view name) {
  std::string input;
  StartInput(input, space, name);
  return Formatted(UuidOfHash(Sha1(input)));
}

std::string RecordUid(FileType type, const Record& record, unsigned count) {
  std::string input;
  return Formatted(RecordUuid(type, record, count, input));
}

std::string RecordUids::Next(const Record& record) {
  const Uuid first = RecordUuid(type_, record, 0, input_);
  std::uint64_t key;
  std::memcpy(&key, first.data(), sizeof key);
  key = std::max<std::uint64_t>(key, 1);  // 0 marks a free slot
  if (!seen_.Insert(key)) return Formatted(first);
  return Formatted(RecordUuid(type_, record, ++repeated_[key], input_));
}

}  // namespace quarn::exporter
