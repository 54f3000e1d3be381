#include "quarn/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "quarn/mem_bin_file.h"

namespace quarn {
namespace {

// "書き込みに失敗しました。\n": writing failed.
constexpr std::string_view kWriteFailed =
    "\x8f\x91\x82\xab\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"
    "\x0a";
constexpr std::string_view kUnhandledError = "no handler active to catch thrown object!";

// Writes all of `data` to `fd`; false when the descriptor refuses it.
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

// The message of an error that nothing caught goes to the console itself, past any
// redirection; standard error stands in when there is no console.
void WriteToConsole(std::string_view text) {
  const int console = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (console >= 0) {
    WriteAll(console, text.data(), text.size());
    ::close(console);
  } else {
    WriteAll(STDERR_FILENO, text.data(), text.size());
  }
}

}  // namespace

OutputWriter Out(STDOUT_FILENO);

void OutputWriter::WriteOut(const char* data, std::size_t length) {
  if (capture_ != nullptr) {
    capture_->append(data, length);
  } else if (!WriteAll(fd_, data, length)) {
    throw OutputError();
  }
}

void OutputWriter::Drain() {
  const std::size_t length = end_;
  end_ = 0;
  if (length > 0) WriteOut(buffer_, length);
}

void OutputWriter::WriteLong(std::string_view text) {
  Drain();
  WriteOut(text.data(), text.size());
}

void OutputWriter::CaptureTo(std::string* sink) {
  Drain();
  capture_ = sink;
}

void WriteErrorMessage(std::string_view text) {
  Out.Flush();
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

int RunTool(int (*toolMain)(int, char**), int argc, char** argv) {
  try {
    const int status = toolMain(argc, argv);
    Out.Flush();
    return status;
  } catch (const OutOfMemory&) {
    DestroyInput();
    WriteToConsole(kUnhandledError);
    return 1;
  } catch (const OutputError&) {
    DestroyInput();
    WriteAll(STDERR_FILENO, kWriteFailed.data(), kWriteFailed.size());
    return 1;
  }
}

}  // namespace quarn
