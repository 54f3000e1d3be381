// The rendering of stored text as Shift-JIS on standard output.
//
// Stored device text is a run of big-endian 2-byte codes: JIS X 0208 in bits 14-8 and 6-0, two
// attribute bits (15 and 7) that ask for the half-width form, and a few control codes matched
// as stored, attribute bits included:
//   0x0000 fill, nothing      0x0D21 line break, written as backslash n
//   0x0D20 nothing            0x0DA1 line break that also asks for half-width (bit 7)
//   0x1F01, 0x1F02 a space
// 1-byte text holds ASCII and half-width katakana; 0x00 is fill. The printers read the mask of
// RunSettings and carry the half-width requests of run_settings.h across calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarn {

// The most bytes that `count` bytes of stored text render to: four per byte, the length of an
// escape "\x%02x".
constexpr std::size_t RenderedSizeLimit(int count) {
  return count > 0 ? 4 * static_cast<std::size_t>(count) : 0;
}

// The printers below, writing at `out` instead, which has room for RenderedSizeLimit(count)
// bytes: for a caller that reserves the room of a whole line at once. They return the end of
// what they wrote.
char* RenderDeviceText(const std::uint8_t* data, std::int16_t count, char* out);
char* RenderByteText(const std::uint8_t* data, std::int16_t count, char* out);

// Writes `count` bytes of device text; a count of 0 or less writes nothing. An odd count leaves
// a last byte with no partner, written as the escape "\x%02x".
void PrintDeviceText(const std::uint8_t* data, std::int16_t count);
// Writes `count` bytes of 1-byte text: fill dropped, bytes that are no character escaped.
void PrintByteText(const std::uint8_t* data, std::int16_t count);
// Writes one JIS X 0208 code given as its two 7-bit bytes, honouring and clearing the pending
// half-width requests; a code outside the 94 x 94 grid is written as "\x%02x\x%02x".
void PrintJisChar(std::uint8_t first, std::uint8_t second);

}  // namespace quarn
