// The records that give no contact, for the warnings that name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn::exporter {

// The records without any text, which give no vCard: their count, and the offsets of the
// first kKept for the warnings.
struct EmptyRecords {
  static constexpr std::size_t kKept = 10;
  std::size_t count = 0;
  std::vector<std::uint32_t> offsets;

  void Add(std::uint32_t offset) {
    if (offsets.size() < kKept) offsets.push_back(offset);
    ++count;
  }
};

}  // namespace quarn::exporter
