// quarn's exit statuses, which every command shares.
#pragma once

namespace quarn::exporter {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // usage error, unreadable input, unwritable output
inline constexpr int kExitDamaged = 2;  // damaged input: anomalies reported, output partial

}  // namespace quarn::exporter
