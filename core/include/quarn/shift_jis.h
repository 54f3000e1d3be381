// JIS X 0208 codes as Shift-JIS, and their 1-byte forms.
#pragma once

#include <array>
#include <cstdint>

namespace quarn {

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

// True for a byte of a JIS X 0208 code in the 94 x 94 grid.
constexpr bool IsGridByte(std::uint8_t byte) {
  return byte >= 0x21 && byte <= 0x7E;
}

// Writes at `out` the Shift-JIS codes, lead byte first, of the leading codes of the `codes`
// big-endian 2-byte codes at `data` that lie in the grid, both bytes 0x21-0x7E: two bytes of
// output for two of input. Returns how many codes it wrote; it stops at the first code outside
// the grid. Where the processor has vector instructions eight codes are converted at a time, and
// up to 16 bytes are stored even when the run is shorter: `out` must have room for them.
int GridRunToShiftJis(const std::uint8_t* data, int codes, char* out);
// The same one code at a time: the reference for the vector path.
int GridRunToShiftJisOneByOne(const std::uint8_t* data, int codes, char* out);

// The 1-byte form of a full-width Shift-JIS code (from HalfWidthTable) under code page 932,
// otherwise `sj` unchanged.
std::uint16_t ToHalfWidth(std::uint16_t sj);

// What a stored code of device text stands for when no step of its own is needed, that is when
// nothing is masked and no half-width form is pending, indexed by the code as stored: the
// Shift-JIS code of the character, or for a code with an attribute bit its 1-byte form (under
// code page 932) where one exists; 0 where the code is no character.
extern const std::array<std::uint16_t, 1 << 16> CharacterTable;
// The same characters as their bytes and length, for a printer that stores two bytes and moves
// by the length: in bits 0-15 the bytes in the order written, as a little-endian 16-bit store
// writes them (the lead byte of a 2-byte code low; a 1-byte code low with 0 above), in bits
// 16-23 the length, 1 or 2. 0 where the code is no character.
extern const std::array<std::uint32_t, 1 << 16> CharacterBytes;

}  // namespace quarn
