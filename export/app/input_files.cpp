/*
 * Switches the run's single current input between files and words the load failures.
 * InputFiles::Load moves the input in use into its slot of kept_ before it brings in the next,
 * from that file's slot or else from disk. loaded_ tells which index is current, so a repeated
 * Load of it does nothing.
 */
#include "app/input_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/file_messages.h"
#include "base/messages.h"
#include "io/input_load.h"
#include "io/paths.h"

namespace quarn::exporter {
namespace {

// Why the file at `path`, opened, could not be read whole: `result` is what its load said.
std::string CannotRead(const std::filesystem::path& path, LoadResult result) {
  if (result == LoadResult::kTooLarge) {
    return Say("it holds 4 GiB or more, more than any of the formats");
  }
  // A directory may open and fail only when read, so it is recognised here to give its own reason.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return Say(std::strerror(EISDIR));
  return Say("a read error");
}

bool LoadAnew(const std::string& file) {
  if (file != kStandardInput) {
    const std::string failure = LoadFileAt(PathFromArgument(file), file);
    if (failure.empty()) return true;
    Complain(failure);
    return false;
  }
  const LoadResult result = LoadStandardInput();
  if (result == LoadResult::kLoaded) return true;
  Complain(Say("cannot read the standard input: {0}", {CannotRead(StandardInputPath(), result)}));
  return false;
}

}  // namespace

std::string LoadFileAt(const std::filesystem::path& path, const std::string& shown) {
  const LoadResult result = LoadInputAt(path);
  switch (result) {
    case LoadResult::kLoaded:
      return "";
    case LoadResult::kCannotOpen: {
      // Windows refuses to open a directory at all, where POSIX refuses to read it.
      const int reason = errno;
      std::error_code error;
      if (std::filesystem::is_directory(path, error)) break;
      return Say("cannot open {0}: {1}", {QuotedName(shown), Say(std::strerror(reason))});
    }
    case LoadResult::kCannotRead:
    case LoadResult::kTooLarge:
      break;
  }
  return Say("cannot read {0}: {1}", {QuotedName(shown), CannotRead(path, result)});
}

bool InputFiles::Load(std::size_t index) {
  if (index == loaded_) return true;
  if (loaded_ != kNone) kept_[loaded_] = TakeInput();
  // Cleared before the load, so that a failure leaves no file marked as in use.
  loaded_ = kNone;
  if (kept_[index] != nullptr) {
    UseInput(std::move(kept_[index]));
  } else if (!LoadAnew(files_[index])) {
    return false;
  }
  loaded_ = index;
  return true;
}

// The file's slot in kept_ is empty while it is in use, so a Load of it after this reads the disk
// again.
void InputFiles::Drop() {
  DestroyInput();
  loaded_ = kNone;
}

}  // namespace quarn::exporter
