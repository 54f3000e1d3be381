#include "quarn/file_path.h"

namespace quarn {

// A char8_t string is UTF-8 to std::filesystem on Windows, and bytes as they stand on POSIX
// systems, where a name need not be UTF-8.
std::filesystem::path FileSystemPath(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string PathName(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace quarn
