// The help that --help writes, and the guide of a double-click, in each of the languages of the
// messages.
#pragma once

#include <string_view>

#include "base/messages.h"

namespace quarn::exporter {

std::string_view HelpText(Language language);

// The short guide of quarn.EXE started by a double-click: what it is for, and the two ways to
// use it without a terminal.
std::string_view GuideText(Language language);

}  // namespace quarn::exporter
