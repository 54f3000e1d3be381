#include "quarn/text.h"

#include "quarn/output.h"
#include "quarn/text_pieces.h"

namespace quarn {
namespace {

// Stored text renders to at most 4 bytes per stored byte: an escape "\x%02x" for one byte,
// two of them for a code of two. Text is rendered into the writer's buffer in chunks that fit.
constexpr int kExpansion = 4;
constexpr std::int16_t kChunk = 4096;  // even, so that a chunk ends between two codes

// The pieces of stored text written as Shift-JIS straight into room reserved in the writer's
// buffer, with escapes for what is no character.
struct ShiftJisWriter {
  // Two bytes stored whatever the length, and the end moved by the length: no branch on
  // the kind of character, which text mixes unpredictably. The room reserved allows the spare
  // byte.
  void Char(std::uint16_t sj) {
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
  void LineBreak() {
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

// Renders `count` bytes of stored text with `decode`, chunk by chunk.
template <void (*decode)(const std::uint8_t*, std::int16_t, ShiftJisWriter&)>
void Render(const std::uint8_t* data, std::int16_t count) {
  while (count > 0) {
    const std::int16_t chunk = count < kChunk ? count : kChunk;
    ShiftJisWriter writer{Out.Reserve(static_cast<std::size_t>(chunk) * kExpansion)};
    decode(data, chunk, writer);
    Out.Commit(writer.end);
    data += chunk;
    count = static_cast<std::int16_t>(count - chunk);
  }
}

}  // namespace

void PrintJisChar(std::uint8_t first, std::uint8_t second) {
  ShiftJisWriter writer{Out.Reserve(2 * kExpansion)};
  DecodeJisChar(first, second, writer);
  Out.Commit(writer.end);
}

void PrintDeviceText(const std::uint8_t* data, std::int16_t count) {
  Render<DecodeDeviceText<ShiftJisWriter>>(data, count);
}

void PrintByteText(const std::uint8_t* data, std::int16_t count) {
  Render<DecodeByteText<ShiftJisWriter>>(data, count);
}

}  // namespace quarn
