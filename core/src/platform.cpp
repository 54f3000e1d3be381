#include "platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "quarn/code_page.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace quarn::platform {
#ifdef _WIN32

namespace {

std::wstring Widen(std::string_view bytes, UINT codePage = CP_UTF8) {
  const int length = static_cast<int>(bytes.size());
  const int size = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view wide, UINT codePage) {
  const int length = static_cast<int>(wide.size());
  const int size =
      ::WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

// The C runtime's argv holds the arguments in the system's code page, in which a name of
// another script has no bytes; the wide-character command line holds every name.
char** Arguments(int& argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return argv;
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i], CP_UTF8));
  ::LocalFree(wide);
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = count;
  return pointers.data();
}

std::FILE* OpenFile(const char* path, const char* mode) {
  return ::_wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

// Default conversion flags: a name written under code page 932 gets the bytes that the C
// runtime's own argv would have held there.
std::string PathInShiftJis(std::string_view path) {
  return Narrow(Widen(path), kShiftJisCodePage);
}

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

// A console shows the bytes written to it in its own code page, which is rarely the text's:
// the text goes to it as characters instead, in pieces that it takes whole (a pair of
// surrogates is not parted).
bool WriteText(int fd, ConsoleText set, std::string_view text) {
  const auto console = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  if (set == ConsoleText::kBytes || ::GetConsoleMode(console, &mode) == 0) {
    return WriteAll(fd, text.data(), text.size());
  }
  constexpr std::size_t kLargestPiece = 8192;
  const std::wstring wide =
      Widen(text, set == ConsoleText::kShiftJis ? kShiftJisCodePage : CP_UTF8);
  for (std::size_t at = 0; at < wide.size();) {
    std::size_t piece = std::min(kLargestPiece, wide.size() - at);
    if (at + piece < wide.size() && IS_HIGH_SURROGATE(wide[at + piece - 1])) --piece;
    DWORD written = 0;
    if (::WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(piece), &written, nullptr) ==
            0 ||
        written == 0) {
      return false;
    }
    at += written;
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

std::uint64_t FileSize(std::FILE* stream) {
  struct _stat64 info;
  if (::_fstat64(::_fileno(stream), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool IsTerminal(int fd) {
  return ::_isatty(fd) != 0;
}

void SetBinaryStdin() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
}

// The C runtime's own reads of a large request are as direct as a descriptor's would be.
int RewoundDescriptor(std::FILE*) {
  return -1;
}

std::int64_t ReadOnce(int fd, std::uint8_t* into, std::size_t length) {
  constexpr std::size_t kLargestRead = 1u << 30;  // _read takes an unsigned int count
  return ::_read(fd, into, static_cast<unsigned int>(std::min(length, kLargestRead)));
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

// The C runtime gives a program started without a standard stream a descriptor that refuses
// writes; no file takes its number.
void OpenStandardStreams() {}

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

// A terminal here takes bytes, and shows them as the locale that the text was chosen by says.
bool WriteText(int fd, ConsoleText, std::string_view text) {
  return WriteAll(fd, text.data(), text.size());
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

std::uint64_t FileSize(std::FILE* stream) {
  struct stat info;
  if (::fstat(::fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool IsTerminal(int fd) {
  return ::isatty(fd) != 0;
}

void SetBinaryStdin() {}

int RewoundDescriptor(std::FILE* stream) {
  const int fd = ::fileno(stream);
  if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return -1;
  return fd;
}

std::int64_t ReadOnce(int fd, std::uint8_t* into, std::size_t length) {
  for (;;) {
    const ssize_t n = ::read(fd, into, length);
    if (n >= 0 || errno != EINTR) return n;
  }
}

char** Arguments(int&, char** argv) {
  return argv;
}

std::FILE* OpenFile(const char* path, const char* mode) {
  return std::fopen(path, mode);
}

std::string PathInShiftJis(std::string_view path) {
  return std::string(path);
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

void OpenStandardStreams() {
  // open() takes the lowest free descriptor: in this order each closed one is filled in turn.
  // Each stand-in is open the other way round, so that using it fails as the closed descriptor
  // did: a program whose output was closed still reports that it could not write.
  for (int fd = 0; fd <= kStderr; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

#endif

#ifdef __linux__

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A buffer of a huge page or more in whole huge pages, so that the kernel places it on their
// boundaries; a smaller one, as for a small file, in the pages of its size, so that a run on it
// does not fault in and clear a whole huge page.
std::size_t MappedSize(std::size_t capacity) {
  return capacity < kHugePage ? capacity : (capacity + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

std::uint8_t* GrowLoadBuffer(std::uint8_t* data, std::size_t oldCapacity, std::size_t capacity) {
  capacity = MappedSize(capacity);
  void* grown = data == nullptr ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                : ::mremap(data, MappedSize(oldCapacity), capacity, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) return nullptr;
  if (capacity >= kHugePage) ::madvise(grown, capacity, MADV_HUGEPAGE);
  return static_cast<std::uint8_t*>(grown);
}

void FreeLoadBuffer(std::uint8_t* data, std::size_t capacity) {
  if (data != nullptr) ::munmap(data, MappedSize(capacity));
}

#else

std::uint8_t* GrowLoadBuffer(std::uint8_t* data, std::size_t, std::size_t capacity) {
  return static_cast<std::uint8_t*>(std::realloc(data, std::max<std::size_t>(capacity, 1)));
}

void FreeLoadBuffer(std::uint8_t* data, std::size_t) {
  std::free(data);
}

#endif

}  // namespace quarn::platform
