// quarn's files: the paths of the command line and of the folders it walks, loaded as the
// run's input and shown in messages; and the terminal. Windows names files in UTF-16; the
// paths stay wide there so that a name outside the code page still opens, and the command line
// and the messages carry them in UTF-8 (see RunTool).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarn/mem_bin_file.h"

namespace quarn::exporter {

// A path as the command line gives it.
std::filesystem::path PathFromArgument(const std::string& argument);

// A path as messages show it and the command line would give it.
std::string ShownPath(const std::filesystem::path& path);

// What tells a file from every other, whatever the name it is reached by: its device and its
// number there.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
// The identity of the file at `path`, through links; none where no file is.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Loads the file at `path` as the run's input.
LoadResult LoadInputAt(const std::filesystem::path& path);

// Loads standard input, read to its end, as the run's input.
LoadResult LoadStandardInput();

// True when standard error is a terminal.
bool ErrorsGoToATerminal();
// Writes `text` on standard error as it stands, past any capture: for a terminal's progress
// line, which is no message.
void WriteToTerminal(std::string_view text);

}  // namespace quarn::exporter
