// quarn convert: every data file among the paths given, each recognised as identify does and
// exported into files of its own, named after it.
#pragma once

#include "cli/command_line.h"

namespace quarn::exporter {

// Runs convert; returns the exit status.
int RunConvert(const CommandLine& line);

}  // namespace quarn::exporter
