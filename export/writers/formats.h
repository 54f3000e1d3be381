// The formats' own writers, for RecordWriter: each writes one header or one record.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "read/records.h"
#include "writers/text_output.h"

namespace quarn::exporter {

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

// CSV (RFC 4180) and TSV: the header line, whose column names are UTF-8, and a record's cells.
// `escapeFormulas`: a leading "'" before a field that a spreadsheet would run as a formula.
void WriteDelimitedHeader(std::span<const std::string_view> columns, bool csv, TextOutput& out);
// The record's line ends in `newline`.
void WriteDelimitedRecord(std::size_t columns, const Record& record, bool csv, bool escapeFormulas,
                          std::string_view newline, TextOutput& out);

// A record as one JSON object: its offsets, its fields by column name and, but for the
// directory, its items.
void WriteJsonRecord(FileType type, std::span<const std::string_view> columns, const Record& record,
                     TextOutput& out);

}  // namespace quarn::exporter
