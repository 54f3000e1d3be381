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

// The lines of the run's files on standard output, each written out as its file is done, so
// that a run ended by a signal has said what it did; and the status they make.
class ConvertReport {
 public:
  void Add(const Outcome& outcome);
  // The last line of `quarn PATH...`: where the exports went. A folder that took none is not
  // left behind.
  void AddFolder(const std::filesystem::path& folder);
  // The status of the run.
  int End() const { return status_; }

 private:
  int status_ = kExitOk;
};

}  // namespace quarn::exporter
