// CSV and TSV.
#include <cstddef>
#include <span>
#include <string_view>

#include "writers/formats.h"

namespace quarn::exporter {
namespace {

// Excel and LibreOffice run a field that starts with one of these as a formula when they open
// the file; a leading "'" makes it text.
bool StartsAFormula(const Text& text) {
  if (text.empty()) return false;
  switch (text.front().cp) {
    case U'=':
    case U'+':
    case U'-':
    case U'@':
    case U'\t':
    case U'\r':
      return true;
    default:
      return false;
  }
}

// RFC 4180: every field between double quotes, a double quote inside doubled. `escape`: a
// leading "'", inside the quotes.
void WriteCsvField(const Text& text, TextOutput& out, bool escape = false) {
  out.Raw('"');
  if (escape) out.Raw('\'');
  out.Escaped(text, [](char32_t c) { return c == U'"' ? std::string_view("\"\"") : ""; });
  out.Raw('"');
}

// Tab-separated text has no quoting: the backslash escapes instead. `escape`: a leading "'".
void WriteTsvField(const Text& text, TextOutput& out, bool escape) {
  if (escape) out.Raw('\'');
  out.Escaped(text, BackslashEscape);
}

}  // namespace

// The names hold no tab, line break or backslash, so that TSV needs no escape for them.
void WriteDelimitedHeader(std::span<const std::string_view> columns, bool csv, TextOutput& out) {
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (column > 0) out.Raw(csv ? ',' : '\t');
    const Text name = TextFromUtf8(columns[column]);
    if (csv) {
      WriteCsvField(name, out);
    } else {
      for (const TextChar& c : name) out.Char(c);
    }
  }
}

void WriteDelimitedRecord(std::size_t columns, const Record& record, bool csv, bool escapeFormulas,
                          TextOutput& out) {
  static const Text kEmpty;
  for (std::size_t column = 0; column < columns; ++column) {
    if (column > 0) out.Raw(csv ? ',' : '\t');
    const Text& text = record.cells[column] ? *record.cells[column] : kEmpty;
    const bool escape = escapeFormulas && StartsAFormula(text);
    if (csv) {
      WriteCsvField(text, out, escape);
    } else {
      WriteTsvField(text, out, escape);
    }
  }
}

}  // namespace quarn::exporter
