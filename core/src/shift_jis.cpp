#include "quarn/shift_jis.h"

#include "quarn/code_page.h"
#include "quarn/half_width_table.h"

namespace quarn {
namespace {

// Every full-width code of the table lies in 0x8140-0x8396; a direct index over that range
// makes the lookup one load. 0 marks a code without a 1-byte form.
constexpr std::uint16_t kHalfWidthFirst = 0x8140;
constexpr std::uint16_t kHalfWidthLast = 0x8396;
using HalfWidthIndex = std::array<std::uint8_t, kHalfWidthLast - kHalfWidthFirst + 1>;

constexpr HalfWidthIndex BuildHalfWidthIndex() {
  HalfWidthIndex index{};
  for (const auto& [full, half] : HalfWidthTable) index[full - kHalfWidthFirst] = half;
  return index;
}
constexpr HalfWidthIndex kHalfWidthIndex = BuildHalfWidthIndex();

constexpr std::uint8_t HalfWidthOf(std::uint16_t sj) {
  return sj < kHalfWidthFirst || sj > kHalfWidthLast ? 0 : kHalfWidthIndex[sj - kHalfWidthFirst];
}

// Each of the 16384 codes without attribute bits, then its three forms with them: few enough
// steps for every compiler's constant evaluation.
constexpr std::array<std::uint16_t, 1 << 16> BuildCharacterTable() {
  std::array<std::uint16_t, 1 << 16> table{};
  for (unsigned first = 0; first < 0x80; ++first) {
    for (unsigned second = 0; second < 0x80; ++second) {
      const unsigned code = first << 8 | second;
      const std::uint16_t sj = JisToShiftJis(static_cast<std::uint16_t>(code));
      const std::uint8_t half = HalfWidthOf(sj);
      table[code] = sj;
      table[code | 0x8000] = table[code | 0x0080] = table[code | 0x8080] = half != 0 ? half : sj;
    }
  }
  return table;
}

}  // namespace

constinit const std::array<std::uint16_t, 1 << 16> CharacterTable = BuildCharacterTable();

std::uint16_t ToHalfWidth(std::uint16_t sj) {
  if (HostCodePage != kShiftJisCodePage) return sj;
  const std::uint8_t half = HalfWidthOf(sj);
  return half != 0 ? half : sj;
}

}  // namespace quarn
