#include "quarn/text.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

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
  constexpr void BadCode(std::uint8_t first, std::uint8_t second) {
    BadByte(first);
    BadByte(second);
  }
  // "\x%02x".
  constexpr void BadByte(std::uint8_t byte) {
    end[0] = '\\';
    end[1] = 'x';
    end[2] = kHexDigits[byte >> 4];
    end[3] = kHexDigits[byte & 0x0F];
    end += 4;
  }

  char* end;
};

// The plain state's rendering of a stored code, by the rules of DecodeCode: a control code as
// stored, else the code without its attribute bits, as a character (its 1-byte form where an
// attribute bit asks for one and it has one) or as the escape of a code outside the grid.
struct PlainEntry {
  std::uint64_t text;
  std::uint8_t length;
  std::uint8_t maskedLength = 0;
};
constexpr std::uint64_t EscapeAt(std::uint8_t byte, int index) {
  using rendering::ByteAt;
  return ByteAt('\\', index) | ByteAt('x', index + 1) | ByteAt(kHexDigits[byte >> 4], index + 2) |
         ByteAt(kHexDigits[byte & 0x0F], index + 3);
}
constexpr PlainEntry PlainEntryOf(unsigned code) {
  using rendering::ByteAt;
  constexpr std::uint64_t kLineBreakText = ByteAt('\\', 0) | ByteAt('n', 1);
  switch (code) {
    case device_code::kFill:
    case device_code::kControl:
      return {0, 0};
    case device_code::kLineBreak:
      return {kLineBreakText, 2};
    case device_code::kHalfWidthLineBreak:  // sets a request: only the steps render it
      return {kLineBreakText, 2 | rendering::kBySteps};
    case device_code::kSpace1:
    case device_code::kSpace2:
      return {ByteAt(' ', 0), 1};
    default:
      break;
  }
  const unsigned jis = code & ~unsigned{device_code::kBit15 | device_code::kBit7};
  const std::uint16_t sj = JisToShiftJis(static_cast<std::uint16_t>(jis));
  if (sj == 0) {
    return {EscapeAt(static_cast<std::uint8_t>(jis >> 8), 0) |
                EscapeAt(static_cast<std::uint8_t>(jis & 0xFF), 4),
            8};
  }
  const std::uint8_t half = code != jis ? HalfWidthFormOf(sj) : 0;
  if (half != 0) return {ByteAt(static_cast<char>(half), 0), 1};
  if (sj < 256) return {ByteAt(static_cast<char>(sj), 0), 1};
  return {ByteAt(static_cast<char>(sj >> 8), 0) | ByteAt(static_cast<char>(sj & 0xFF), 1), 2};
}

// Masked text: every code but a control code is a star; fill is nothing, and the other control
// codes are left to the steps.
constexpr std::uint8_t MaskedLengthOf(unsigned code) {
  if (code == device_code::kFill) return 0;
  for (const std::uint16_t control :
       {device_code::kControl, device_code::kLineBreak, device_code::kHalfWidthLineBreak,
        device_code::kSpace1, device_code::kSpace2}) {
    if (code == control) return rendering::kBySteps;
  }
  return 2;
}

// The table in chunks, each made by a constant evaluation of its own: few enough steps for
// every compiler's limit.
constexpr unsigned kChunkCodes = 1 << 12;
constexpr unsigned kChunks = (1 << 16) / kChunkCodes;
template <unsigned kChunk>
constexpr auto kPlainChunk = [] {
  struct {
    PlainEntry entries[kChunkCodes];  // not std::array: its calls count as steps too
  } chunk{};
  for (unsigned i = 0; i < kChunkCodes; ++i) {
    const unsigned code = kChunk * kChunkCodes + i;
    chunk.entries[i] = PlainEntryOf(code);
    chunk.entries[i].maskedLength = MaskedLengthOf(code);
  }
  return chunk;
}();

}  // namespace

