// The input files of a run: each loaded as the run's input in its turn, with the messages of a
// file that cannot be read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "quarn/mem_bin_file.h"

namespace quarn::exporter {

// Loads the file at `path` as the run's input. Returns nothing when it was loaded, else the
// message that says why it was not, naming the file as `shown` (unquoted).
std::string LoadFileAt(const std::filesystem::path& path, const std::string& shown);

// The files of one run, loaded one at a time. Standard input, and a named file that is a pipe
// or a device, can be read only once: what they held is kept here while the others are loaded.
// The file in use is the cursor's, as every walk reads it; it stays there at the end, for the
// run's end to release as it releases the legacy programs' input (ReleaseInputAtExit).
class InputFiles {
 public:
  explicit InputFiles(const std::vector<std::string>& files) : files_(files), kept_(files.size()) {}
  InputFiles(const InputFiles&) = delete;
  InputFiles& operator=(const InputFiles&) = delete;

  // Makes file `index` the run's input; false, with a message, when it cannot be read.
  bool Load(std::size_t index);

 private:
  static constexpr std::size_t kNone = SIZE_MAX;

  // Takes back from the cursor the file in use when it cannot be read again.
  void PutAside();

  const std::vector<std::string>& files_;
  std::vector<std::unique_ptr<MemBinFile>> kept_;  // by index: those read only once, not in use
  std::size_t loaded_ = kNone;
  bool loadedOnce_ = false;  // the file in use can be read only once
};

}  // namespace quarn::exporter
