// The anomalies found in damaged input, each with the byte offset where it was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarn::exporter {

struct Anomaly {
  std::uint32_t offset;
  std::string message;
};

class Diagnostics {
 public:
  // Keeps the first `keep` anomalies and counts the rest, for callers that need no more.
  explicit Diagnostics(std::size_t keep = SIZE_MAX) : keep_(keep) {}

  void Report(std::uint32_t offset, std::string message) {
    ++count_;
    if (anomalies_.size() < keep_) anomalies_.push_back({offset, std::move(message)});
  }
  bool Any() const { return count_ > 0; }
  std::size_t Count() const { return count_; }
  // In the order reported.
  const std::vector<Anomaly>& Anomalies() const { return anomalies_; }

 private:
  std::size_t keep_;
  std::size_t count_ = 0;
  std::vector<Anomaly> anomalies_;
};

// "0x" and `digits` lowercase hexadecimal digits of `value`.
std::string Hex(unsigned value, int digits = 2);

}  // namespace quarn::exporter