namespace rendering {

constinit const PlainTables kPlain = [] {
  PlainTables tables{};
  const auto place = [&](unsigned chunk, const PlainEntry* entries) {
    for (unsigned i = 0, code = chunk * kChunkCodes; i < kChunkCodes; ++i, ++code) {
      tables.text[code] = entries[i].text;
      tables.length[code] = entries[i].length;
      tables.maskedLength[rendering::AsLoaded(static_cast<std::uint16_t>(code))] =
          entries[i].maskedLength;
    }
  };
  [&]<unsigned... kChunk>(std::integer_sequence<unsigned, kChunk...>) {
    (place(kChunk, kPlainChunk<kChunk>.entries), ...);
  }
  (std::make_integer_sequence<unsigned, kChunks>{});
  return tables;
}();

constinit const std::array<ByteEntry, 256> kByteText = [] {
  std::array<ByteEntry, 256> table{};
  for (unsigned byte = 1; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    const std::uint64_t text = IsByteTextChar(b) ? ByteAt(static_cast<char>(b), 0) : EscapeAt(b, 0);
    table[byte] = {
        static_cast<std::uint32_t>(text >> (std::endian::native == std::endian::little ? 0 : 32)),
        static_cast<std::uint8_t>(IsByteTextChar(b) ? 1 : 4)};
  }
  return table;
}();

}  // namespace rendering

namespace {

using rendering::kBySteps;
using rendering::kLongText;

// The `codes` codes of plain text by the table.
char* RenderPlainCodes(const std::uint8_t* data, int codes, char* out, unsigned& marks) {
  for (int n = 0; n < codes; ++n)
    out = rendering::PlainCode(rendering::StoredCode(data + 2 * n), out, marks);
  return out;
}

// Plain text of many codes: runs of grid codes whole vectors at a time (GridRunToShiftJis), the
// codes between them by the table, a vector's width at a time, so that a run that begins there
// is taken up again.
char* RenderLongPlainCodes(const std::uint8_t* data, int codes, char* out, unsigned& marks) {
  constexpr int kVector = 8;  // the codes of one vector of GridRunToShiftJis
  int n = 0;
  while (codes - n >= 2 * kVector) {
    const int whole = (codes - n) / kVector * kVector;
    const int run = GridRunToShiftJis(data + 2 * n, whole, out);
    out += 2 * run;
    n += run;
    const int stretch = codes - n < kVector ? codes - n : kVector;
    out = RenderPlainCodes(data + 2 * n, stretch, out, marks);
    n += stretch;
  }
  return RenderPlainCodes(data + 2 * n, codes - n, out, marks);
}

char* RenderMaskedCodes(const std::uint8_t* data, int codes, char* out, unsigned& marks) {
  for (int n = 0; n < codes; ++n)
    out = rendering::MaskedCode(rendering::LoadedCode(data + 2 * n), out, marks);
  return out;
}

// The codes of a field by the table of its state, with the marks of the codes that need the
// steps; without a table for the state, kBySteps.
char* RenderCodesByTable(const std::uint8_t* data, int codes, char* out, unsigned& marks) {
  if (RunSettings.mask != 0) return RenderMaskedCodes(data, codes, out, marks);
  if (!rendering::PlainByTable()) {
    marks = kBySteps;
    return out;
  }
  return codes >= kLongText ? RenderLongPlainCodes(data, codes, out, marks)
                            : RenderPlainCodes(data, codes, out, marks);
}

// `count` bytes of device text by the decoding steps: for a field with a code that the tables
// leave to them.
[[gnu::noinline]] char* RenderDeviceTextBySteps(const std::uint8_t* data, std::int16_t count,
                                                char* out) {
  ShiftJisWriter writer{out};
  DecodeDeviceText(data, count, writer);
  return writer.end;
}

}  // namespace

// The table of the field's state, and the steps for a field with a code that the table leaves
// to them, rendered again from its start.
char* RenderDeviceText(const std::uint8_t* data, std::int16_t count, char* out) {
  if (count <= 0) return out;
  unsigned marks = 0;
  char* end = RenderCodesByTable(data, count / 2, out, marks);
  if ((marks & kBySteps) != 0) return RenderDeviceTextBySteps(data, count, out);
  if (count % 2 != 0) {
    ShiftJisWriter writer{end};
    writer.BadByte(data[count - 1]);
    end = writer.end;
  }
  return end;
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
