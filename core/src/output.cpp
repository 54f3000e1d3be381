#include "quarn/output.h"

#include "platform.h"

namespace quarn {
namespace {

std::string* errorCapture = nullptr;

}  // namespace

OutputWriter Out(platform::kStdout);

void OutputWriter::WriteOut(const char* data, std::size_t length) {
  if (capture_ != nullptr) {
    capture_->append(data, length);
  } else if (!platform::WriteAll(fd_, data, length)) {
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
  if (text.size() > kCapacity) {
    WriteOut(text.data(), text.size());
    return;
  }
  text.copy(buffer_, text.size());
  end_ = text.size();
}

void OutputWriter::CaptureTo(std::string* sink) {
  Drain();
  capture_ = sink;
}

void WriteErrorMessage(std::string_view text) {
  Out.Flush();
  if (errorCapture != nullptr) {
    errorCapture->append(text);
  } else {
    platform::WriteAll(platform::kStderr, text.data(), text.size());
  }
}

bool ErrorsGoToATerminal() {
  return platform::IsTerminal(platform::kStderr);
}

void WriteToTerminal(std::string_view text) {
  platform::WriteAll(platform::kStderr, text.data(), text.size());
}

void CaptureErrorsTo(std::string* sink) {
  errorCapture = sink;
}

}  // namespace quarn
