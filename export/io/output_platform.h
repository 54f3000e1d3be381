// The system's side of OutputFile: what a target names, the temporary file beside it, and
// putting that in the target's place. One source file per system: output_posix.cpp (with the
// signals of signals_posix.cpp), output_windows.cpp.
#pragma once

#include <string>

namespace quarn::exporter {

// Throws OutputOpenError: "cannot open TARGET for writing: REASON".
[[noreturn]] void CannotOpen(const std::string& target, int error);

// Where the export goes: a regular file to replace or to make, or a descriptor already open,
// written as it is.
struct Destination {
  std::string path;     // the file replaced or made: a link's own target
  bool exists = false;  // the file is there to be replaced
  bool shared = false;  // its folder is open to all, where its name may be taken meanwhile
  int opened = -1;      // the descriptor of what is no regular file
};

// The file that `target` names, as the shell's `>` would find it; throws OutputOpenError for a
// target that cannot be written.
Destination Locate(const std::string& target);

// Whether standard input is redirected from the file at `path`.
bool IsStandardInput(const std::string& path);

// A new file of a name not taken beside `target`, opened for writing, its name in `name`, and
// removed should a signal end the run (KeepOnSignals lets it be); -1 with errno where none can
// be made. Until its last descriptor is closed, no other run takes it for a stale one.
int CreateTemporary(std::string& name, const std::string& target);

// Removes from `folder` the temporary files of runs that are gone, such as one ended by
// SIGKILL; never a file of a live run, of another user or of another program.
void RemoveStaleTemporaries(const std::string& folder);

// A second descriptor of the temporary file `fd`, which keeps it from being taken for a stale
// one once `fd` is closed, until it is in place; kNothingHeld where the system needs none, -1
// with errno where there is none.
constexpr int kNothingHeld = -2;
int HoldTemporary(int fd);

// Gives the replacement `fd` what the shell's `>` would keep of the existing `target` (its
// owner, mode, ACL, extended attributes); false where a rename cannot keep all of it (the
// target's other names, an owner not to be given), and the finished file is to be written
// into the target in place.
bool CarriesOver(int fd, const std::string& target);

// Makes the bytes of `fd` durable: now, or with `now` false where the system syncs a folder as
// a whole (SyncFileSystem), then. False with errno where that fails.
bool MadeDurable(int fd, bool now);

bool Close(int fd);

// Puts `temporary` in the place of `target`, or with `inPlace` writes its bytes into the
// target and removes it; with `keepExisting` it refuses a name taken (EEXIST) in the step
// itself. False with errno where that fails.
bool PutInPlace(const std::string& temporary, const std::string& target, bool keepExisting,
                bool inPlace);

// Throws OutputOpenError where a name on the way to `path` is another user's link in a folder
// open to all (/tmp), which the kernel's fs.protected_symlinks would not follow.
void RefuseLinksOfOthersOnTheWay(const std::string& path);

// Makes the files put in `folder` durable, and their names there. Throws OutputError.
void SyncFileSystem(const std::string& folder);

// `temporary` is removed or in place: no signal is to remove it any more.
void KeepOnSignals(const std::string& temporary);

}  // namespace quarn::exporter
