// Names and values echoed in quarn's messages, quoted the way GNU tools quote them, so that
// every byte reads back unambiguously and no control byte (an ESC that starts a terminal
// sequence, a line break that forges a message line) reaches the terminal raw.
#pragma once

#include <string>
#include <string_view>

namespace quarn::exporter {

// Between single quotes, always: 'a b'. A single quote inside becomes '\'' and every byte that
// is no printable character (a control character, a byte of no valid UTF-8 sequence) an octal
// escape in $'...': "a\x1bb" gives 'a'$'\033''b'.
std::string Quote(std::string_view text);

// As Quote, but without the quotes where nothing in `text` needs them: a plain file name
// stands as it is at the start of a message line.
std::string QuoteIfNeeded(std::string_view text);

}  // namespace quarn::exporter
