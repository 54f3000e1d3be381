// The export commands, directory, cards and addresses: every file named is checked, then its
// records written in one format, to standard output, a file or a folder of vCards.
#pragma once

#include "cli/command_line.h"

namespace quarn::exporter {

// Runs an export command; returns the exit status.
int RunExport(const CommandLine& line);

}  // namespace quarn::exporter
