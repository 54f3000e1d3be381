// Stable identifiers of records, so that a contacts application or a sync tool recognises a
// contact exported again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "read/records.h"

namespace quarn::exporter {

// The name-based UUID of version 5 (RFC 9562) of `name` in `space`, in lower-case hexadecimal
// with hyphens.
std::string NameBasedUuid(const std::array<std::uint8_t, 16>& space, std::string_view name);

// A UUID of the record from its file type, its items' types and texts and `count`, the number
// of identical records before it: the same on every run and platform, and unchanged when
// another record is inserted, removed or edited (but for one identical to it, before it).
std::string RecordUid(FileType type, const Record& record, unsigned count = 0);

using Uuid = std::array<std::uint8_t, 16>;

// The UIDs of the records of one output in their order, each record counted among the
// identical ones before it, so that no two are the same.
class RecordUids {
 public:
  explicit RecordUids(FileType type) : type_(type) {}
  std::string Next(const Record& record);

 private:
  struct UuidHash {
    std::size_t operator()(const Uuid& uuid) const;
  };
  FileType type_;
  std::unordered_map<Uuid, unsigned, UuidHash> seen_;  // by the UUID of the first, their count
};

}  // namespace quarn::exporter
