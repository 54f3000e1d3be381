#include "quarn/text.h"

#include <array>
#include <bit>
#include <cstring>

#include "quarn/output.h"
#include "quarn/text_pieces.h"

namespace quarn {
namespace {

// Text longer than this is rendered into the writer's buffer in chunks that fit.
constexpr std::int16_t kChunk = 4096;  // even, so that a chunk ends between two codes
static_assert(RenderedSizeLimit(kChunk) <= OutputWriter::kCapacity);

// The pieces of stored text written as Shift-JIS straight into room reserved in the writer's
// buffer, with escapes for what is no character.
struct ShiftJisWriter {
  // Two bytes stored whatever the length, and the end moved by the length: no branch on
  // the kind of character, which text mixes unpredictably. The room reserved allows the spare
  // byte.
  constexpr void Char(std::uint16_t sj) {
    const bool wide = sj >= 256;
    const std::uint16_t lead = wide ? sj : static_cast<std::uint16_t>(sj << 8);
    end[0] = static_cast<char>(lead >> 8);
    end[1] = static_cast<char>(lead & 0xFF);
    end += 1 + wide;
  }
  int GridRun(const std::uint8_t* data, int codes) {
    const int written = GridRunToShiftJis(data, codes, end);
    end += 2 * written;
    return written;
  }
  constexpr void LineBreak() {
    end[0] = '\\';
    end[1] = 'n';
    end += 2;
  }
  void BadCode(std::uint8_t first, std::uint8_t second) {
    BadByte(first);
    BadByte(second);
  }
  // "\x%02x".
  void BadByte(std::uint8_t byte) {
    end[0] = '\\';
    end[1] = 'x';
    end[2] = kHexDigits[byte >> 4];
    end[3] = kHexDigits[byte & 0x0F];
    end += 4;
  }

