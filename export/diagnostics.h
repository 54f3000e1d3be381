// The anomalies found in damaged input, each with the byte offset where it was found.
#pragma once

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
  void Report(std::uint32_t offset, std::string message) {
    anomalies_.push_back({offset, std::move(message)});
  }
  bool Any() const { return !anomalies_.empty(); }
  const std::vector<Anomaly>& Anomalies() const { return anomalies_; }

 private:
  std::vector<Anomaly> anomalies_;
};

// "0x" and `digits` lowercase hexadecimal digits of `value`.
std::string Hex(unsigned value, int digits = 2);

}  // namespace quarn::exporter
