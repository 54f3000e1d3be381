// Field text as Unicode: stored text decoded with the core's rules into characters, each with
// the Shift-JIS code the printers write for it, for output in UTF-8 or in code page 932.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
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

// How a stored field is encoded.
// The text's characters alone.
std::u32string ToUnicode(const Text& text);

enum class StoredText { kDevice, kByte };

// Decodes a field's stored bytes. Codes that are no character become U+FFFD (written as "?" in
// code page 932), each reported to `diagnostics` against `where`, the offset of the field.
// Masked text (RunSettings.mask) gives "＊" for each ordinary character, as the printers do.
Text DecodeText(const std::uint8_t* data, std::int16_t count, StoredText kind, std::uint32_t where,
                Diagnostics& diagnostics);
// The same, appended to `text`; true when a code is no character.
bool AppendDecodedText(Text& text, const std::uint8_t* data, std::int16_t count, StoredText kind,
                       std::uint32_t where, Diagnostics& diagnostics);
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
