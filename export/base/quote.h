// Names and values echoed in quarn's messages, quoted as the shell of the system would take
// them, so that a name copied from a message works where it is pasted, every byte reads back
// and no control byte (an ESC that starts a terminal sequence, a line break that forges a
// message line) reaches the terminal raw.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quarn::exporter {

// The shells whose quoting the messages follow: the POSIX shell, the way GNU tools quote for
// it, and cmd, the Command Prompt of Windows.
enum class Shell { kPosix, kCmd };

// The shell of the system quarn is built for: cmd where paths take backslashes.
inline constexpr Shell kSystemShell =
    std::filesystem::path::preferred_separator == '\\' ? Shell::kCmd : Shell::kPosix;

// Between quotes, always. For the POSIX shell single quotes, 'a b', a single quote inside
// becoming '\'' and every byte that is no printable character (a control character, a byte of
// no valid UTF-8 sequence) an octal escape in $'...': "a\x1bb" gives 'a'$'\033''b'. For cmd
// double quotes, "a b", which cmd has no escape in: such a byte shows as '?', which no name
// of Windows holds, and a double quote is doubled.
std::string Quote(std::string_view text, Shell shell = kSystemShell);

// As Quote, but without the quotes where nothing in `text` needs them in that shell: a plain
// file name stands as it is, and a Japanese one too.
std::string QuoteIfNeeded(std::string_view text, Shell shell = kSystemShell);

}  // namespace quarn::exporter
