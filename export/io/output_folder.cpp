/*
 * Makes folders through std::filesystem, hands link checks and syncing to the platform functions,
 * and words a failure to make a folder as an OutputOpenError.
 */
#include "io/output_folder.h"

#include "base/messages.h"
#include "io/output_file.h"
#include "io/output_platform.h"
#include "io/paths.h"

namespace quarn::exporter {

bool MakeFolder(const std::filesystem::path& folder, bool parents, std::error_code& error) {
  // False means that the folder was there or that making it failed, and only `error` tells which.
  // Without `parents`, a missing parent is a failure.
  return parents ? std::filesystem::create_directories(folder, error)
                 : std::filesystem::create_directory(folder, error);
}

void RefuseLinksOfOthers(const std::filesystem::path& folder) {
  RefuseLinksOfOthersOnTheWay(ShownPath(folder));
}

void CannotMakeFolder(const std::filesystem::path& folder, std::error_code error) {
  throw OutputOpenError(
      Say("cannot make the folder {0}: {1}", {QuotedName(folder), Say(error.message())}));
}

void SyncFolder(const std::string& folder) {
  SyncFileSystem(folder);
}

}  // namespace quarn::exporter
