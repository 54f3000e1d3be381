// What every fuzz target shares: a whole walk run in-process over bytes held in memory, with
// standard output and the messages captured, and a check that ends the run loudly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarn::fuzz {

// What one walk wrote, and how far it read.
struct WalkResult {
  std::string out;
  std::string err;
  std::uint32_t consumed = 0;
};

// Loads `bytes` as the run's input file, puts the program-wide state back to how a program
// starts (run settings reset as after loading, no pending half-width request, code page 932),
// runs `walk` and stores what it wrote in `result`, whose strings keep their storage from run
// to run: listings of megabytes are common, and fresh pages for each would cost more than the
// walk. The card layout state is the walk's own to set.
const WalkResult& RunWalk(std::string_view bytes, void (*walk)(), WalkResult& result);
inline WalkResult RunWalk(std::string_view bytes, void (*walk)()) {
  WalkResult result;
  RunWalk(bytes, walk, result);
  return result;
}

// Ends the process with a message naming the broken invariant; libFuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what);

inline void Check(bool holds, std::string_view what) {
  if (!holds) Fail(what);
}

// Where a fuzz input is cut for the prefix checks: its last byte picks the place, so that the
// fuzzer can steer it. Always less than the size, 0 for an empty input.
inline std::size_t CutPoint(const std::uint8_t* data, std::size_t size) {
  return size == 0 ? 0 : data[size - 1] * size / 256;
}

}  // namespace quarn::fuzz
