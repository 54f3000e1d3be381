// The paths of the command line and of the folders quarn walks, as given and as shown. Windows
// names files in UTF-16; the paths stay wide there so that a name outside the code page still
// opens, and the command line and the messages carry them in UTF-8 (see RunTool).
#pragma once

#include <filesystem>
#include <string>

#include "base/file_messages.h"  // ShownPath

namespace quarn::exporter {

// A path as the command line gives it: FileSystemPath, under the name of what it is for.
std::filesystem::path PathFromArgument(const std::string& argument);

// The path as messages show it with its ASCII letters in lower case: names as a file system
// that ignores their case compares them.
std::string FoldedName(const std::filesystem::path& path);

}  // namespace quarn::exporter
