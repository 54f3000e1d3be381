#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "quarn/text.h"

namespace quarn::platform {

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
         static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::uint32_t>::max();
}

// The programs write Shift-JIS whatever the locale says, so the code page is always 932 here.
int DetectHostCodePage() {
  return kShiftJisCodePage;
}

// POSIX streams never translate line ends.
void SetBinaryStdout() {}

}  // namespace quarn::platform
