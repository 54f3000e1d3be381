// The help that --help writes, and the guide of a double-click, in each of the languages of the
// messages.
#pragma once

#include <string>
#include <string_view>

#include "base/messages.h"
#include "cli/command_line.h"

namespace quarn::exporter {

// The whole help: every command and option.
std::string HelpText(Language language);

// The help of one command, as `quarn help COMMAND` shows it: its usage, what it does, its
// options and its exit status; that of the export command of the file type `exported`.
std::string CommandHelp(Language language, Command command, FileType exported);

// The short guide of quarn.EXE started by a double-click: what it is for, and the two ways to
// use it without a terminal.
std::string_view GuideText(Language language);

}  // namespace quarn::exporter
