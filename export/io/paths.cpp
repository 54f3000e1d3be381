#include "io/paths.h"

#include "quarn/file_path.h"

namespace quarn::exporter {

std::filesystem::path PathFromArgument(const std::string& argument) {
  return FileSystemPath(argument);
}

// With / between the names on Windows, as the command line may give them too: a backslash would
// have the name quoted in every message.
std::string ShownPath(const std::filesystem::path& path) {
  // UTF-8 on Windows as the arguments come; elsewhere the bytes as they stand.
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

std::string FoldedName(const std::filesystem::path& path) {
  std::string folded = ShownPath(path);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace quarn::exporter
