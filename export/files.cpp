#include "files.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "quarn/file_path.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quarn::exporter {
namespace {

constexpr int kStderr = 2;

#ifdef _WIN32
struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
#endif

}  // namespace

std::filesystem::path PathFromArgument(const std::string& argument) {
  return FileSystemPath(argument);
}

// With / between the names on Windows, as the command line may give them too: a backslash would
// have the name quoted in every message.
std::string ShownPath(const std::filesystem::path& path) {
  // UTF-8 on Windows as the arguments come; elsewhere the bytes as they stand.
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  // Opened for no access, and as a folder may be (backup semantics).
  const HANDLE file =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

LoadResult LoadInputAt(const std::filesystem::path& path) {
  const std::unique_ptr<std::FILE, FileCloser> stream(::_wfopen(path.c_str(), L"rb"));
  if (stream == nullptr) return LoadResult::kCannotOpen;
  return LoadInputFromStream(stream.get()) != 0 ? LoadResult::kLoaded : LoadResult::kCannotRead;
}

// The C runtime opens standard input in text mode, which would drop each "\r" before "\n" and
// end the data at the first 0x1A.
LoadResult LoadStandardInput() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  return LoadInputFromStream(stdin) != 0 ? LoadResult::kLoaded : LoadResult::kCannotRead;
}

bool ErrorsGoToATerminal() {
  return ::_isatty(kStderr) != 0;
}

void WriteToTerminal(std::string_view text) {
  ::_write(kStderr, text.data(), static_cast<unsigned int>(text.size()));
}

#else

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

LoadResult LoadInputAt(const std::filesystem::path& path) {
  return LoadInputFile(path.c_str());
}

LoadResult LoadStandardInput() {
  return LoadInputFromStream(stdin) != 0 ? LoadResult::kLoaded : LoadResult::kCannotRead;
}

bool ErrorsGoToATerminal() {
  return ::isatty(kStderr) != 0;
}

void WriteToTerminal(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(kStderr, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

#endif

}  // namespace quarn::exporter
