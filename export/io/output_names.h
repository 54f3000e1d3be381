// The names a run writes into one folder, compared as the folder's file system compares them:
// some (FAT, exFAT, NTFS, a case-folding ext4) take names that differ only in case for one,
// though a FAT reached through FUSE may give each spelling an inode of its own.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "io/file_identity.h"
#include "io/paths.h"

namespace quarn::exporter {

// Whether the folder of `path` takes a name as long as its last part (in bytes, as the system
// counts them, or UTF-16 units on Windows); true where the system says no limit.
bool NameFits(const std::filesystem::path& path);

class OutputNames {
 public:
  // Whether `path` names an output of the run: by its very name, or by a name that differs
  // only in the case of its letters where a file answers to it, which the folder then found
  // for the output written (a folder that tells case apart holds no such file unless one was
  // there before, and numbering past it replaces nothing).
  bool Taken(const std::filesystem::path& path) const;
  void Take(const std::filesystem::path& path);
  // The number to try first after `stem`: 1 for a stem not seen, else one past the last
  // taken, so that many inputs of one name are numbered without trying every number again.
  int FirstNumber(const std::filesystem::path& stem) const;
  void TookNumber(const std::filesystem::path& stem, int number) {
    numbers_[FoldedName(stem)] = number;
  }

 private:
  std::set<std::filesystem::path> exact_;
  std::set<std::string> folded_;
  std::map<std::string, int> numbers_;
};

}  // namespace quarn::exporter
