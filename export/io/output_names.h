// The names a run writes into one folder, compared as the folder's file system compares them:
// some (FAT, exFAT, NTFS, a case-folding ext4) take names that differ only in case for one,
// though a FAT reached through FUSE may give each spelling an inode of its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace quarn::exporter {

// Whether `folder` takes names that differ only in case for the same name: found by making a
// folder of a lower-case name in it and looking for the upper-case twin. False where nothing
// can be made there (the writes will fail and say why).
bool FolderIgnoresCase(const std::filesystem::path& folder);

// Whether the folder of `path` takes a name as long as its last part (in bytes, as the system
// counts them, or UTF-16 units on Windows); true where the system says no limit.
bool NameFits(const std::filesystem::path& path);

class OutputNames {
 public:
  explicit OutputNames(bool ignoreCase) : ignoreCase_(ignoreCase) {}

  bool Taken(const std::filesystem::path& name) const { return taken_.contains(Key(name)); }
  void Take(const std::filesystem::path& name) { taken_.insert(Key(name)); }
  // The number to try first after `stem`: 1 for a stem not seen, else one past the last
  // taken, so that many inputs of one name are numbered without trying every number again.
  int FirstNumber(const std::filesystem::path& stem) const;
  void TookNumber(const std::filesystem::path& stem, int number) { numbers_[Key(stem)] = number; }

 private:
  // The name as the file system compares it: ASCII letters folded where it ignores case.
  std::string Key(const std::filesystem::path& name) const;

  bool ignoreCase_;
  std::set<std::string> taken_;
  std::map<std::string, int> numbers_;
};

}  // namespace quarn::exporter
