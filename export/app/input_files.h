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

// The files of one run, each read once: the check and the export walk the same bytes, so that
// a file changed, or swapped for another, after its check is never exported unchecked. A file
// put aside for the next is kept here, owned; the file in use is the cursor's, as every walk
// reads it, and the last stays there at the end, for the run's end to release as it releases
// the legacy programs' input (ReleaseInputAtExit).
class InputFiles {
 public:
  explicit InputFiles(const std::vector<std::string>& files) : files_(files), kept_(files.size()) {}
  InputFiles(const InputFiles&) = delete;
  InputFiles& operator=(const InputFiles&) = delete;

  // Makes file `index` the run's input, read now unless it was before; false, with a message,
  // when it cannot be read.
  bool Load(std::size_t index);
  // Frees the file in use, which no walk of the run reads again.
  void Drop();

 private:
  static constexpr std::size_t kNone = SIZE_MAX;

  const std::vector<std::string>& files_;
  std::vector<std::unique_ptr<MemBinFile>> kept_;  // by index: those read, not in use
  std::size_t loaded_ = kNone;
};

}  // namespace quarn::exporter
