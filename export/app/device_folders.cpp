/*
 * Reads directories at most three deep: the top, its folders, and theirs. FindDeviceFolders goes
 * no deeper wherever List has seen a device file, and hands one budget to every List call, so the
 * limit holds for the whole search. A folder that cannot be opened gives an empty listing, not an
 * exception.
 */
#include "app/device_folders.h"

#include <algorithm>
#include <system_error>

#include "io/paths.h"

namespace quarn::exporter {
namespace {

namespace fs = std::filesystem;

struct Listing {
  bool deviceFiles = false;
  std::vector<fs::path> folders;  // in name order, links to folders left out
};

// What `folder` holds, of the entries that `budget` still allows; each one read spends one.
Listing List(const fs::path& folder, std::size_t& budget) {
  Listing listing;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end && budget > 0;
       it.increment(error)) {
    --budget;
    std::error_code ignored;
    if (IsDeviceFile(it->path())) {
      // is_directory follows links, so a link to a folder needs its own test.
      listing.deviceFiles = true;
    } else if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      listing.folders.push_back(it->path());
    }
  }
  // Directory iteration has no set order.
  std::sort(listing.folders.begin(), listing.folders.end());
  return listing;
}

}  // namespace

bool IsDeviceFile(const fs::path& path) {
  return FoldedName(path.extension()) == ".qdm";
}

bool HoldsDeviceFiles(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (IsDeviceFile(it->path())) return true;
  }
  return false;
}

DeviceFolders FindDeviceFolders(const fs::path& top) {
  // A top of 40 entries leaves 9960 for all the folders below it.
  std::size_t budget = kMostEntriesSearched;
  const Listing listing = List(top, budget);
  if (listing.deviceFiles) return {{top}, false};
  DeviceFolders found;
  for (const fs::path& folder : listing.folders) {
    const Listing below = List(folder, budget);
    if (below.deviceFiles) {
      found.folders.push_back(folder);
      continue;
    }
    for (const fs::path& inner : below.folders) {
      if (List(inner, budget).deviceFiles) found.folders.push_back(inner);
    }
  }
  found.cutShort = budget == 0;
  return found;
}

}  // namespace quarn::exporter
