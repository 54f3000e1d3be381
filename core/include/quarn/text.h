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

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "quarn/code_page.h"
#include "quarn/run_settings.h"
#include "quarn/text_pieces.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
inline char* RenderByteText(const std::uint8_t* data, std::int16_t count, char* out);

// The tables of the fast path, made at compile time from the decoding steps' rules; the steps
// themselves (text_pieces.h) stay the reference, and the tests hold every code of every state
// of the one against the other.
namespace rendering {
// What each stored code renders to in the plain state (nothing masked, no half-width form
// pending, code page 932): up to 8 bytes, as an 8-byte store of the entry writes them, and
// the length, with kBySteps set for the one code that leaves the state, the half-width line
// break. An escape of a bad code is an entry like any other, so that damaged text stays here.
// Indexed by the code as stored: a row's cells lie together, as text uses them.
struct PlainTables {
  std::uint64_t text[1 << 16];
  std::uint8_t length[1 << 16];
  // Masked text: 2 for a star, 0 for fill, kBySteps for the other control codes, which the
  // steps render. Indexed by the code as LoadedCode reads it: the lengths need no row order, and
  // the swap of the bytes is saved.
  std::uint8_t maskedLength[1 << 16];
};
extern const PlainTables kPlain;
inline constexpr unsigned kLengthBits = 0x0F;
inline constexpr unsigned kBySteps = 0x80;
// Fields as long as this or longer try the vector path for runs of grid codes; shorter ones are
// cheaper code by code.
inline constexpr int kLongText = 16;

// 1-byte text: a character as it is, fill as nothing, any other byte as its escape, each as a
// 4-byte store writes it, and its length.
struct ByteEntry {
  std::uint32_t text;
  std::uint8_t length;
};
extern const std::array<ByteEntry, 256> kByteText;

// `byte` placed at `index` of an 8-byte store.
constexpr std::uint64_t ByteAt(char byte, int index) {
  const int place = std::endian::native == std::endian::little ? index : 7 - index;
  return std::uint64_t{static_cast<std::uint8_t>(byte)} << (8 * place);
}
// "＊" as a 2-byte store writes it.
inline constexpr auto kMaskedText =
    static_cast<std::uint16_t>((ByteAt(static_cast<char>(device_code::kMaskedChar >> 8), 0) |
                                ByteAt(static_cast<char>(device_code::kMaskedChar & 0xFF), 1)) >>
                               (std::endian::native == std::endian::little ? 0 : 48));
// "＊" as often as `kCodes` codes may write it.
template <int kCodes>
inline constexpr auto kMaskedField = [] {
  std::array<char, 2 * kCodes> stars{};
  for (std::size_t i = 0; i < stars.size(); i += 2) {
    stars[i] = static_cast<char>(device_code::kMaskedChar >> 8);
    stars[i + 1] = static_cast<char>(device_code::kMaskedChar & 0xFF);
  }
  return stars;
}();

// The 2 bytes at `data` as one load reads them, in the host's order.
inline std::uint16_t LoadedCode(const std::uint8_t* data) {
  std::uint16_t code;
  std::memcpy(&code, data, sizeof code);
  return code;
}
// A stored code as LoadedCode reads it, and back: the same swap both ways.
constexpr std::uint16_t AsLoaded(std::uint16_t code) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::uint16_t>(code << 8 | code >> 8);
  }
  return code;
}
// The big-endian code at `data`, in one load where the host allows.
inline std::uint16_t StoredCode(const std::uint8_t* data) {
  return AsLoaded(LoadedCode(data));
}

// Gathers a code's marks at once: left to itself, a compiler gathers a field's at its end and
// keeps every length until then, more than the registers hold; a length spilled as a byte and
// read back whole stalls the loop.
[[gnu::always_inline]] inline void GatherMarks(unsigned& marks, unsigned length) {
  marks |= length;
#if defined(__GNUC__)
  asm("" : "+r"(marks));
#endif
}

