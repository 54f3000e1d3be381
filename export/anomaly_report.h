// The anomalies of an export on standard error, written as the walk finds them and bounded
// however damaged the file: the first few of each kind with their offsets, then one summary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics.h"

namespace quarn::exporter {

// "offset N: text", as an anomaly is shown.
std::string AtOffset(std::uint32_t offset, std::string_view text);

// How many anomalies of each kind are shown when the command line does not say.
inline constexpr std::size_t kDefaultAnomaliesShown = 10;

class AnomalyReport final : public AnomalySink {
 public:
  // `prefix` begins each line ("quarn: FILE: "); `shown` is how many anomalies of each kind
  // are written, none for all.
  AnomalyReport(std::string prefix, std::optional<std::size_t> shown)
      : prefix_(std::move(prefix)), shown_(shown) {}

  bool Takes(AnomalyKind kind) const override {
    return !shown_ || written_[static_cast<std::size_t>(kind)] < *shown_;
  }
  void OnAnomaly(const Anomaly& anomaly) override;

  // "N anomalies: the count of each kind", and how many of each were shown where some were
  // left out.
  std::string Summary(const Diagnostics& diagnostics) const;

 private:
  std::string prefix_;
  std::optional<std::size_t> shown_;
  std::array<std::size_t, kAnomalyKinds> written_{};
};

}  // namespace quarn::exporter
