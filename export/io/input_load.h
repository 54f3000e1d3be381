// The run's input loaded from a path.
#pragma once

#include <filesystem>

#include "quarn/mem_bin_file.h"

namespace quarn::exporter {

// Loads the file at `path` as the run's input.
LoadResult LoadInputAt(const std::filesystem::path& path);

// What standard input reads, where the system names it (for the reason it could not be read);
// empty where it has no name.
std::filesystem::path StandardInputPath();

}  // namespace quarn::exporter