// One code of the plain state: its 8 bytes stored, the end moved by its length, the length's
// marks gathered in `marks`. No branch: text mixes the kinds of code unpredictably.
[[gnu::always_inline]] inline char* PlainCode(std::uint16_t code, char* out, unsigned& marks) {
  std::memcpy(out, &kPlain.text[code], sizeof(std::uint64_t));
  const unsigned length = kPlain.length[code];
  GatherMarks(marks, length);
  return out + (length & kLengthBits);
}

// True where the 8 codes at `data` hold a half-width line break, the one code of the plain state
// that needs the steps: one test for a field of 8 codes where the processor has vectors, so that
// its codes need not gather marks.
[[gnu::always_inline]] inline bool HoldsHalfWidthLineBreak8(const std::uint8_t* data) {
#ifdef __SSE2__
  // The code as a little-endian 2-byte load reads its big-endian bytes.
  constexpr std::uint16_t kCode = device_code::kHalfWidthLineBreak;
  constexpr auto kAsLoaded = static_cast<short>(kCode >> 8 | (kCode & 0xFF) << 8);
  const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(codes, _mm_set1_epi16(kAsLoaded))) != 0;
#else
  unsigned marks = 0;
  for (int n = 0; n < 8; ++n) marks |= kPlain.length[StoredCode(data + 2 * n)];
  return (marks & kBySteps) != 0;
#endif
}

// The 8 codes at `data`, none of which needs the steps, by the plain state's table. With vectors
// the bytes of all 8 are swapped at once and each code is taken from its lane, rather than
// swapped one by one.
[[gnu::always_inline]] inline char* UnmarkedPlainCodes8(const std::uint8_t* data, char* out) {
  const auto render = [&out](std::uint16_t code) {
    std::memcpy(out, &kPlain.text[code], sizeof(std::uint64_t));
    out += kPlain.length[code];
  };
#ifdef __SSE2__
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i codes = _mm_or_si128(_mm_slli_epi16(loaded, 8), _mm_srli_epi16(loaded, 8));
  [&]<int... kLane>(std::integer_sequence<int, kLane...>) {
    (render(static_cast<std::uint16_t>(_mm_extract_epi16(codes, kLane))), ...);
  }
  (std::make_integer_sequence<int, 8>{});
#else
  for (int n = 0; n < 8; ++n) render(StoredCode(data + 2 * n));
#endif
  return out;
}

// One code of masked text, as LoadedCode reads it: a star stored, the end moved by its length.
[[gnu::always_inline]] inline char* MaskedCode(std::uint16_t loaded, char* out, unsigned& marks) {
  std::memcpy(out, &kMaskedText, sizeof kMaskedText);
  const unsigned length = kPlain.maskedLength[loaded];
  GatherMarks(marks, length);
  return out + (length & kLengthBits);
}

// True where the plain state's table applies to the next field.
inline bool PlainByTable() {
  return RunSettings.mask == 0 && (halfWidthFromBit15 | halfWidthFromBit7) == 0 &&
         HostCodePage == kShiftJisCodePage;
}
}  // namespace rendering

// RenderDeviceText for a field of a fixed even size, such as a directory slot's name: each code
// by the same unrolled sequence, the state tested once for the field, and the field rendered
// again by RenderDeviceText where a code needs the steps.
template <int kCount>
[[gnu::always_inline]] inline char* RenderFixedDeviceText(const std::uint8_t* data, char* out) {
  static_assert(kCount > 0 && kCount % 2 == 0);
  using namespace rendering;
  constexpr int kCodes = kCount / 2;
  unsigned marks = 0;
  char* end = out;
  if (RunSettings.mask != 0) {
    // Every code is a star or, for fill, nothing: the field is as many stars as it has other
    // codes, and a control code's length, kBySteps, makes the sum more than any such field.
    static_assert(2 * kCodes < kBySteps);
    unsigned length = 0;
    for (int n = 0; n < kCodes; ++n) length += kPlain.maskedLength[LoadedCode(data + 2 * n)];
    if (length <= 2 * kCodes) {
      std::memcpy(out, kMaskedField<kCodes>.data(), kMaskedField<kCodes>.size());
      return out + length;
    }
    marks = kBySteps;
  } else if (PlainByTable()) {
    if constexpr (kCodes == 8) {
      if (!HoldsHalfWidthLineBreak8(data)) return UnmarkedPlainCodes8(data, out);
      marks = kBySteps;
    } else {
      for (int n = 0; n < kCodes; ++n) end = PlainCode(StoredCode(data + 2 * n), end, marks);
    }
  } else {
    marks = kBySteps;
  }
  if ((marks & kBySteps) == 0) return end;
  return RenderDeviceText(data, kCount, out);
}

