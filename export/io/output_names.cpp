#include "io/output_names.h"

#include <algorithm>
#include <system_error>

#include "io/files.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace quarn::exporter {
namespace {

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

char FoldedAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool FolderIgnoresCase(const std::filesystem::path& folder) {
  // A folder is made without following a link and only where no name is: nothing is replaced.
  const std::string name = ".quarn-case-" + std::to_string(ProcessId());
  std::string twin = name;
  std::transform(twin.begin(), twin.end(), twin.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  std::error_code error;
  if (!std::filesystem::create_directory(folder / name, error)) return false;
  const bool ignores = std::filesystem::exists(folder / twin, error);
  std::filesystem::remove(folder / name, error);
  return ignores;
}

bool NameFits(const std::filesystem::path& path) {
#ifdef _WIN32
  // NTFS, FAT and exFAT all take names of up to 255 UTF-16 units.
  return path.filename().native().size() <= 255;
#else
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit < 0 || path.filename().native().size() <= static_cast<std::size_t>(limit);
#endif
}

int OutputNames::FirstNumber(const std::filesystem::path& stem) const {
  const auto found = numbers_.find(Key(stem));
  return found == numbers_.end() ? 1 : found->second + 1;
}

std::string OutputNames::Key(const std::filesystem::path& name) const {
  std::string key = ShownPath(name);
  if (ignoreCase_) std::transform(key.begin(), key.end(), key.begin(), FoldedAscii);
  return key;
}

}  // namespace quarn::exporter
