// The folders quarn writes its exports into: made, and synced once their files are in.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace quarn::exporter {

// Makes the folder `folder`, and with `parents` the missing folders above it: true where it
// made it, false where a folder of that name was there; `error` says why it could not be made
// (a name taken by what is no folder: file_exists).
bool MakeFolder(const std::filesystem::path& folder, bool parents, std::error_code& error);

// Throws OutputOpenError where a folder on the way to `folder`, or `folder` itself, is reached
// through another user's link in a folder open to all: such a link is not followed, for a
// folder as for a file.
void RefuseLinksOfOthers(const std::filesystem::path& folder);

// Throws OutputOpenError: "cannot make the folder FOLDER: REASON", the one message of a folder
// that MakeFolder could not make.
[[noreturn]] void CannotMakeFolder(const std::filesystem::path& folder, std::error_code error);

// Makes the files put in `folder` durable, and their names there: one sync of its file system
// where a sync of each file would take a millisecond or more each. Throws OutputError.
void SyncFolder(const std::string& folder);

}  // namespace quarn::exporter
