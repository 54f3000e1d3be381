// Messages that more than one tool writes, in Shift-JIS.
#pragma once

#include <string_view>

namespace quarn {

// Follows the path as typed: "%s : 読み込みに失敗しました。\n" (reading failed).
inline constexpr std::string_view kReadFailedSuffix =
    " : \x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "\x42\x0a";

}  // namespace quarn
