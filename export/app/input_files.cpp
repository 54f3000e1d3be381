#include "app/input_files.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "base/messages.h"
#include "base/quote.h"
#include "io/files.h"

namespace quarn::exporter {
namespace {

// Why the file at `path`, opened, could not be read whole.
std::string CannotRead(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return Say(std::strerror(EISDIR));
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > std::numeric_limits<std::uint32_t>::max()) {
    return Say("it holds 4 GiB or more, more than any of the formats");
  }
  return Say("a read error");
}

// What standard input reads, for the reason it could not be read; where the system names it.
#ifdef _WIN32
const std::filesystem::path kStandardInputFile;
#else
const std::filesystem::path kStandardInputFile = "/dev/stdin";
#endif

bool LoadAnew(const std::string& file) {
  if (file != kStandardInput) {
    const std::string failure = LoadFileAt(PathFromArgument(file), file);
    if (failure.empty()) return true;
    Complain(failure);
    return false;
  }
  if (LoadStandardInput() == LoadResult::kLoaded) return true;
  Complain(Say("cannot read the standard input: {0}", {CannotRead(kStandardInputFile)}));
  return false;
}

// Only a regular file gives the same bytes when it is read again.
bool Rereadable(const std::string& file) {
  std::error_code error;
  return file != kStandardInput && std::filesystem::is_regular_file(PathFromArgument(file), error);
}

}  // namespace

std::string LoadFileAt(const std::filesystem::path& path, const std::string& shown) {
  switch (LoadInputAt(path)) {
    case LoadResult::kLoaded:
      return "";
    case LoadResult::kCannotOpen: {
      // Windows refuses to open a directory at all, where POSIX refuses to read it.
      const int reason = errno;
      std::error_code error;
      if (std::filesystem::is_directory(path, error)) break;
      return Say("cannot open {0}: {1}", {Quote(shown), Say(std::strerror(reason))});
    }
    case LoadResult::kCannotRead:
      break;
  }
  return Say("cannot read {0}: {1}", {Quote(shown), CannotRead(path)});
}

bool InputFiles::Load(std::size_t index) {
  if (index == loaded_) return true;
  PutAside();
  if (kept_[index] != nullptr) {
    UseInput(std::move(kept_[index]));
    loadedOnce_ = true;
  } else if (LoadAnew(files_[index])) {
    loadedOnce_ = !Rereadable(files_[index]);
  } else {
    return false;
  }
  loaded_ = index;
  return true;
}

void InputFiles::PutAside() {
  if (loaded_ != kNone && loadedOnce_) kept_[loaded_] = TakeInput();
  loaded_ = kNone;
}

}  // namespace quarn::exporter
