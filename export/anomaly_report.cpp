#include "anomaly_report.h"

#include "quarn/output.h"

namespace quarn::exporter {

void AnomalyReport::OnAnomaly(const Anomaly& anomaly) {
  ++written_[static_cast<std::size_t>(anomaly.kind)];
  WriteErrorMessage(prefix_ + "offset " + std::to_string(anomaly.offset) + ": " + anomaly.message +
                    "\n");
}

std::string AnomalyReport::Summary(const Diagnostics& diagnostics) const {
  const std::size_t total = diagnostics.Count();
  std::string summary = std::to_string(total) + (total == 1 ? " anomaly" : " anomalies");
  bool leftOut = false;
  const char* separator = ": ";
  for (std::size_t kind = 0; kind < kAnomalyKinds; ++kind) {
    const std::size_t count = diagnostics.Count(static_cast<AnomalyKind>(kind));
    if (count == 0) continue;
    const AnomalyKindName& name = kAnomalyKindNames[kind];
    summary.append(separator).append(std::to_string(count)).append(" ");
    summary.append(count == 1 ? name.one : name.many);
    separator = ", ";
    if (written_[kind] < count) leftOut = true;
  }
  if (leftOut) {
    summary += "; the first " + std::to_string(*shown_) +
               " of each kind shown (--all-anomalies shows them all)";
  }
  return summary;
}

}  // namespace quarn::exporter
