// The host's multibyte code page, which decides whether half-width forms exist, and the
// character sets of the text the tools write.
#pragma once

namespace quarn {

// Half-width forms exist only under 932, the code page of Shift-JIS, which is what every tool
// writes.
inline constexpr int kShiftJisCodePage = 932;
// Settled once at start-up by the tools' runner; 932 until then.
inline int HostCodePage = kShiftJisCodePage;

// The character set of the text that a stream carries, for a console window of Windows: it
// shows bytes in its own code page alone, so text of a known set reaches it as characters.
// Anywhere else (a file, a pipe, a terminal of another system) and for kBytes, which the
// legacy programs write, the bytes go out as they are.
enum class ConsoleText { kBytes, kUtf8, kShiftJis };

}  // namespace quarn
