// The host's multibyte code page, which decides whether half-width forms exist.
#pragma once

namespace quarn {

// Half-width forms exist only under 932, the code page of Shift-JIS, which is what every tool
// writes.
inline constexpr int kShiftJisCodePage = 932;
// Settled once at start-up by the tools' runner; 932 until then.
inline int HostCodePage = kShiftJisCodePage;

}  // namespace quarn
