// CSV and TSV.
#include <cstddef>
#include <cstring>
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

// A double quote inside a CSV field is doubled.
std::string_view CsvEscape(char32_t c) {
  return c == U'"' ? std::string_view("\"\"") : "";
}

// RFC 4180: every field between double quotes, a double quote inside doubled. `escape`: a
// leading "'", inside the quotes.
template <class Chars>
void WriteCsvField(const Chars& text, TextOutput& out, bool escape = false) {
  out.Raw('"');
  if (escape) out.Raw('\'');
  out.Escaped(text, CsvEscape);
  out.Raw('"');
}

// Tab-separated text has no quoting: the backslash escapes instead. `escape`: a leading "'".
template <class Chars>
void WriteTsvField(const Chars& text, TextOutput& out, bool escape) {
  if (escape) out.Raw('\'');
  out.Escaped(text, BackslashEscape);
}

// The bytes of `text`, with `escape(c)` written instead of each ASCII character for which it
// is not empty, as TextOutput::Escaped writes them; into room for kLongestEscape each.
template <class Escape>
char* PutEscaped(char* at, const Utf8Text& text, Escape escape) {
  for (const char byte : text.view()) {
    const auto c = static_cast<unsigned char>(byte);
    const std::string_view replacement = c < 0x80 ? std::string_view(escape(c)) : "";
    if (replacement.empty()) {
      *at++ = byte;
    } else {
      std::memcpy(at, replacement.data(), replacement.size());
      at += replacement.size();
    }
  }
  return at;
}

// A row of the UTF-8 form in one reservation of room, its separators, quotes and texts stored
// without a check for room each; false, with nothing written, for a row too long for one.
template <class Escape>
bool WriteRowAtOnce(std::size_t columns, const Record& record, bool csv, bool escapeFormulas,
                    std::string_view newline, Escape escape, TextOutput& out) {
  // Per cell at most a separator, two quotes and the "'" of a formula; a text copied in blocks
  // writes up to a block past its end.
  constexpr std::size_t kFrame = 4;
  constexpr std::size_t kBlock = Utf8Text::kReadable;
  constexpr std::size_t kMostRoom = 16 << 10;
  std::size_t room = kFrame * columns + kBlock + newline.size();
  for (std::size_t column = 0; column < columns; ++column) {
    const Utf8Text& text = record.utf8Cells[column].text;
    room += text.escapable() ? text.size() * TextOutput::kLongestEscape : text.size();
  }
  if (room > kMostRoom) return false;
  char* at = out.Reserve(room);
  for (std::size_t column = 0; column < columns; ++column) {
    const Utf8Text& text = record.utf8Cells[column].text;
    if (column > 0) *at++ = csv ? ',' : '\t';
    if (csv) *at++ = '"';
    if (escapeFormulas && StartsAFormula(text.span())) *at++ = '\'';
    // Of the characters that may be escaped CSV escapes only the double quote: most texts with
    // a line break hold none.
    const bool escaped =
        text.escapable() && (!csv || std::memchr(text.view().data(), '"', text.size()) != nullptr);
    if (escaped) {
      at = PutEscaped(at, text, escape);
    } else if (!text.empty()) {
      const char* bytes = text.view().data();
      for (std::size_t copied = 0; copied < text.size(); copied += kBlock) {
        std::memcpy(at + copied, bytes + copied, kBlock);
      }
      at += text.size();
    }
    if (csv) *at++ = '"';
  }
  for (const char c : newline) *at++ = c;
  out.Commit(at);
  return true;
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
                          std::string_view newline, TextOutput& out) {
  const auto field = [&](const auto& text) {
    const bool escape = escapeFormulas && StartsAFormula(text);
    if (csv) {
      WriteCsvField(text, out, escape);
    } else {
      WriteTsvField(text, out, escape);
    }
  };
  if (record.form == TextForm::kUtf8 &&
      (csv ? WriteRowAtOnce(columns, record, true, escapeFormulas, newline, CsvEscape, out)
           : WriteRowAtOnce(columns, record, false, escapeFormulas, newline, BackslashEscape,
                            out))) {
    return;
  }
  static const Text kEmpty;
  for (std::size_t column = 0; column < columns; ++column) {
    if (column > 0) out.Raw(csv ? ',' : '\t');
    if (record.form == TextForm::kUtf8) {
      field(record.utf8Cells[column].text.span());
    } else {
      field(record.cells[column] ? *record.cells[column] : kEmpty);
    }
  }
  out.Raw(newline);
}

}  // namespace quarn::exporter
