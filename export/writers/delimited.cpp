// CSV and TSV.
#include <cstddef>
#include <span>
#include <string_view>

#include "writers/formats.h"

namespace quarn::exporter {
namespace {

char32_t FirstChar(const Text& text) {
  return text.empty() ? 0 : text.front().cp;
}
// A character's first byte stands for it: only ASCII starts a formula.
char32_t FirstChar(Utf8Span text) {
  return text.bytes.empty() ? 0 : static_cast<unsigned char>(text.bytes.front());
}

// Excel and LibreOffice run a field that starts with one of these as a formula when they open
// the file; a leading "'" makes it text.
template <class Chars>
bool StartsAFormula(const Chars& text) {
  switch (FirstChar(text)) {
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
template <class Chars>
void WriteCsvField(const Chars& text, TextOutput& out, bool escape = false) {
  out.Raw('"');
  if (escape) out.Raw('\'');
  out.Escaped(text, [](char32_t c) { return c == U'"' ? std::string_view("\"\"") : ""; });
  out.Raw('"');
}

// Tab-separated text has no quoting: the backslash escapes instead. `escape`: a leading "'".
template <class Chars>
void WriteTsvField(const Chars& text, TextOutput& out, bool escape) {
  if (escape) out.Raw('\'');
  out.Escaped(text, BackslashEscape);
}

}  // namespace

// The names hold no quotation mark, tab, line break or backslash, so that TSV needs no escape
// for them and CSV none inside its quotes. They are UTF-8 already.
void WriteDelimitedHeader(std::span<const std::string_view> columns, bool csv, TextOutput& out) {
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (column > 0) out.Raw(csv ? ',' : '\t');
    if (csv) out.Raw('"');
    if (out.utf8()) {
      out.Raw(columns[column]);
    } else {
      out.Chars(TextFromUtf8(columns[column]));
    }
    if (csv) out.Raw('"');
  }
}

void WriteDelimitedRecord(std::size_t columns, const Record& record, bool csv, bool escapeFormulas,
                          TextOutput& out) {
  const auto field = [&](const auto& text) {
    const bool escape = escapeFormulas && StartsAFormula(text);
    if (csv) {
      WriteCsvField(text, out, escape);
    } else {
      WriteTsvField(text, out, escape);
    }
  };
  static const Text kEmpty;
  for (std::size_t column = 0; column < columns; ++column) {
    if (column > 0) out.Raw(csv ? ',' : '\t');
    if (record.form == TextForm::kUtf8) {
      field(record.utf8Cells[column].text.span());
    } else {
      field(record.cells[column] ? *record.cells[column] : kEmpty);
    }
  }
}

}  // namespace quarn::exporter
