// Field text as Unicode: stored text decoded with the core's rules into characters, each with
// the Shift-JIS code the printers write for it, for output in UTF-8 or in code page 932.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/anomalies.h"

namespace quarn::exporter {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct TextChar {
  // Made without a value, left unset (not "= default", with which resize would set each to
  // zero): the decoding makes room for the most characters a field can give, then writes those
  // it keeps.
  TextChar() {}
  constexpr TextChar(char32_t unicode, std::uint16_t shiftJis) : cp(unicode), sjis(shiftJis) {}

  char32_t cp;         // Unicode; a line break is U+000A
  std::uint16_t sjis;  // what code page 932 output writes: 1 byte below 256, else lead and trail
};
using Text = std::vector<TextChar>;
static_assert(std::is_trivially_copyable_v<TextChar>);

// `more` appended to `text` in one copy: the vector would copy the characters one by one, as
// their constructor is not trivial.
inline void AppendText(Text& text, const Text& more) {
  const std::size_t size = text.size();
  text.resize(size + more.size());
  if (!more.empty()) std::memcpy(text.data() + size, more.data(), more.size() * sizeof(TextChar));
}

// The text's characters alone.
std::u32string ToUnicode(const Text& text);

// How a stored field is encoded.
enum class StoredText { kDevice, kByte };

// The ASCII characters that some text format writes otherwise than as they stand: the control
// characters, DEL, the quotation mark and the backslash. UTF-8 of any other character is
// written as it is.
constexpr bool MayBeEscaped(char32_t c) {
  return c < 0x20 || c == 0x7F || c == U'"' || c == U'\\';
}

// UTF-8 text, and whether a character of it MayBeEscaped.
struct Utf8Span {
  std::string_view bytes;
  bool escapable = false;
};

// Field text as UTF-8, the form that the outputs in UTF-8 write whole: its bytes, and whether a
// character among them MayBeEscaped. The room grows without being set first and is kept when
// the text is cleared. The room is followed by kReadable bytes more that may be read, unset,
// so that the text can be copied in blocks of that many.
class Utf8Text {
 public:
  static constexpr std::size_t kReadable = 16;

  Utf8Text() = default;
  Utf8Text(const Utf8Text& other) { *this = other; }
  Utf8Text& operator=(const Utf8Text& other) {
    if (this != &other) {
      clear();
      Append(other.view(), other.escapable());
    }
    return *this;
  }
  Utf8Text(Utf8Text&& other) noexcept { *this = std::move(other); }
  Utf8Text& operator=(Utf8Text&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    escapable_ = std::exchange(other.escapable_, false);
    return *this;
  }

