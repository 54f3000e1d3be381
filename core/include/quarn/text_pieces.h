// Stored text decoded into pieces: the one reading of device text and 1-byte text that every
// renderer shares, the Shift-JIS printer of text.h and the exporter alike.
//
// A sink receives, in order:
//   Char(sj)               a character as its Shift-JIS code; below 256 a 1-byte character
//   GridRun(data, codes)   where the sink has it, and nothing is masked or pending: the
//                          `codes` codes from `data` on (eight or more), of which the first lies
//                          in the grid; the sink writes those up to the first outside the grid,
//                          as GridRunToShiftJis does, and returns how many
//   LineBreak()            the line break code (0x0D21 or 0x0DA1)
//   BadCode(first, second) a code outside the 94 x 94 grid, its bytes after the attribute bits
//                          were cleared
//   BadByte(byte)          the partnerless last byte of device text, or a byte of 1-byte text
//                          that is no character
// The decoding reads RunSettings.mask and carries the half-width requests of run_settings.h
// across calls, exactly as the printer does.
#pragma once

#include <array>
#include <cstdint>

#include "quarn/code_page.h"
#include "quarn/run_settings.h"
#include "quarn/shift_jis.h"

namespace quarn {

namespace device_code {
inline constexpr std::uint16_t kFill = 0x0000;
inline constexpr std::uint16_t kControl = 0x0D20;
inline constexpr std::uint16_t kLineBreak = 0x0D21;
inline constexpr std::uint16_t kHalfWidthLineBreak = 0x0DA1;
inline constexpr std::uint16_t kSpace1 = 0x1F01;
inline constexpr std::uint16_t kSpace2 = 0x1F02;
inline constexpr std::uint16_t kBit15 = 0x8000;
inline constexpr std::uint16_t kBit7 = 0x0080;
// "＊", written for every ordinary character of masked text.
inline constexpr std::uint16_t kMaskedChar = 0x8196;
}  // namespace device_code

// One JIS X 0208 code given as its two 7-bit bytes, honouring and clearing the pending
// half-width requests.
template <class Sink>
inline void DecodeJisChar(std::uint8_t first, std::uint8_t second, Sink& sink) {
  const std::uint16_t sj = JisToShiftJis(static_cast<std::uint16_t>(first << 8 | second));
  if (halfWidthFromBit15 != 0 || halfWidthFromBit7 != 0) {
    halfWidthFromBit15 = halfWidthFromBit7 = 0;
    if (sj != 0) {
      const std::uint16_t half = ToHalfWidth(sj);
      if (half < 256) {
        sink.Char(half);
        return;
      }
    }
  }
  if (sj != 0) {
    sink.Char(sj);
  } else {
    sink.BadCode(first, second);
  }
}

// Hands a control code to the sink; false when `code` is a character.
template <class Sink>
constexpr bool DecodeControlCode(std::uint16_t code, Sink& sink) {
  switch (code) {
    case device_code::kFill:
    case device_code::kControl:
      return true;
    case device_code::kHalfWidthLineBreak:
      halfWidthFromBit7 = 1;
      [[fallthrough]];
    case device_code::kLineBreak:
      sink.LineBreak();
      return true;
    case device_code::kSpace1:
    case device_code::kSpace2:
      sink.Char(' ');
      return true;
    default:
      return false;
  }
}

// One code of device text, by the steps that define its rendering.
template <class Sink>
inline void DecodeCode(std::uint16_t code, Sink& sink) {
  if (DecodeControlCode(code, sink)) return;
  if (RunSettings.mask != 0) {
    sink.Char(device_code::kMaskedChar);
    return;
  }
  if (code & device_code::kBit15) {
    halfWidthFromBit15 = 1;
    code &= ~device_code::kBit15;
  }
  if (code & device_code::kBit7) {
    halfWidthFromBit7 = 1;
    code &= ~device_code::kBit7;
  }
  DecodeJisChar(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF), sink);
}

// `count` bytes of device text; a count of 0 or less gives nothing. Sinks change none of the
// state that the decoding reads.
template <class Sink>
inline void DecodeDeviceText(const std::uint8_t* data, std::int16_t count, Sink& sink) {
  // Two states cover nearly every code, and a code in them only needs a lookup. Masked: every
  // code but a control code is "＊", and the half-width requests pass unchanged. Plain, that is
  // nothing masked and no half-width form pending: a character is what CharacterTable holds
  // for it (for one with an attribute bit only under code page 932) and both requests stay
  // clear. The control codes all lie in the rows 0x00, 0x0D and 0x1F, and are no characters.
  enum class State { kMasked, kPlain, kOther };
  const auto state = [] {
    if (RunSettings.mask != 0) return State::kMasked;
    return (halfWidthFromBit15 | halfWidthFromBit7) == 0 ? State::kPlain : State::kOther;
  };
  const std::uint16_t slowBits =
      HostCodePage == kShiftJisCodePage ? 0 : device_code::kBit15 | device_code::kBit7;
  State now = state();
  int i = 0;
  for (; i + 1 < count; i += 2) {
    const auto code = static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]);
    // Fill, which pads most fixed-width fields, gives nothing whatever the state.
    if (code == device_code::kFill) continue;
    // A sink that takes runs of grid codes whole gets those of eight codes or more so; shorter
    // ones cost less code by code.
    if constexpr (requires { sink.GridRun(data, 0); }) {
      if (now == State::kPlain && count - i >= 16 && IsGridByte(data[i]) &&
          IsGridByte(data[i + 1])) {
        i += 2 * sink.GridRun(data + i, (count - i) / 2) - 2;
        continue;
      }
    }
    if (now == State::kPlain && (code & slowBits) == 0) {
      const std::uint16_t sj = CharacterTable[code];
      if (sj != 0) {
        sink.Char(sj);
        continue;
      }
    } else if (now == State::kMasked && data[i] != 0x0D && data[i] != 0x1F && data[i] != 0x00) {
      sink.Char(device_code::kMaskedChar);
      continue;
    }
    DecodeCode(code, sink);
    now = state();
  }
  if (i < count) sink.BadByte(data[i]);
}

// True for the bytes that 1-byte text holds as characters: ASCII and half-width katakana.
constexpr bool IsByteTextChar(std::uint8_t byte) {
  return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
}

// `count` bytes of 1-byte text: fill dropped, characters as Char, every other byte as BadByte.
template <class Sink>
constexpr void DecodeByteText(const std::uint8_t* data, std::int16_t count, Sink& sink) {
  for (int i = 0; i < count; ++i) {
    const std::uint8_t byte = data[i];
    if (byte == 0x00) continue;
    if (IsByteTextChar(byte)) {
      sink.Char(byte);
    } else {
      sink.BadByte(byte);
    }
  }
}

}  // namespace quarn
