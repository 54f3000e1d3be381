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
  // The first 64 bits of each count-0 UUID met, in a table of open addressing: 8 to 16 bytes a
  // record, where a map of whole UUIDs took some 60, a third of a realistic card file. Two
  // records whose UUIDs share those bits (one chance in 2^64 a pair) are counted as identical:
  // the second still gets a UID of its own, from its count.
  class SeenKeys {
   public:
    // True when `key` (not 0) was met before; from now on it has been.
    bool Insert(std::uint64_t key);

   private:
    void Grow();
    std::vector<std::uint64_t> slots_;  // 0: free; a power of two of them
    std::size_t used_ = 0;
  };

  FileType type_;
  std::string input_;  // the last record's namespace and name, whose room the next reuses
  SeenKeys seen_;
  std::unordered_map<std::uint64_t, unsigned> repeated_;  // the keys met again, their count
};

}  // namespace quarn::exporter
