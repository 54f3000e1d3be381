// quarn: exports the records of the three data files as CSV, TSV, JSON or vCard, tells which
// format a file is, and shows a file's structure.
#pragma once

#include <string>
#include <vector>

namespace quarn::exporter {

// What quarn does in a console window of its own, which Windows made for it when it was
// started from Explorer and closes when it ends: it shows the short guide where it has no
// arguments (a double-click), and waits for Enter before it ends, so that what it wrote can be
// read. In a Command Prompt or a script, neither.
struct ConsoleWindow {
  bool guide = false;
  bool waitForEnter = false;

  bool operator==(const ConsoleWindow&) const = default;
};
ConsoleWindow ForConsole(bool ofItsOwn, bool withoutArguments);

// The program: parses the command line, runs the command. Returns the exit status.
int QuarnMain(int argc, char** argv);
// The same for the arguments after the program name, for a run inside another program: what
// it writes goes through Out and WriteErrorMessage, which the caller may capture.
int RunQuarn(const std::vector<std::string>& args);

}  // namespace quarn::exporter
