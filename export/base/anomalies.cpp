/*
 * Writes anomalies to standard error as Diagnostics hands them over, and sums them up at the end.
 * The counts in written_ tie the two together: Takes holds them against the limit, and Summary
 * against the totals in Diagnostics.
 */
#include "base/anomalies.h"

#include "base/messages.h"
#include "quarn/output.h"

namespace quarn::exporter {

std::string Hex(unsigned value, int digits) {
  std::string text = "0x";
  // The highest digit comes first, and bits above the digits asked for are dropped: 0x123 with two
  // digits gives "0x23".
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    text += kHexDigits[(value >> shift) & 0xF];
  return text;
}

std::string AtOffset(std::uint32_t offset, std::string_view text) {
  return Say("offset {0}: {1}", {std::to_string(offset), text});
}

void AnomalyReport::OnAnomaly(const Anomaly& anomaly) {
  ++written_[static_cast<std::size_t>(anomaly.kind)];
  WriteErrorMessage(prefix_ + AtOffset(anomaly.offset, anomaly.message) + "\n");
}

std::string AnomalyReport::Summary(const Diagnostics& diagnostics) const {
  const std::size_t total = diagnostics.Count();
  std::string summary = Say(total == 1 ? "{0} anomaly" : "{0} anomalies", {std::to_string(total)});
  bool leftOut = false;
  std::string separator = ": ";
  for (std::size_t kind = 0; kind < kAnomalyKinds; ++kind) {
    const std::size_t count = diagnostics.Count(static_cast<AnomalyKind>(kind));
    if (count == 0) continue;
    const AnomalyKindName& name = kAnomalyKindNames[kind];
    summary.append(separator).append(Say(
        std::string("{0} ").append(count == 1 ? name.one : name.many), {std::to_string(count)}));
    separator = Say(", ");
    if (written_[kind] < count) leftOut = true;
  }
  // shown_ holds a value here as long as `diagnostics` reported to this object: without a limit
  // each anomaly is written, so no count falls short.
  if (leftOut) {
    summary += Say("; the first {0} of each kind shown (--all-anomalies shows them all)",
                   {std::to_string(*shown_)});
  }
  return summary;
}

}  // namespace quarn::exporter
