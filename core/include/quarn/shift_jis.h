// JIS X 0208 codes as Shift-JIS, and their 1-byte forms.
#pragma once

#include <array>
#include <cstdint>

#include "quarn/half_width_table.h"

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

namespace half_width_index {
// Every full-width code of HalfWidthTable lies in 0x8140-0x8396; a direct index over that range
// makes the lookup one load. 0 marks a code without a 1-byte form.
inline constexpr std::uint16_t kFirst = 0x8140;
inline constexpr std::uint16_t kLast = 0x8396;
inline constexpr auto kIndex = [] {
  std::array<std::uint8_t, kLast - kFirst + 1> index{};
  for (const auto& [full, half] : HalfWidthTable) index[full - kFirst] = half;
  return index;
}();
}  // namespace half_width_index

// The 1-byte form of a full-width Shift-JIS code by HalfWidthTable, whatever the code page; 0
// where it has none.
constexpr std::uint8_t HalfWidthFormOf(std::uint16_t sj) {
  using namespace half_width_index;
  return sj < kFirst || sj > kLast ? 0 : kIndex[sj - kFirst];
}

// A table indexed by the stored code of device text, each entry `form` of what the code stands
// for when no step of its own is needed (see CharacterTable): built from each of the 16384 codes
// without attribute bits and its three forms with them, few enough steps for every compiler's
// constant evaluation.
template <class Entry, Entry (*form)(std::uint16_t sj)>
constexpr std::array<Entry, 1 << 16> BuildCodeTable() {
  std::array<Entry, 1 << 16> table{};
  for (unsigned first = 0; first < 0x80; ++first) {
    for (unsigned second = 0; second < 0x80; ++second) {
      const unsigned code = first << 8 | second;
      const std::uint16_t sj = JisToShiftJis(static_cast<std::uint16_t>(code));
      const std::uint8_t half = HalfWidthFormOf(sj);
      table[code] = form(sj);
      table[code | 0x8000] = table[code | 0x0080] = table[code | 0x8080] =
          form(half != 0 ? half : sj);
    }
  }
  return table;
}

// The 1-byte form of a full-width Shift-JIS code (from HalfWidthTable) under code page 932,
// otherwise `sj` unchanged.
std::uint16_t ToHalfWidth(std::uint16_t sj);

// What a stored code of device text stands for when no step of its own is needed, that is when
// nothing is masked and no half-width form is pending, indexed by the code as stored: the
// Shift-JIS code of the character, or for a code with an attribute bit its 1-byte form (under
// code page 932) where one exists; 0 where the code is no character.
extern const std::array<std::uint16_t, 1 << 16> CharacterTable;

}  // namespace quarn
