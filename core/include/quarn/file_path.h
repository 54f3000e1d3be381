// File-system paths of the names the tools get: UTF-8 on Windows (see RunTool), bytes elsewhere.
// Apart from the writer and the runner, so that only the programs that use std::filesystem
// link it.
#pragma once

#include <filesystem>
#include <string>

namespace quarn {

// The path named by `name`; and back.
std::filesystem::path FileSystemPath(const std::string& name);
std::string PathName(const std::filesystem::path& path);

}  // namespace quarn