namespace rendering {
// Device text shorter than this renders through the unrolled sequence of RenderShortDeviceText.
inline constexpr int kShortText = 2 * kLongText;

// One code of the plain state: its 8 bytes stored and the end moved by its length, the mark
// included. A code that needs the steps moves the end further than any field of whole codes
// shorter than kShortText can fill, which one test of the field's end then finds.
[[gnu::always_inline]] inline char* PlainCodeMarkingItsEnd(const std::uint8_t* at, char* out) {
  const std::uint16_t code = StoredCode(at);
  std::memcpy(out, &kPlain.text[code], sizeof(std::uint64_t));
  return out + kPlain.length[code];
}
static_assert(kBySteps > RenderedSizeLimit(kShortText - 1));

// A byte of 1-byte text from one 4-byte store, the end moved by its length.
[[gnu::always_inline]] inline char* ByteTextChar(const std::uint8_t* at, char* out) {
  const ByteEntry& entry = kByteText[*at];
  std::memcpy(out, &entry.text, sizeof entry.text);
  return out + entry.length;
}
}  // namespace rendering

// Every byte from one 4-byte store and its length: no branch.
inline char* RenderByteText(const std::uint8_t* data, std::int16_t count, char* out) {
  for (int i = 0; i < count; ++i) out = rendering::ByteTextChar(data + i, out);
  return out;
}

// The room that RenderShortDeviceText may write into where a field is shorter than kShortText:
// each code may move the end by its mark and its length, and stores 8 bytes.
inline constexpr std::size_t kShortTextRoom =
    rendering::kShortText / 2 * (rendering::kBySteps + sizeof(std::uint64_t));

// RenderDeviceText for a caller whose loop is hot, such as a card item's, and that keeps whether
// the plain state's table applies: `plain` is PlainByTable() as the caller last learnt it, which
// stays true until the steps render a field, after which it is learnt again. A field of whole
// codes shorter than kShortText in the plain state by an unrolled sequence from its end, which
// the field's length enters at its place, and one test for a code that needs the steps; any
// other by RenderDeviceText. `out` has room for RenderedSizeLimit(count) and kShortTextRoom.
[[gnu::always_inline]] inline char* RenderShortDeviceText(const std::uint8_t* data,
                                                          std::int16_t count, char* out,
                                                          bool& plain) {
  using rendering::PlainCodeMarkingItsEnd;
  // The most that a field shorter than kShortText fills, whose codes all render by the table.
  constexpr std::ptrdiff_t kShortTextFill = RenderedSizeLimit(rendering::kShortText - 1);
  if (plain) {
    const std::uint8_t* const end = data + count;
    char* at = out;
    switch (count) {
      case 30:
        at = PlainCodeMarkingItsEnd(end - 30, at);
        [[fallthrough]];
      case 28:
        at = PlainCodeMarkingItsEnd(end - 28, at);
        [[fallthrough]];
      case 26:
        at = PlainCodeMarkingItsEnd(end - 26, at);
        [[fallthrough]];
      case 24:
        at = PlainCodeMarkingItsEnd(end - 24, at);
        [[fallthrough]];
      case 22:
        at = PlainCodeMarkingItsEnd(end - 22, at);
        [[fallthrough]];
      case 20:
        at = PlainCodeMarkingItsEnd(end - 20, at);
        [[fallthrough]];
      case 18:
        at = PlainCodeMarkingItsEnd(end - 18, at);
        [[fallthrough]];
      case 16:
        at = PlainCodeMarkingItsEnd(end - 16, at);
        [[fallthrough]];
      case 14:
        at = PlainCodeMarkingItsEnd(end - 14, at);
        [[fallthrough]];
      case 12:
        at = PlainCodeMarkingItsEnd(end - 12, at);
        [[fallthrough]];
      case 10:
        at = PlainCodeMarkingItsEnd(end - 10, at);
        [[fallthrough]];
      case 8:
        at = PlainCodeMarkingItsEnd(end - 8, at);
        [[fallthrough]];
      case 6:
        at = PlainCodeMarkingItsEnd(end - 6, at);
        [[fallthrough]];
      case 4:
        at = PlainCodeMarkingItsEnd(end - 4, at);
        [[fallthrough]];
      case 2:
        at = PlainCodeMarkingItsEnd(end - 2, at);
        [[fallthrough]];
      case 0:
        if (at - out <= kShortTextFill) return at;
        break;
      default:  // an odd count, whose last byte is the steps' escape, or a longer field
        break;
    }
  }
  char* const end = RenderDeviceText(data, count, out);
  plain = rendering::PlainByTable();
  return end;
}

