// The output stream in the chosen character encoding.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "quarn/output.h"
#include "read/field_text.h"

namespace quarn::exporter {

enum class Encoding { kUtf8, kUtf8Bom, kCp932 };

class TextOutput {
 public:
  TextOutput(OutputWriter& out, Encoding encoding) : out_(out), encoding_(encoding) {}

  // The byte order mark, where the encoding asks for one; once, before anything else.
  void Begin() {
    if (encoding_ == Encoding::kUtf8Bom) out_.Write("\xEF\xBB\xBF");
  }
  // Bytes of the format itself, written as they stand: ASCII, the same in every encoding,
  // or UTF-8 in the formats that are UTF-8 only.
  void Raw(std::string_view text) { out_.Write(text); }
  void Raw(char c) { out_.Put(c); }
  // Room for `count` bytes (at most OutputWriter::kCapacity), written without a check each;
  // Commit tells where the writing stopped.
  char* Reserve(std::size_t count) { return out_.Reserve(count); }
  void Commit(char* end) { out_.Commit(end); }
  // Whether the encoding is UTF-8, which text of the UTF-8 form is already.
  bool utf8() const { return encoding_ != Encoding::kCp932; }
  void Chars(const Text& text) { Chars(text.data(), text.data() + text.size()); }
  // The characters from `c` to `end`.
  void Chars(const TextChar* c, const TextChar* end) {
    Escaped(c, end, [](char32_t) { return std::string_view(); });
  }
  // The text, with `escape(c)` written instead of each character for which it is not empty; an
  // escape is at most kLongestEscape bytes.
  template <class Escape>
  void Escaped(const Text& text, Escape escape) {
    Escaped(text.data(), text.data() + text.size(), escape);
  }

  // UTF-8 text, as the other Escaped writes its characters; only in the encodings of UTF-8.
  // Text without a character that MayBeEscaped is copied whole.
  template <class Escape>
  void Escaped(Utf8Span text, Escape escape) {
    if (!text.escapable) {
      if (!text.bytes.empty()) out_.Write(text.bytes);
      return;
    }
    const auto* c = reinterpret_cast<const unsigned char*>(text.bytes.data());
    const auto ascii = [&](char32_t byte) {
      return byte < 0x80 ? std::string_view(escape(byte)) : std::string_view();
    };
    Write(c, c + text.bytes.size(), ascii, [](char* at, unsigned char byte) {
      *at = static_cast<char>(byte);
      return at + 1;
    });
  }

  static constexpr std::size_t kLongestEscape = 6;

 private:
  template <class Escape>
  void Escaped(const TextChar* c, const TextChar* end, Escape escape) {
    if (encoding_ == Encoding::kCp932) {
      Write(c, end, escape, [](char* at, const TextChar& c) { return PutCp932(at, c.sjis); });
    } else {
      Write(c, end, escape, [](char* at, const TextChar& c) { return PutUtf8ByTable(at, c.cp); });
    }
  }

  static char32_t CharOf(const TextChar& c) { return c.cp; }
  static char32_t CharOf(unsigned char byte) { return byte; }

  // One pass over the characters or bytes, with one check for room per stretch of them.
  template <class Char, class Escape, class Put>
  void Write(const Char* c, const Char* end, Escape escape, Put put) {
    while (c != end) {
      const Char* stretchEnd = c + std::min<std::size_t>(end - c, kStretch);
      char* at = out_.Reserve(kMostBytes * kStretch);
      for (; c != stretchEnd; ++c) {
        const std::string_view replacement = escape(CharOf(*c));
        if (replacement.empty()) {
          at = put(at, *c);
        } else {
          std::memcpy(at, replacement.data(), replacement.size());
          at += replacement.size();
        }
      }
      out_.Commit(at);
    }
  }

  static char* PutCp932(char* at, std::uint16_t sjis) {
    if (sjis >= 256) *at++ = static_cast<char>(sjis >> 8);
    *at++ = static_cast<char>(sjis & 0xFF);
    return at;
  }

  // Characters per check for room, each written in at most kMostBytes: little room asked for at
  // a time, so that the buffer goes out nearly full.
  static constexpr std::size_t kStretch = 256;
  static constexpr std::size_t kMostBytes = std::max<std::size_t>(kLongestEscape, 4);

  OutputWriter& out_;
  Encoding encoding_;
};

}  // namespace quarn::exporter
