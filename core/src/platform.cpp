#include "platform.h"

#include <cstdint>
#include <limits>

#include "quarn/code_page.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quarn::platform {
namespace {

constexpr std::uint64_t kLargestLoadable = std::numeric_limits<std::uint32_t>::max();

}  // namespace

#ifdef _WIN32

bool WriteAll(int fd, const char* data, std::size_t length) {
  // _write takes an unsigned int count; larger buffers go out in pieces.
  constexpr std::size_t kLargestWrite = 1u << 30;
  while (length > 0) {
    const unsigned int piece =
        static_cast<unsigned int>(length < kLargestWrite ? length : kLargestWrite);
    const int n = ::_write(fd, data, piece);
    if (n <= 0) return false;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// "CONOUT$" is the console window of the process, whatever the standard handles point to.
void WriteToConsole(std::string_view text) {
  const HANDLE console = ::CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    WriteAll(kStderr, text.data(), text.size());
    return;
  }
  DWORD written = 0;
  ::WriteFile(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(console);
}

bool IsTooLarge(std::FILE* stream) {
  struct _stat64 info;
  return ::_fstat64(::_fileno(stream), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG &&
         static_cast<std::uint64_t>(info.st_size) > kLargestLoadable;
}

// Windows has no stream over memory: the bytes go through a temporary file.
std::FILE* OpenBytes(std::string_view bytes) {
  std::FILE* stream = std::tmpfile();
  if (stream != nullptr) std::fwrite(bytes.data(), 1, bytes.size(), stream);
  return stream;
}

// Only a system with a double-byte character set has a code page that matters here; the
// half-width forms then appear under 932 alone.
int DetectHostCodePage() {
  CPINFO info;
  if (::GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1) return static_cast<int>(::GetACP());
  return 0;
}

// The C runtime opens the standard streams in text mode, which would turn each "\n" into
// "\r\n"; the listings and messages must carry the same bytes on every system.
void SetBinaryStdout() {
  ::_setmode(kStdout, _O_BINARY);
  ::_setmode(kStderr, _O_BINARY);
}

#else

bool WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

void WriteToConsole(std::string_view text) {
  const int console = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (console >= 0) {
    WriteAll(console, text.data(), text.size());
    ::close(console);
  } else {
    WriteAll(kStderr, text.data(), text.size());
  }
}

bool IsTooLarge(std::FILE* stream) {
  struct stat info;
  return fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode) &&
         static_cast<std::uint64_t>(info.st_size) > kLargestLoadable;
}

// fmemopen refuses a size of 0: an empty input reads from /dev/null instead.
std::FILE* OpenBytes(std::string_view bytes) {
  if (bytes.empty()) return std::fopen("/dev/null", "rb");
  return ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

// The programs write Shift-JIS whatever the locale says, so the code page is always 932 here.
int DetectHostCodePage() {
  return kShiftJisCodePage;
}

// POSIX streams never translate line ends.
void SetBinaryStdout() {}

#endif

}  // namespace quarn::platform
