// quarn's exit statuses, which every command shares.
#pragma once

namespace quarn::exporter {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // usage error, unreadable input, unwritable output
inline constexpr int kExitDamaged = 2;  // damaged input: anomalies reported, output partial;
                                        // convert: no data file found, nothing converted

// The status of a run of several parts: an error outweighs damage.
constexpr int Worse(int status, int other) {
  if (status == kExitFailure || other == kExitFailure) return kExitFailure;
  return status > other ? status : other;
}

}  // namespace quarn::exporter
