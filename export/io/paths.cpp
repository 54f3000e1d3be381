/*
 * Converts argument text to paths, and paths to case-folded text for comparison.
 */
#include "io/paths.h"

#include "quarn/file_path.h"

namespace quarn::exporter {

std::filesystem::path PathFromArgument(const std::string& argument) {
  return FileSystemPath(argument);
}

std::string FoldedName(const std::filesystem::path& path) {
  std::string folded = ShownPath(path);
  for (char& c : folded) {
    // Bytes of non-ASCII UTF-8 characters fall outside this range and stay as they are: "É.TXT"
    // becomes "É.txt".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace quarn::exporter
