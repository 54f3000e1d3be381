// What convert says of its files: a line each, and the status of the run.
#pragma once

#include <filesystem>
#include <string>

#include "app/exit_status.h"

namespace quarn::exporter {

// A file's line, and its share of the exit status.
struct Outcome {
  std::string line;
  int status = kExitOk;
};

// The lines of the run's files, on standard output, and the status they make.
class ConvertReport {
 public:
  void Add(const Outcome& outcome);
  // The last line of `quarn PATH...`: where the exports went. A folder that took none is not
  // left behind.
  void AddFolder(const std::filesystem::path& folder);
  // Writes the lines; returns the status of the run.
  int End();

 private:
  std::string lines_;
  int status_ = kExitOk;
};

}  // namespace quarn::exporter
