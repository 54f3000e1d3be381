#include "quarn/output.h"

#include <utility>

#include "platform.h"

namespace quarn {
namespace {

std::string* errorCapture = nullptr;
ConsoleText errorText = ConsoleText::kBytes;

bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A trail byte of Shift-JIS can look like a lead byte: only a walk from the start finds the
// characters.
std::size_t WholeShiftJisCharacters(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const bool lead = IsShiftJisLeadByte(static_cast<unsigned char>(text[at]));
    if (lead && at + 1 == text.size()) return at;
    at += lead ? 2 : 1;
  }
  return text.size();
}

// A character of UTF-8 is at most four bytes, and its first byte tells how many: only one of
// the last three bytes can begin a character that the text cuts.
std::size_t WholeUtf8Characters(std::string_view text) {
  const std::size_t end = text.size();
  for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
    const auto byte = static_cast<unsigned char>(text[end - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? end - back : end;
  }
  return end;
}

}  // namespace

std::size_t WholeCharacters(std::string_view text, ConsoleText set) {
  if (set == ConsoleText::kUtf8) return WholeUtf8Characters(text);
  if (set == ConsoleText::kShiftJis) return WholeShiftJisCharacters(text);
  return text.size();
}

OutputWriter Out(platform::kStdout);

void OutputWriter::WriteOut(const char* data, std::size_t length) {
  if (capture_ != nullptr) {
    capture_->append(data, length);
    return;
  }
  std::string_view text(data, length);
  std::string joined;
  if (!cut_.empty()) {
    joined = std::move(cut_);
    text = joined.append(text);
  }
  const std::size_t whole = WholeCharacters(text, consoleText_);
  cut_ = text.substr(whole);
  if (!platform::WriteText(fd_, consoleText_, text.substr(0, whole))) throw OutputError();
}

void OutputWriter::Flush() {
  Drain();
  // What the last drain cut is all there is: it goes out as it stands.
  const std::string rest = std::move(cut_);
  cut_.clear();
  if (!platform::WriteText(fd_, consoleText_, rest)) throw OutputError();
}

void OutputWriter::Drain() {
  const auto length = static_cast<std::size_t>(end_ - buffer_);
  end_ = buffer_;
  if (length > 0) WriteOut(buffer_, length);
}

void OutputWriter::WriteLong(std::string_view text) {
  Drain();
  if (text.size() > kCapacity) {
    WriteOut(text.data(), text.size());
    return;
  }
  end_ = buffer_ + text.copy(buffer_, text.size());
}

void OutputWriter::CaptureTo(std::string* sink) {
  Flush();
  capture_ = sink;
}

void OutputWriter::ShowOnAConsoleAs(ConsoleText text) {
  Flush();
  consoleText_ = text;
}

void WriteErrorMessage(std::string_view text) {
  Out.Flush();
  if (errorCapture != nullptr) {
    errorCapture->append(text);
  } else {
    platform::WriteText(platform::kStderr, errorText, text);
  }
}

bool ErrorsGoToATerminal() {
  return platform::IsTerminal(platform::kStderr);
}

void WriteToTerminal(std::string_view text) {
  platform::WriteText(platform::kStderr, errorText, text);
}

void CaptureErrorsTo(std::string* sink) {
  errorCapture = sink;
}

void ShowErrorsOnAConsoleAs(ConsoleText text) {
  errorText = text;
}

}  // namespace quarn
