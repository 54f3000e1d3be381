// JSON and JSON Lines (RFC 8259).
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <string_view>

#include "quarn/output.h"
#include "writers/formats.h"

namespace quarn::exporter {
namespace {

// "\u00XX" of each control character, in lowercase hexadecimal, by code; 0x7F in the last.
constexpr auto kJsonControlEscapes = [] {
  std::array<std::array<char, 6>, 0x21> escapes{};
  for (unsigned c = 0; c < escapes.size(); ++c) {
    const unsigned code = c < 0x20 ? c : 0x7F;
    escapes[c] = {'\\', 'u', '0', '0', kHexDigits[code >> 4], kHexDigits[code & 0xF]};
  }
  return escapes;
}();

// JSON's escape of each ASCII character, empty for those written as they are: one lookup per
// character.
constexpr auto kJsonEscapes = [] {
  std::array<std::string_view, 0x80> escapes{};
  for (char32_t c = 0; c < escapes.size(); ++c) {
    if (c == U'"') {
      escapes[c] = "\\\"";
    } else if (!BackslashEscape(c).empty()) {
      escapes[c] = BackslashEscape(c);
    } else if (c < 0x20 || c == 0x7F) {
      // The view points into kJsonControlEscapes, whose static storage keeps it valid for as long
      // as this table is used.
      const auto& escape = kJsonControlEscapes[c < 0x20 ? c : 0x20];
      escapes[c] = {escape.data(), escape.size()};
    }
  }
  return escapes;
}();

template <class Chars>
void WriteJsonString(const Chars& text, TextOutput& out) {
  out.Raw('"');
  // The bounds test keeps characters from 0x80 on out of the table; they are written unescaped.
  out.Escaped(text, [](char32_t c) { return c < kJsonEscapes.size() ? kJsonEscapes[c] : ""; });
  out.Raw('"');
}

// The name goes out without escaping, so it must hold no quotation mark, backslash or control
// character.
void WriteJsonName(std::string_view name, TextOutput& out) {
  out.Raw('"');
  out.Raw(name);
  out.Raw("\":");
}

void WriteJsonNumber(std::string_view name, std::uint32_t value, TextOutput& out) {
  WriteJsonName(name, out);
  // digits10 is 9 for 32 bits, so there is room for the ten digits of 4294967295 and to_chars
  // cannot run short. It writes no terminator, hence the length taken from its end pointer.
  char digits[std::numeric_limits<std::uint32_t>::digits10 + 1];
  const char* end = std::to_chars(digits, std::end(digits), value).ptr;
  out.Raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

void WriteJsonRecord(FileType type, std::span<const std::string_view> columns, const Record& record,
                     TextOutput& out) {
  out.Raw('{');
  WriteJsonNumber("offset", record.offset, out);
  out.Raw(',');
  WriteJsonNumber("length", record.length, out);
  if (type == FileType::kAddresses) {
    out.Raw(',');
    WriteJsonNumber("packet", record.packet, out);
  }
  // A negative kind means none; it is tested before the cast, which would turn -1 into 4294967295.
  if (record.kind >= 0) {
    out.Raw(',');
    WriteJsonNumber("kind", static_cast<std::uint32_t>(record.kind), out);
  }
  out.Raw(",\"fields\":{");
  // The column number cannot decide the comma, since absent cells are skipped: with column 0
  // absent, column 1 comes first.
  bool first = true;
  const bool utf8 = record.form == TextForm::kUtf8;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    // A cell that is present but empty is still written, as "", and so stays distinct from an
    // absent one.
    if (utf8 ? !record.utf8Cells[column].filled : !record.cells[column]) continue;
    if (!first) out.Raw(',');
    first = false;
    WriteJsonName(columns[column], out);
    if (utf8) {
      WriteJsonString(record.utf8Cells[column].text.span(), out);
    } else {
      WriteJsonString(*record.cells[column], out);
    }
  }
  out.Raw('}');
  if (type != FileType::kDirectory) {
    out.Raw(",\"items\":[");
    for (std::size_t i = 0; i < record.items.size(); ++i) {
      const Item& item = record.items[i];
      if (i > 0) out.Raw(',');
      out.Raw('{');
      WriteJsonNumber("offset", item.offset, out);
      out.Raw(',');
      WriteJsonNumber("type", static_cast<std::uint32_t>(item.type), out);
      out.Raw(",\"field\":\"");
      // item.column indexes the same columns as the cells and must lie below their count.
      out.Raw(columns[item.column]);
      out.Raw("\",\"text\":");
      if (utf8) {
        WriteJsonString(record.Utf8Of(item), out);
      } else {
        WriteJsonString(item.text, out);
      }
      out.Raw('}');
    }
    out.Raw(']');
  }
  out.Raw('}');
}

}  // namespace quarn::exporter
