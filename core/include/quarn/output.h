// The one buffered writer behind everything the tools print, and the channel of their messages.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "quarn/code_page.h"

namespace quarn {

// The digits of lowercase hexadecimal, as "%x" writes them.
inline constexpr char kHexDigits[] = "0123456789abcdef";

// Raised when standard output cannot take what was written to it.
class OutputError : public std::exception {
 public:
  // Keeps errno as the failed write left it: the reason, for a message.
  OutputError() : reason(errno) {}
  const char* what() const noexcept override { return "write error"; }
  int reason;
};

// The length of the start of `text`, which begins with a character of `set`, that ends with a
// whole character: what follows is the beginning of a character that more text completes.
std::size_t WholeCharacters(std::string_view text, ConsoleText set);

// A buffer in front of a file descriptor, or in front of a string for tests and fuzzers. Bytes
// go out unchanged: the buffer holds exactly what formatted printing would have written.
class OutputWriter {
 public:
  explicit OutputWriter(int fd) : fd_(fd) {}
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  void Put(char byte) {
    if (end_ == buffer_ + kCapacity) Drain();
    *end_++ = byte;
  }
  void Write(std::string_view text) {
    if (text.size() > Free()) {
      WriteLong(text);
      return;
    }
    end_ += text.copy(end_, text.size());
  }
  // A NUL-terminated text, such as the separators of RunSettings: copied as it is scanned.
  void Write(const char* text) {
    while (*text != '\0') Put(*text++);
  }
  // "%02x": two lowercase hexadecimal digits.
  void PutHex2(std::uint8_t value) {
    Put(kHexDigits[value >> 4]);
    Put(kHexDigits[value & 0x0F]);
  }

  // Room for `count` bytes (at most kCapacity) at the end of the buffer, drained first when
  // less is free: renderers write into it without a check per byte, then Commit where they
  // stopped.
  char* Reserve(std::size_t count) {
    if (count > Free()) Drain();
    return end_;
  }
  void Commit(char* end) { end_ = end; }
  // The last place from which Reserve(count) finds its room without a drain: a writer of many
  // pieces of at most `count` bytes, such as a card's items, reserves once, writes on from the
  // room's end without a Commit per piece, and reserves again only once it has passed this.
  const char* LastStartFor(std::size_t count) const { return buffer_ + kCapacity - count; }

  // Hands everything buffered to the descriptor or the capture string. Throws OutputError when
  // the descriptor refuses it; the unwritten bytes are then dropped.
  void Flush();

  // Sends the output to `sink` (appended) instead of the descriptor; nullptr restores it.
  // Whatever is buffered is flushed to the old target first.
  void CaptureTo(std::string* sink);

  // What the text written from now on is, for a console behind the descriptor (ConsoleText).
  // Whatever is buffered is flushed first.
  void ShowOnAConsoleAs(ConsoleText text);

  static constexpr std::size_t kCapacity = 64 * 1024;

 private:
  std::size_t Free() const { return static_cast<std::size_t>(buffer_ + kCapacity - end_); }
  void Drain();
  void WriteLong(std::string_view text);
  void WriteOut(const char* data, std::size_t length);

  int fd_;
  std::string* capture_ = nullptr;
  ConsoleText consoleText_ = ConsoleText::kBytes;
  // A console takes whole characters: the start of one that a drain cut off waits here.
  std::string cut_;
  // The end of what is buffered: a pointer rather than a count, so that reserving and committing
  // room cost no address arithmetic.
  char* end_ = buffer_;
  char buffer_[kCapacity];
};

// Copies `text` into room reserved at `out` and returns its end. Separators are mostly one
// byte, which costs no call.
inline char* CopyText(char* out, std::string_view text) {
  if (text.size() == 1) {
    *out = text[0];
  } else {
    std::memcpy(out, text.data(), text.size());
  }
  return out + text.size();
}

// A text of at most 8 bytes, such as a separator, copied into reserved room with one 8-byte
// store: no branch on its length, which a line of several of them would pay for each.
class ShortText {
 public:
  static constexpr std::size_t kRoom = 8;

  explicit ShortText(std::string_view text) : length_(text.size()) {
    if (text.size() > kRoom) throw std::length_error("a short text of more than 8 bytes");
    text.copy(bytes_.data(), kRoom);
  }
  std::size_t size() const { return length_; }
  // Copies the text to `out`, which has room for kRoom bytes; returns its end.
  char* Copy(char* out) const {
    std::memcpy(out, bytes_.data(), kRoom);
    return out + length_;
  }

 private:
  std::array<char, kRoom> bytes_{};
  std::size_t length_;
};

// "%s%02x%s": the label of a byte outside a table of labels.
inline std::string HexLabel(std::string_view before, std::uint8_t value, std::string_view after) {
  std::string text(before);
  text += {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
  text += after;
  return text;
}

// A short text for each byte value, such as the label of a kind or type byte, each copied into
// reserved room with one store of kRoom bytes.
class ByteLabels {
 public:
  static constexpr std::size_t kRoom = 16;

  // `labelOf(byte)` gives the text of each byte, at most kRoom bytes long.
  template <class LabelOf>
  explicit ByteLabels(LabelOf labelOf) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::string text = labelOf(static_cast<std::uint8_t>(byte));
      Label& label = labels_[byte];
      label.length = static_cast<std::uint8_t>(text.copy(label.bytes.data(), kRoom));
    }
  }
  std::string_view Of(std::uint8_t byte) const {
    return {labels_[byte].bytes.data(), labels_[byte].length};
  }
  // Copies the text of `byte` to `out`, which has room for kRoom bytes; returns its end.
  char* Copy(std::uint8_t byte, char* out) const {
    const Label& label = labels_[byte];
    std::memcpy(out, label.bytes.data(), kRoom);
    return out + label.length;
  }

 private:
  struct Label {
    std::array<char, kRoom> bytes{};
    std::uint8_t length = 0;
  };
  std::array<Label, 256> labels_;
};

// Standard output of the run.
extern OutputWriter Out;

// Writes a message on standard error, after flushing standard output so that the message
// follows the lines printed before it.
void WriteErrorMessage(std::string_view text);

// True when standard error is a terminal.
bool ErrorsGoToATerminal();
// Writes `text` on standard error as it stands, past any capture: for a terminal's progress
// line, which is no message.
void WriteToTerminal(std::string_view text);

// Sends what WriteErrorMessage writes to `sink` (appended) instead of standard error; nullptr
// restores it. Lets in-process runs of a whole walk see its messages.
void CaptureErrorsTo(std::string* sink);

// What the messages and the terminal's lines are from now on, for a console behind standard
// error (ConsoleText); each is whole characters.
void ShowErrorsOnAConsoleAs(ConsoleText text);

}  // namespace quarn