// RenderByteText for a caller whose loop is hot: a field shorter than 16 bytes by an
// unrolled sequence from its end, which the field's length enters at its place; a longer one by
// the loop.
[[gnu::always_inline]] inline char* RenderShortByteText(const std::uint8_t* data,
                                                        std::int16_t count, char* out) {
  using rendering::ByteTextChar;
  const std::uint8_t* const end = data + count;
  switch (count) {
    case 15:
      out = ByteTextChar(end - 15, out);
      [[fallthrough]];
    case 14:
      out = ByteTextChar(end - 14, out);
      [[fallthrough]];
    case 13:
      out = ByteTextChar(end - 13, out);
      [[fallthrough]];
    case 12:
      out = ByteTextChar(end - 12, out);
      [[fallthrough]];
    case 11:
      out = ByteTextChar(end - 11, out);
      [[fallthrough]];
    case 10:
      out = ByteTextChar(end - 10, out);
      [[fallthrough]];
    case 9:
      out = ByteTextChar(end - 9, out);
      [[fallthrough]];
    case 8:
      out = ByteTextChar(end - 8, out);
      [[fallthrough]];
    case 7:
      out = ByteTextChar(end - 7, out);
      [[fallthrough]];
    case 6:
      out = ByteTextChar(end - 6, out);
      [[fallthrough]];
    case 5:
      out = ByteTextChar(end - 5, out);
      [[fallthrough]];
    case 4:
      out = ByteTextChar(end - 4, out);
      [[fallthrough]];
    case 3:
      out = ByteTextChar(end - 3, out);
      [[fallthrough]];
    case 2:
      out = ByteTextChar(end - 2, out);
      [[fallthrough]];
    case 1:
      out = ByteTextChar(end - 1, out);
      [[fallthrough]];
    case 0:
      return out;
    default:
      return RenderByteText(data, count, out);
  }
}

// Writes `count` bytes of device text; a count of 0 or less writes nothing. An odd count leaves
// a last byte with no partner, written as the escape "\x%02x".
void PrintDeviceText(const std::uint8_t* data, std::int16_t count);
// Writes `count` bytes of 1-byte text: fill dropped, bytes that are no character escaped.
void PrintByteText(const std::uint8_t* data, std::int16_t count);
// Writes one JIS X 0208 code given as its two 7-bit bytes, honouring and clearing the pending
// half-width requests; a code outside the 94 x 94 grid is written as "\x%02x\x%02x".
void PrintJisChar(std::uint8_t first, std::uint8_t second);

}  // namespace quarn
