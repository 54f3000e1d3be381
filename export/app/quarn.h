// quarn: exports the records of the three data files as CSV, TSV, JSON or vCard, tells which
// format a file is, and shows a file's structure.
#pragma once

#include <string>
#include <vector>

namespace quarn::exporter {

// The program: parses the command line, runs the command. Returns the exit status.
int QuarnMain(int argc, char** argv);
// The same for the arguments after the program name, for a run inside another program: what
// it writes goes through Out and WriteErrorMessage, which the caller may capture.
int RunQuarn(const std::vector<std::string>& args);

}  // namespace quarn::exporter