  std::string_view view() const { return {bytes_.get(), size_}; }
  Utf8Span span() const { return {view(), escapable_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool escapable() const { return escapable_; }
  std::size_t capacity() const { return capacity_; }

  void clear() {
    size_ = 0;
    escapable_ = false;
  }
  // Room for `count` bytes at the end; Commit tells where the writing stopped.
  char* Room(std::size_t count) {
    if (count > capacity_ - size_) Grow(size_ + count);
    return bytes_.get() + size_;
  }
  void Commit(const char* end, bool escapable) {
    size_ = static_cast<std::size_t>(end - bytes_.get());
    escapable_ = escapable_ || escapable;
  }
  void Append(std::string_view bytes, bool escapable) {
    char* at = Room(bytes.size());
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    Commit(at + bytes.size(), escapable);
  }

 private:
  void Grow(std::size_t least);

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool escapable_ = false;
};

// Decodes a field's stored bytes. Codes that are no character become U+FFFD (written as "?" in
// code page 932), each reported to `diagnostics` against `where`, the offset of the field.
// Masked text (RunSettings.mask) gives "＊" for each ordinary character, as the printers do.
Text DecodeText(const std::uint8_t* data, std::int16_t count, StoredText kind, std::uint32_t where,
                Diagnostics& diagnostics);
// The same, appended to `text`; true when a code is no character.
bool AppendDecodedText(Text& text, const std::uint8_t* data, std::int16_t count, StoredText kind,
                       std::uint32_t where, Diagnostics& diagnostics);
// The same as UTF-8, appended to `text`.
bool AppendDecodedUtf8(Utf8Text& text, const std::uint8_t* data, std::int16_t count,
                       StoredText kind, std::uint32_t where, Diagnostics& diagnostics);
// Whether the field holds a code that is no character, reported as DecodeText reports it; no
// text is made.
bool HoldsNoCharacter(const std::uint8_t* data, std::int16_t count, StoredText kind,
                      std::uint32_t where, Diagnostics& diagnostics);

// Text built from Shift-JIS bytes, such as the fixed labels of the printers. Bytes that are no
// character of code page 932 become U+FFFD.
Text TextFromShiftJis(std::string_view sjis);

// ASCII text as Text.
Text TextFromAscii(std::string_view ascii);

// Unicode text as Text, each character with its code of code page 932 (the first where it has
// several); "?" for a character that the code page lacks.
Text TextFromUnicode(std::u32string_view unicode);

// Well-formed UTF-8, such as the column names, as Text.
Text TextFromUtf8(std::string_view utf8);

// UTF-8 of one code point, written at `at`, which has room for four bytes; returns its end.
// The characters of the Basic Multilingual Plane, which are those of code page 932, take no
// branch: the three forms are made at once and one chosen, since text mixes ASCII and the
// 3-byte characters too often for a guess at the length to pay.
inline char* PutUtf8(char* at, char32_t cp) {
  if (std::endian::native == std::endian::little && cp < 0x10000) {
    const std::uint32_t one = cp;
    const std::uint32_t two = (0xC0 | cp >> 6) | (0x80 | (cp & 0x3F)) << 8;
    const std::uint32_t three =
        (0xE0 | cp >> 12) | (0x80 | (cp >> 6 & 0x3F)) << 8 | (0x80 | (cp & 0x3F)) << 16;
    const std::uint32_t bytes = cp < 0x80 ? one : cp < 0x800 ? two : three;
    std::memcpy(at, &bytes, sizeof bytes);
    return at + 1 + (cp >= 0x80) + (cp >= 0x800);
  }
  if (cp < 0x80) {
    *at++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *at++ = static_cast<char>(0xC0 | cp >> 6);
    *at++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *at++ = static_cast<char>(0xE0 | cp >> 12);
    *at++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *at++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *at++ = static_cast<char>(0xF0 | cp >> 18);
    *at++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *at++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *at++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return at;
}

// UTF-8 of every character of the Basic Multilingual Plane, as PutUtf8 writes it, in a table
// made at the first call: each entry the bytes as one 4-byte store writes them, and their count
// in its top two bits.
const std::uint32_t* Utf8OfPlane0();

// PutUtf8 from that table: one load and one store.
inline char* PutUtf8ByTable(char* at, char32_t cp) {
  if (std::endian::native != std::endian::little || cp >= 0x10000) return PutUtf8(at, cp);
  static const std::uint32_t* const kTable = Utf8OfPlane0();
  const std::uint32_t entry = kTable[cp];
  std::memcpy(at, &entry, sizeof entry);
  return at + (entry >> 30);
}

// Appends to `out` what `put(at, c)` writes for each of `chars`, at most `most` bytes each,
// with one check for room in all.
template <class Chars, class Put>
void AppendEach(std::string& out, const Chars& chars, std::size_t most, Put put) {
  const std::size_t start = out.size();
  out.resize(start + most * std::size(chars));
  char* at = out.data() + start;
  for (const auto& c : chars) at = put(at, c);
  out.resize(static_cast<std::size_t>(at - out.data()));
}

// UTF-8 of one code point, appended to `out`.
void AppendUtf8(std::string& out, char32_t cp);
// The text as UTF-8, appended to `out`.
void AppendUtf8(std::string& out, const Text& text);
// The text as UTF-8.
std::string ToUtf8(const Text& text);

}  // namespace quarn::exporter
