// Code page 932 as Unicode: the characters of the Shift-JIS codes that the device text
// renderer produces. The table is generated (tools/cp932/gen_cp932_table.py), so that no converter
// is needed at run time.
#pragma once

#include <array>
#include <cstdint>

namespace quarn::exporter {

inline constexpr int kCp932LeadCount = 47;    // 0x81-0x9F and 0xE0-0xEF
inline constexpr int kCp932TrailCount = 188;  // 0x40-0xFC without 0x7F

// Indexed by lead byte, then trail byte, in the order above; 0 where no character is assigned.
extern const std::array<char16_t, kCp932LeadCount * kCp932TrailCount> kCp932DoubleByte;

// The Unicode character of a Shift-JIS code: a 1-byte code (below 256) or a lead and a trail
// byte. 0 when code page 932 assigns it no character.
inline char32_t ShiftJisToUnicode(std::uint16_t sj) {
  if (sj < 0x80) return sj;
  if (sj < 0x100) return sj >= 0xA1 && sj <= 0xDF ? char32_t{0xFF61} + (sj - 0xA1) : 0;
  const unsigned lead = sj >> 8;
  const unsigned trail = sj & 0xFF;
  int leadIndex;
  if (lead >= 0x81 && lead <= 0x9F) {
    leadIndex = static_cast<int>(lead - 0x81);
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    leadIndex = static_cast<int>(lead - 0xE0 + 0x1F);
  } else {
    return 0;
  }
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return 0;
  const int trailIndex = static_cast<int>(trail - 0x40) - (trail > 0x7F ? 1 : 0);
  return kCp932DoubleByte[leadIndex * kCp932TrailCount + trailIndex];
}

}  // namespace quarn::exporter
