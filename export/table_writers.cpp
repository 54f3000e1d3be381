#include <array>
#include <charconv>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "contact.h"
#include "contact_fields.h"
#include "writers.h"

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

// The escapes that TSV and JSON share: \\, \t, \n and \r for backslash, tab, line feed and
// carriage return; nothing for any other character.
constexpr std::string_view BackslashEscape(char32_t c) {
  switch (c) {
    case U'\\':
      return "\\\\";
    case U'\t':
      return "\\t";
    case U'\n':
      return "\\n";
    case U'\r':
      return "\\r";
    default:
      return "";
  }
}

// Tab-separated text has no quoting: the backslash escapes instead. `escape`: a leading "'".
void WriteTsvField(const Text& text, TextOutput& out, bool escape) {
  if (escape) out.Raw('\'');
  out.Escaped(text, BackslashEscape);
}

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
      const auto& escape = kJsonControlEscapes[c < 0x20 ? c : 0x20];
      escapes[c] = {escape.data(), escape.size()};
    }
  }
  return escapes;
}();

void WriteJsonString(const Text& text, TextOutput& out) {
  out.Raw('"');
  out.Escaped(text, [](char32_t c) { return c < kJsonEscapes.size() ? kJsonEscapes[c] : ""; });
  out.Raw('"');
}

void WriteJsonName(std::string_view name, TextOutput& out) {
  out.Raw('"');
  out.Raw(name);
  out.Raw("\":");
}

void WriteJsonNumber(std::string_view name, std::uint32_t value, TextOutput& out) {
  WriteJsonName(name, out);
  char digits[std::numeric_limits<std::uint32_t>::digits10 + 1];
  const char* end = std::to_chars(digits, std::end(digits), value).ptr;
  out.Raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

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
  if (record.kind >= 0) {
    out.Raw(',');
    WriteJsonNumber("kind", static_cast<std::uint32_t>(record.kind), out);
  }
  out.Raw(",\"fields\":{");
  bool first = true;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (!record.cells[column]) continue;
    if (!first) out.Raw(',');
    first = false;
    WriteJsonName(columns[column], out);
    WriteJsonString(*record.cells[column], out);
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
      out.Raw(columns[item.column]);
      out.Raw("\",\"text\":");
      WriteJsonString(item.text, out);
      out.Raw('}');
    }
    out.Raw(']');
  }
  out.Raw('}');
}

// The header line; the column names are UTF-8.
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

// The record's contact as a row of `layout`, in the cells of a record.
Record LayoutRecord(Layout layout, FileType type, const Record& record) {
  Record row;
  for (const std::u32string& text : LayoutRow(layout, ContactOf(type, record))) {
    row.cells.push_back(TextFromUnicode(text));
  }
  return row;
}

// The text in DialableForm where it is one telephone number alone, without a label word.
void MakeDialable(Text& text) {
  std::u32string unicode;
  for (const TextChar& c : text) unicode += c.cp;
  const RecognisedText recognised = RecogniseContactFields(unicode, true);
  if (recognised.whole && recognised.fields.size() == 1 &&
      recognised.fields[0].kind == ContactField::Kind::kTelephone &&
      recognised.fields[0].types == 0) {
    text = TextFromAscii(recognised.fields[0].value);
  }
}

bool IsTelephoneColumn(std::string_view name) {
  return name.starts_with("telephone");
}

// The record with its telephone fields, and the items they come from, made dialable.
Record WithDialablePhones(const Record& record, std::span<const std::string_view> columns) {
  Record out = record;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (IsTelephoneColumn(columns[column]) && out.cells[column]) MakeDialable(*out.cells[column]);
  }
  for (Item& item : out.items) {
    if (IsTelephoneColumn(columns[item.column])) MakeDialable(item.text);
  }
  return out;
}

}  // namespace

RecordWriter::RecordWriter(FileType type, std::span<const std::string_view> columns,
                           const WriteOptions& options, OutputWriter& out)
    : type_(type), options_(options), out_(out, options.encoding) {
  columns_ = options_.layout == Layout::kRecords ? columns : LayoutColumns(options_.layout);
}

void RecordWriter::Begin() {
  out_.Begin();
  switch (options_.format) {
    case Format::kCsv:
    case Format::kTsv:
      if (!options_.header) break;
      WriteDelimitedHeader(options_.japaneseHeader
                               ? TraitsOf(type_).japaneseColumns.first(columns_.size())
                               : columns_,
                           options_.format == Format::kCsv, out_);
      out_.Raw(options_.newline);
      break;
    case Format::kJson:
      out_.Raw("{\"file_type\":\"");
      out_.Raw(TraitsOf(type_).name);
      out_.Raw("\",\"records\":[");
      break;
    default:
      break;
  }
}

void RecordWriter::Write(const Record& stored) {
  if (options_.layout != Layout::kRecords) {
    WriteContactRow(stored);
    return;
  }
  std::optional<Record> dialable;
  if (options_.dialablePhones) dialable = WithDialablePhones(stored, columns_);
  const Record& record = dialable ? *dialable : stored;
  switch (options_.format) {
    case Format::kCsv:
    case Format::kTsv:
      WriteDelimitedRecord(columns_.size(), record, options_.format == Format::kCsv,
                           options_.escapeFormulas, out_);
      out_.Raw(options_.newline);
      break;
    case Format::kJson:
      if (written_ > 0) out_.Raw(',');
      out_.Raw(options_.newline);
      WriteJsonRecord(type_, columns_, record, out_);
      break;
    case Format::kJsonl:
      WriteJsonRecord(type_, columns_, record, out_);
      out_.Raw(options_.newline);
      break;
    case Format::kVcard3:
    case Format::kVcard4:
      if (!WriteVcard(type_, record, {options_.format == Format::kVcard4, options_.fold}, out_)) {
        empty_.Add(record.offset);
      }
      break;
  }
  ++written_;
}

void RecordWriter::WriteContactRow(const Record& record) {
  if (!HoldsText(record)) {
    empty_.Add(record.offset);
    return;
  }
  WriteDelimitedRecord(columns_.size(), LayoutRecord(options_.layout, type_, record), true,
                       options_.escapeFormulas, out_);
  out_.Raw(options_.newline);
}

void RecordWriter::End() {
  if (options_.format != Format::kJson) return;
  out_.Raw(options_.newline);
  out_.Raw("]}");
  out_.Raw(options_.newline);
}

void WriteTable(const Table& table, const WriteOptions& options, OutputWriter& out) {
  RecordWriter writer(table.type, table.columns, options, out);
  writer.Begin();
  for (const Record& record : table.records) writer.Write(record);
  writer.End();
}

}  // namespace quarn::exporter
