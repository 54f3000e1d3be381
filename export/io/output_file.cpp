#include "io/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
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
  fd_ = CreateTemporary(temporary_, target_);
  const int reason = errno;
  // The directory takes no new file: the target cannot be written there either. The reason
  // is the temporary's, not the target's, which exists.
  if (fd_ < 0 && destination.exists) {
    throw OutputOpenError(Say("cannot open {0} for writing: its folder takes no new file ({1})",
                              {QuotedName(target), Say(std::strerror(reason))}));
  }
  if (fd_ < 0) CannotOpen(target, reason);
  inPlace_ = destination.exists && !CarriesOver(fd_, target_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) Close(fd_);
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(FileSystemPath(temporary_), ignored);
    KeepOnSignals(temporary_);
  }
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
  if (!Close(fd)) throw OutputError();
  if (!PutInPlace(temporary_, target_, keepExisting_, inPlace_)) {
    if (keepExisting_ && errno == EEXIST) RefuseToReplace(shown_);
    throw OutputError();
  }
  KeepOnSignals(temporary_);
  temporary_.clear();
}

}  // namespace quarn::exporter
