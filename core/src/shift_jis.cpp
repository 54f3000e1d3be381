#include "quarn/shift_jis.h"

#include <bit>

#include "quarn/code_page.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quarn {
namespace {

#ifdef __SSE2__
// The Shift-JIS codes of eight grid codes at once, by the arithmetic of JisToShiftJis: each
// 16-bit lane holds the row in its low byte and the cell in its high one, as loaded from the
// big-endian codes, and gets the lead byte low and the trail byte high, as they are stored.
//
// Byte by byte, with no shift of the lanes but the one that brings the row's parity under the
// cell: lead = (row + 1) / 2 + 0x70, + 0x40 from row 0x5F on (pavgb with 0 gives (row + 1) / 2);
// trail = cell + 0x7E in an even row, cell + 0x1F in an odd one, + 1 from cell 0x60 on.
__m128i ShiftJisOfGridCodes(__m128i codes) {
  const __m128i rows = _mm_set1_epi16(0x00FF);
  const __m128i cells = _mm_set1_epi16(static_cast<short>(0xFF00));
  const __m128i halfRow = _mm_avg_epu8(codes, _mm_setzero_si128());
  const __m128i base = _mm_or_si128(_mm_and_si128(halfRow, rows), _mm_and_si128(codes, cells));
  // Rows from 0x5F on and cells from 0x60 on, and what each adds: 0x40 to the lead, 1 to the
  // trail of an odd row.
  const __m128i high =
      _mm_and_si128(_mm_cmpgt_epi8(codes, _mm_set1_epi16(0x5F5E)), _mm_set1_epi16(0x0140));
  const __m128i rowBit = _mm_set1_epi16(0x0100);
  const __m128i oddRow =
      _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(_mm_slli_epi16(codes, 8), rowBit), rowBit), cells);
  const __m128i added = _mm_and_si128(high, _mm_or_si128(oddRow, rows));
  // 0x70 to every lead; 0x7E to an even row's trail, 0x7E - 0x5F = 0x1F to an odd one's.
  const __m128i offsets =
      _mm_sub_epi8(_mm_set1_epi16(0x7E70), _mm_and_si128(oddRow, _mm_set1_epi16(0x5F00)));
  return _mm_add_epi8(_mm_add_epi8(base, added), offsets);
}

// A bit pair per code of the sixteen bytes, set where the byte lies in 0x21-0x7E (signed
// comparison: bytes from 0x80 on are negative).
unsigned GridBytes(__m128i bytes) {
  const __m128i valid = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x20)),
                                      _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
  return static_cast<unsigned>(_mm_movemask_epi8(valid));
}
#endif

}  // namespace

int GridRunToShiftJisOneByOne(const std::uint8_t* data, int codes, char* out) {
  int n = 0;
  for (; n < codes && IsGridByte(data[2 * n]) && IsGridByte(data[2 * n + 1]); ++n) {
    const std::uint16_t sj =
        JisToShiftJis(static_cast<std::uint16_t>(data[2 * n] << 8 | data[2 * n + 1]));
    out[2 * n] = static_cast<char>(sj >> 8);
    out[2 * n + 1] = static_cast<char>(sj & 0xFF);
  }
  return n;
}

int GridRunToShiftJis(const std::uint8_t* data, int codes, char* out) {
  int n = 0;
#ifdef __SSE2__
  // Eight codes converted and stored at once; where one of them lies outside the grid, the
  // codes before it are the end of the run.
  for (; n + 8 <= codes; n += 8) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * n));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * n), ShiftJisOfGridCodes(bytes));
    const unsigned grid = GridBytes(bytes);
    if (grid != 0xFFFF) return n + std::countr_one(grid) / 2;
  }
#endif
  return n + GridRunToShiftJisOneByOne(data + 2 * n, codes - n, out + 2 * n);
}

namespace {

constexpr std::uint16_t AsIs(std::uint16_t sj) {
  return sj;
}

}  // namespace

constinit const std::array<std::uint16_t, 1 << 16> CharacterTable =
    BuildCodeTable<std::uint16_t, AsIs>();

std::uint16_t ToHalfWidth(std::uint16_t sj) {
  if (HostCodePage != kShiftJisCodePage) return sj;
  const std::uint8_t half = HalfWidthFormOf(sj);
  return half != 0 ? half : sj;
}

}  // namespace quarn
