// Stable identifiers of records, so that a contacts application or a sync tool recognises a
// contact exported again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // The first 64 bits of each count-0 UUID met, in tables of open addressing: two records whose
  // UUIDs share those bits (one chance in 2^64 a pair) are counted as identical, and the second
  // still gets a UID of its own, from its count. The keys are spread over 256 tables by their
  // first byte, each grown by half when 7/8 full, so that a table holds 9 to 14 bytes a record
  // and a growth holds two copies of one table only: one table of all, doubled, held 11 to 21
  // bytes a record, and 32 in its growth, which took a 1 GiB card file past 1.1 times its size.
  class SeenKeys {
   public:
    // True when `key` (not 0) was met before; from now on it has been.
    bool Insert(std::uint64_t key);

   private:
    struct Table {
      std::vector<std::uint64_t> slots;  // 0: free
      std::size_t used = 0;
    };
    static bool InsertInto(Table& table, std::uint64_t key);
    static void Grow(Table& table);
    std::array<Table, 256> tables_;
  };

  FileType type_;
  std::string input_;  // the last record's namespace and name, whose room the next reuses
  SeenKeys seen_;
  std::unordered_map<std::uint64_t, unsigned> repeated_;  // the keys met again, their count
};

}  // namespace quarn::exporter
