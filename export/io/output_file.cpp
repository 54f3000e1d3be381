#include "io/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/file_messages.h"
#include "base/messages.h"
#include "io/output_platform.h"
#include "quarn/file_path.h"
#include "quarn/output.h"

namespace quarn::exporter {

void CannotOpen(const std::string& target, int error) {
  throw OutputOpenError(
      Say("cannot open {0} for writing: {1}", {QuotedName(target), Say(std::strerror(error))}));
}

namespace {

// Whether writing to `target` would clobber a file, as the shell's `set -C` counts it: a file
// (through links) or a link to nothing, which would become one; a device, a pipe or a
// descriptor (/dev/null, /dev/stdout on a terminal) holds nothing to lose.
bool Clobbers(const std::string& target) {
  std::error_code ignored;
  const std::filesystem::path path = FileSystemPath(target);
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) return false;
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status) ||
         std::filesystem::is_directory(status);
}

// The clash of a file that is to be kept, found before the export or in its last step.
[[noreturn]] void RefuseToReplace(const std::string& target) {
  throw OutputOpenError(Say("not replacing {0}: it exists", {QuotedName(target)}));
}

// True when the output `target` is the file `input` names, standard input ("-") being the
// file it is redirected from; false also when either does not exist.
bool SameFile(const std::string& target, const std::string& input) {
  if (input == kStandardInput) return IsStandardInput(target);
  std::error_code ignored;
  return std::filesystem::equivalent(FileSystemPath(target), FileSystemPath(input), ignored);
}

// Each folder written to is cleared of stale temporary files once a run, before its first
// temporary file there.
void RemoveStaleTemporariesOnce(const std::string& target) {
  static std::set<std::string> cleared;
  std::filesystem::path folder = FileSystemPath(target).parent_path();
  if (folder.empty()) folder = std::filesystem::path(".");
  const std::string name = PathName(folder);
  if (cleared.insert(name).second) RemoveStaleTemporaries(name);
}

}  // namespace

OutputFile::OutputFile(const std::string& target, const std::vector<std::string>& inputs,
                       bool keepExisting)
    : shown_(target) {
  if (target.empty()) CannotOpen(target, ENOENT);  // else its temporary would go to "."
  for (const std::string& input : inputs) {
    if (SameFile(target, input)) {
      throw OutputOpenError(
          Say("not writing over {0}: it is the input file", {QuotedName(target)}));
    }
  }
  if (keepExisting && Clobbers(target)) RefuseToReplace(target);
  const Destination destination = Locate(target);
  if (destination.opened >= 0) {
    fd_ = destination.opened;
    return;
  }
  target_ = destination.path;
  keepExisting_ = keepExisting || (destination.shared && !destination.exists);
  RemoveStaleTemporariesOnce(target_);
  fd_ = CreateTemporary(temporary_, target_);
  const int reason = errno;
  // The directory takes no new file: the target cannot be written there either. The reason
  // is the temporary's, not the target's, which exists.
  if (fd_ < 0 && destination.exists) {
    throw OutputOpenError(Say("cannot open {0} for writing: its folder takes no new file ({1})",
                              {QuotedName(target), Say(std::strerror(reason))}));
  }
  if (fd_ < 0) CannotOpen(target, reason);
  exists_ = destination.exists;
  inPlace_ = exists_ && !CarriesOver(fd_, target_);
}

void OutputFile::StartOver() {
  Close(fd_);
  fd_ = -1;
  std::error_code ignored;
  std::filesystem::remove(FileSystemPath(temporary_), ignored);
  KeepOnSignals(temporary_);
  fd_ = CreateTemporary(temporary_, target_);
  if (fd_ < 0) CannotOpen(shown_, errno);
  inPlace_ = exists_ && !CarriesOver(fd_, target_);
}

// Removed before it is closed, while no other run may take it for a stale one; where an open
// file cannot be removed (Windows), once it is closed.
OutputFile::~OutputFile() {
  if (!temporary_.empty()) {
    const std::filesystem::path temporary = FileSystemPath(temporary_);
    std::error_code ignored;
    if (!std::filesystem::remove(temporary, ignored) && fd_ >= 0) {
      Close(fd_);
      fd_ = -1;
      std::filesystem::remove(temporary, ignored);
    }
    KeepOnSignals(temporary_);
  }
  if (fd_ >= 0) Close(fd_);
}

void OutputFile::Commit(bool syncNow) {
  const int fd = fd_;
  fd_ = -1;
  if (temporary_.empty()) {
    if (!Close(fd)) throw OutputError();
    return;
  }
  if (!MadeDurable(fd, syncNow)) {
    const OutputError failure;  // keeps the reason before Close can change it
    Close(fd);
    throw failure;
  }
  const int held = HoldTemporary(fd);
  if (held == -1) {
    const OutputError failure;
    Close(fd);
    throw failure;
  }
  const bool closed = Close(fd);
  const bool placed = closed && PutInPlace(temporary_, target_, keepExisting_, inPlace_);
  const OutputError failure;  // the reason of the step that failed, before the last Close
  const bool taken = !placed && keepExisting_ && errno == EEXIST;
  if (placed) {
    KeepOnSignals(temporary_);
    temporary_.clear();
  } else {
    // Removed while still held, as the destructor removes it.
    std::error_code ignored;
    std::filesystem::remove(FileSystemPath(temporary_), ignored);
    KeepOnSignals(temporary_);
    temporary_.clear();
  }
  if (held >= 0) Close(held);
  if (taken) RefuseToReplace(shown_);
  if (!placed) throw failure;
}

}  // namespace quarn::exporter