  char* end;
};

// The big-endian code at `index`, in one load where the host allows.
std::uint16_t CodeAt(const std::uint8_t* data, int index) {
  std::uint16_t code;
  std::memcpy(&code, data + 2 * index, sizeof code);
  if constexpr (std::endian::native == std::endian::little) {
    code = static_cast<std::uint16_t>(code << 8 | code >> 8);
  }
  return code;
}

// The shortcuts below take the codes of one field that need no step of their own, with the
// state tests done once for the field and no branch per code but the one that hands the rest
// of the field to the steps of DecodeDeviceText. Each returns how many codes it took.

// What a code renders to in the plain state where it needs no step of its own, for a printer
// that stores two bytes and moves by the length: bits 0-15 the bytes in the order written, as a
// little-endian 16-bit store writes them; bit 16 set; bits 24-31 the length, 0 to 2. 0 where the
// code goes through the steps.
constexpr std::uint32_t kRendered = 1u << 16;
constexpr int kLengthShift = 24;
constexpr std::uint32_t RenderedEntry(const char* bytes, std::ptrdiff_t length) {
  return static_cast<std::uint8_t>(bytes[0]) | static_cast<std::uint8_t>(bytes[1]) << 8 |
         kRendered | static_cast<std::uint32_t>(length) << kLengthShift;
}
constexpr std::uint32_t RenderedCharacter(std::uint16_t sj) {
  if (sj == 0) return 0;
  char bytes[2] = {};
  ShiftJisWriter writer{bytes};
  writer.Char(sj);
  return RenderedEntry(bytes, writer.end - bytes);
}
// The characters of CharacterTable and the control codes that leave the state as it is: fill,
// 0x0D20, the line break, the spaces. The half-width line break sets a request.
constinit const std::array<std::uint32_t, 1 << 16> kPlainRendering = [] {
  auto table = BuildCodeTable<std::uint32_t, RenderedCharacter>();
  for (const std::uint16_t code :
       {device_code::kFill, device_code::kControl, device_code::kLineBreak, device_code::kSpace1,
        device_code::kSpace2}) {
    char bytes[2] = {};
    ShiftJisWriter writer{bytes};
    DecodeControlCode(code, writer);
    table[code] = RenderedEntry(bytes, writer.end - bytes);
  }
  return table;
}();

// Plain, that is nothing masked and no half-width form pending: every code of kPlainRendering.
// Without half-width forms (another code page than 932) codes with attribute bits take the steps.
template <bool kHalfWidthForms>
int RenderPlainCodes(const std::uint8_t* data, int codes, char*& end) {
  char* out = end;  // a local, which the stores cannot alias
  int n = 0;
  for (; n < codes; ++n) {
    const std::uint16_t code = CodeAt(data, n);
    if constexpr (!kHalfWidthForms) {
      if ((code & (device_code::kBit15 | device_code::kBit7)) != 0) break;
    }
    const std::uint32_t entry = kPlainRendering[code];
    if (entry == 0) break;
    out[0] = static_cast<char>(entry & 0xFF);
    out[1] = static_cast<char>(entry >> 8 & 0xFF);
    out += entry >> kLengthShift;
  }
  end = out;
  return n;
}

// Plain text of many codes: runs of grid codes whole vectors at a time (GridRunToShiftJis), the
// codes between them by RenderPlainCodes, a vector's width at a time, so that a run that begins
// there is taken up again.
template <bool kHalfWidthForms>
int RenderLongPlainCodes(const std::uint8_t* data, int codes, char*& end) {
  constexpr int kVector = 8;  // the codes of one vector of GridRunToShiftJis
  int n = 0;
  while (codes - n >= 2 * kVector) {
    const int whole = (codes - n) / kVector * kVector;
    const int run = GridRunToShiftJis(data + 2 * n, whole, end);
    end += 2 * run;
    n += run;
    const int stretch = codes - n < kVector ? codes - n : kVector;
    const int plain = RenderPlainCodes<kHalfWidthForms>(data + 2 * n, stretch, end);
    n += plain;
    if (plain < stretch) return n;
  }
  return n + RenderPlainCodes<kHalfWidthForms>(data + 2 * n, codes - n, end);
}

// The rows that hold the control codes.
constexpr auto kControlRows = [] {
  std::array<bool, 256> rows{};
  for (const std::uint16_t code :
       {device_code::kFill, device_code::kControl, device_code::kLineBreak,
        device_code::kHalfWidthLineBreak, device_code::kSpace1, device_code::kSpace2}) {
    rows[code >> 8] = true;
  }
  return rows;
}();

// Masked: every code outside the rows of the control codes is "＊", and fill gives nothing; the
// half-width requests pass unchanged.
inline int RenderMaskedCodes(const std::uint8_t* data, int codes, char*& end) {
  char* out = end;
  int n = 0;
  for (; n < codes; ++n) {
    const std::uint16_t code = CodeAt(data, n);
    const unsigned notFill = (0u - code) >> 31;  // arithmetic: a comparison may become a branch
    if (kControlRows[data[2 * n]] & notFill) break;
    out[0] = static_cast<char>(device_code::kMaskedChar >> 8);
    out[1] = static_cast<char>(device_code::kMaskedChar & 0xFF);
    out += 2 * notFill;
  }
  end = out;
  return n;
}

// Fields as long as this or longer try the vector path for runs of grid codes; a fixed-width
// field of a directory slot (8 codes) is cheaper code by code.
constexpr int kLongText = 16;

// As many of the `codes` codes as a shortcut of the current state takes.
[[gnu::always_inline]] inline int RenderByShortcut(const std::uint8_t* data, int codes,
                                                   char*& end) {
  if (RunSettings.mask != 0) return RenderMaskedCodes(data, codes, end);
  if ((halfWidthFromBit15 | halfWidthFromBit7) != 0) return 0;
  if (HostCodePage != kShiftJisCodePage) {
    return codes >= kLongText ? RenderLongPlainCodes<false>(data, codes, end)
                              : RenderPlainCodes<false>(data, codes, end);
  }
  return codes >= kLongText ? RenderLongPlainCodes<true>(data, codes, end)
                            : RenderPlainCodes<true>(data, codes, end);
}

// `count` bytes of device text or 1-byte text by the decoding steps: for the codes and bytes that
// the shortcuts leave.
[[gnu::noinline]] char* RenderDeviceTextBySteps(const std::uint8_t* data, std::int16_t count,
                                                char* out) {
  ShiftJisWriter writer{out};
  DecodeDeviceText(data, count, writer);
  return writer.end;
}
[[gnu::noinline]] char* RenderByteTextBySteps(const std::uint8_t* data, std::int16_t count,
                                              char* out) {
  ShiftJisWriter writer{out};
  DecodeByteText(data, count, writer);
  return writer.end;
}

// 1-byte text: 1 for a character, 0 for fill, kByteBySteps for a byte that is neither.
constexpr std::uint8_t kByteBySteps = 2;
constexpr auto kByteLengths = [] {
  std::array<std::uint8_t, 256> lengths{};
  for (unsigned byte = 1; byte < 256; ++byte) {
    lengths[byte] = IsByteTextChar(static_cast<std::uint8_t>(byte)) ? 1 : kByteBySteps;
  }
  return lengths;
}();

// What the shortcuts left of device text: the code a shortcut stopped at goes through the
// steps, which may change the state, and the shortcut of the state then takes up the rest; a last
// byte without a partner goes through the steps too.
[[gnu::noinline]] char* RenderRestOfDeviceText(const std::uint8_t* data, std::int16_t count,
                                               int done, char* out) {
  const int codes = count / 2;
  while (done < codes) {
    out = RenderDeviceTextBySteps(data + 2 * done, 2, out);
    ++done;
    done += RenderByShortcut(data + 2 * done, codes - done, out);
  }
  if (count % 2 != 0) out = RenderDeviceTextBySteps(data + count - 1, 1, out);
  return out;
}

}  // namespace

char* RenderDeviceText(const std::uint8_t* data, std::int16_t count, char* out) {
  if (count <= 0) return out;
  const int done = RenderByShortcut(data, count / 2, out);
  if (2 * done == count) return out;
  return RenderRestOfDeviceText(data, count, done, out);
}

// Characters and fill stored without a branch; a byte that is neither goes through the steps.
char* RenderByteText(const std::uint8_t* data, std::int16_t count, char* out) {
  for (int i = 0; i < count; ++i) {
    const std::uint8_t length = kByteLengths[data[i]];
    if (length == kByteBySteps) {
      out = RenderByteTextBySteps(data + i, 1, out);
      continue;
    }
    *out = static_cast<char>(data[i]);
    out += length;
  }
  return out;
}

void PrintJisChar(std::uint8_t first, std::uint8_t second) {
  ShiftJisWriter writer{Out.Reserve(RenderedSizeLimit(2))};
  DecodeJisChar(first, second, writer);
  Out.Commit(writer.end);
}

namespace {

// Renders `count` bytes of stored text with `render`, chunk by chunk.
template <char* (*render)(const std::uint8_t*, std::int16_t, char*)>
void Print(const std::uint8_t* data, std::int16_t count) {
  while (count > 0) {
    const std::int16_t chunk = count < kChunk ? count : kChunk;
    Out.Commit(render(data, chunk, Out.Reserve(RenderedSizeLimit(chunk))));
    data += chunk;
    count = static_cast<std::int16_t>(count - chunk);
  }
}

}  // namespace

void PrintDeviceText(const std::uint8_t* data, std::int16_t count) {
  Print<RenderDeviceText>(data, count);
}

void PrintByteText(const std::uint8_t* data, std::int16_t count) {
  Print<RenderByteText>(data, count);
}

}  // namespace quarn
