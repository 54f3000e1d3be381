#include "io/paths.h"

#include <algorithm>

#include "quarn/file_path.h"

namespace quarn::exporter {

std::filesystem::path PathFromArgument(const std::string& argument) {
  return FileSystemPath(argument);
}

// Windows takes / between the names too, but Explorer's address bar does not.
std::string ShownPath(const std::filesystem::path& path, Shell shell) {
  // UTF-8 on Windows as the arguments come; elsewhere the bytes as they stand.
  const std::u8string text = path.generic_u8string();
  std::string shown(text.begin(), text.end());
  if (shell == Shell::kCmd) std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

std::string FoldedName(const std::filesystem::path& path) {
  std::string folded = ShownPath(path);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace quarn::exporter
