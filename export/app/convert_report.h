// What convert says of its files: a line each, and the status of the run.
#pragma once

#include <filesystem>
#include <string>

#include "app/exit_status.h"
#include "app/export_folder.h"

namespace quarn::exporter {

// A file's line, and its share of the exit status.
struct Outcome {
  std::string line;  // empty for a file whose failure is said on standard error alone
  int status = kExitOk;
  bool dataFile = false;  // the file reads as one of the device's
};

// The lines of the run's files on standard output, each written out as its file is done, so
// that a run ended by a signal has said what it did; and the status they make.
class ConvertReport {
 public:
  void Add(const Outcome& outcome);
  // The last line of `quarn PATH...`: where the exports went, and why where that is the
  // documents folder. A folder that took none is not left behind.
  void AddFolder(const ExportFolder& folder);
  // The status of the run. A run that found no data file, and could read every file, ends
  // with a message that says so and what to look for, and the status of input that is none of
  // the device's.
  int End() const;

 private:
  int status_ = kExitOk;
  bool converted_ = false;  // a data file was among the run's files
};

}  // namespace quarn::exporter
