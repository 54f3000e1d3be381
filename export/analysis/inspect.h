// inspect: a file's structure, with the offsets of its parts.
#pragma once

#include <optional>

#include "quarn/output.h"
#include "read/file_types.h"

namespace quarn::exporter {

// Writes the structure of the loaded input, read as `type` (none: the type identify finds),
// with offsets, down to where the walk stops. Returns true when the walk found no anomaly.
bool InspectInput(std::optional<FileType> type, OutputWriter& out);

}  // namespace quarn::exporter
