// Run settings, and the rendering of stored text as Shift-JIS on standard output.
//
// Stored device text is a run of big-endian 2-byte codes: JIS X 0208 in bits 14-8 and 6-0, two
// attribute bits (15 and 7) that ask for the half-width form, and a few control codes matched
// as stored, attribute bits included:
//   0x0000 fill, nothing      0x0D21 line break, written as backslash n
//   0x0D20 nothing            0x0DA1 line break that also asks for half-width (bit 7)
//   0x1F01, 0x1F02 a space
// 1-byte text holds ASCII and half-width katakana; 0x00 is fill.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace quarn {

struct RunSettingsRecord {
  // Nonzero: every ordinary character of device text prints as "＊".
  std::int16_t mask;
  // Written at the end of a listing line, and between two columns.
  const char* lineEnd;
  const char* separator;
};
inline RunSettingsRecord RunSettings = {0, "\n", "\n"};

// Sets the line end to "\n" and the separator to ","; the mask stays as it is.
void ResetRunSettings();

// Pending requests for the half-width form of the next character, from attribute bit 15 and
// from attribute bit 7 (or the line break 0x0DA1). They outlive a PrintDeviceText call: a request
// left at the end of one field applies to the first character of a later one.
inline std::int16_t halfWidthFromBit15 = 0;
inline std::int16_t halfWidthFromBit7 = 0;

// The host's multibyte code page. Half-width forms exist only under 932, the code page of
// Shift-JIS, which is what every tool writes.
inline constexpr int kShiftJisCodePage = 932;
inline int HostCodePage = kShiftJisCodePage;

// Writes `count` bytes of device text; a count of 0 or less writes nothing. An odd count leaves
// a last byte with no partner, written as the escape "\x%02x".
void PrintDeviceText(const std::uint8_t* data, std::int16_t count);
// Writes `count` bytes of 1-byte text: fill dropped, bytes that are no character escaped.
void PrintByteText(const std::uint8_t* data, std::int16_t count);
// Writes one JIS X 0208 code given as its two 7-bit bytes, honouring and clearing the pending
// half-width requests; a code outside the 94 x 94 grid is written as "\x%02x\x%02x".
void PrintJisChar(std::uint8_t first, std::uint8_t second);

// The Shift-JIS code of a JIS X 0208 code, or 0 when either byte lies outside 0x21-0x7E.
// Example: 0x2422 (あ): the row 0x24 is even, so the lead byte is (0x24 - 1) / 2 + 0x71 = 0x82
// and the trail byte 0x22 + 0x7E = 0xA0, giving 0x82A0.
constexpr std::uint16_t JisToShiftJis(std::uint16_t jis) {
  const unsigned j1 = jis >> 8;
  const unsigned j2 = jis & 0xFF;
  if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return 0;
  const unsigned s1 = (j1 - 1) / 2 + (j1 < 0x5F ? 0x71 : 0xB1);
  unsigned s2;
  if (j1 % 2 == 0) {
    s2 = j2 + 0x7E;
  } else {
    s2 = j2 + (j2 < 0x60 ? 0x1F : 0x20);
  }
  return static_cast<std::uint16_t>(s1 << 8 | s2);
}

// Full-width Shift-JIS codes and their 1-byte forms: space, digits and letters, the JIS X 0201
// Roman symbols, the half-width katakana, and every other kana of JIS X 0208 (voiced and
// semi-voiced sounds lose their mark).
extern const std::array<std::pair<std::uint16_t, std::uint8_t>, 272> HalfWidthTable;

// The 1-byte form of a full-width Shift-JIS code under code page 932, otherwise `sj` unchanged.
std::uint16_t ToHalfWidth(std::uint16_t sj);

}  // namespace quarn
