// Runs a built program and captures what it writes, for end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace quarn::testing {

struct ProgramResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status; 128 + signal number when a signal ended the program

  bool operator==(const ProgramResult&) const = default;
};

// Runs `program` with `args`, standard input empty, its messages in English, and waits for it. `stdoutPath`, when given,
// receives standard output instead of the capture (for devices such as /dev/full).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdoutPath = "");

// How a program under test is started, where it differs from RunProgram's way.
struct RunSetup {
  std::string stdinPath = "/dev/null";  // the file that standard input reads
  std::string directory;                // the working directory; empty: the test's
  // Variables set (NAME=value) or, as NAME alone, removed from the test's environment, after
  // those that make the messages English.
  std::vector<std::string> environment;
};
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunSetup& setup);

// Runs `program` with standard output and standard error on one pipe, as a terminal shows
// them, and returns what arrived there in order.
std::string RunProgramCombined(const std::string& program, const std::vector<std::string>& args);

// A file in a fresh temporary directory, removed with the directory when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::string& content, const std::string& name = "input.qdm");
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::string path_;
};

// A readable rendering of bytes for failure messages: printable ASCII as it stands, others as
// \xHH.
std::string Escaped(const std::string& bytes);

}  // namespace quarn::testing
