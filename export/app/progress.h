// The progress line of a long convert on a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quarn::exporter {

// On a terminal, one line that tells how far a long run has come, rewritten in place and
// erased before anything else is written; nothing on a pipe or a file.
class Progress {
 public:
  explicit Progress(std::size_t total);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { Erase(); }

  // Before file `index` of `size` bytes: shown once the run has taken a while, or for a file
  // that will.
  void Before(std::size_t index, std::uintmax_t size);
  void Erase();

 private:
  static constexpr std::chrono::milliseconds kQuickRun{500};
  static constexpr std::uintmax_t kLargeFile = 16 << 20;

  std::size_t total_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::size_t width_ = 0;
};

}  // namespace quarn::exporter
