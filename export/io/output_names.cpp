/*
 * Keeps the names a run has used, exact and case-folded, so that a new output can avoid them.
 * Taken and FirstNumber rely on what Take and TookNumber recorded earlier.
 */
#include "io/output_names.h"

#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quarn::exporter {

bool NameFits(const std::filesystem::path& path) {
#ifdef _WIN32
  // NTFS, FAT and exFAT all take names of up to 255 UTF-16 units.
  return path.filename().native().size() <= 255;
#else
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  // The limit is also negative when the call fails, as for a missing folder, and the name then
  // passes.
  return limit < 0 || path.filename().native().size() <= static_cast<std::size_t>(limit);
#endif
}

bool OutputNames::Taken(const std::filesystem::path& path) const {
  if (exact_.contains(path)) return true;
  if (!folded_.contains(FoldedName(path))) return false;
  std::error_code error;
  // After Take of A.txt, a.txt is taken only if the disk has a file answering to it.
  return std::filesystem::exists(path, error);
}

void OutputNames::Take(const std::filesystem::path& path) {
  exact_.insert(path);
  folded_.insert(FoldedName(path));
}

int OutputNames::FirstNumber(const std::filesystem::path& stem) const {
  const auto found = numbers_.find(FoldedName(stem));
  // After TookNumber with 3, the same stem in either case gives 4.
  return found == numbers_.end() ? 1 : found->second + 1;
}

}  // namespace quarn::exporter
