// The program-wide state that the printers read and the tools set: the run settings and the
// pending half-width requests.
#pragma once

#include <cstdint>

namespace quarn {

struct RunSettingsRecord {
  // Nonzero: every ordinary character of device text prints as "＊".
  std::int16_t mask;
  // Written at the end of a listing line, and between two columns.
  const char* lineEnd;
  const char* separator;
};
// The values from program start until ResetRunSettings.
inline constexpr RunSettingsRecord kStartRunSettings = {0, "\n", "\n"};
inline RunSettingsRecord RunSettings = kStartRunSettings;

// Sets the line end to "\n" and the separator to ","; the mask stays as it is.
void ResetRunSettings();

// Pending requests for the half-width form of the next character, from attribute bit 15 and
// from attribute bit 7 (or the line break 0x0DA1). They outlive a PrintDeviceText call: a request
// left at the end of one field applies to the first character of a later one.
inline std::int16_t halfWidthFromBit15 = 0;
inline std::int16_t halfWidthFromBit7 = 0;

// Puts all of the above back to how a program starts: RunSettings at its start values, no
// half-width request pending. For runs of more than one walk in one process: a second walk over
// the input, the tests, the fuzzers and the benchmarks.
void ResetRunState();

}  // namespace quarn
