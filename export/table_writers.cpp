#include <string>

#include "writers.h"

namespace quarn::exporter {
namespace {

constexpr std::string_view kFileTypeNames[] = {"directory", "cards", "addresses"};

// RFC 4180: every field between double quotes, a double quote inside doubled.
void WriteCsvField(const Text& text, TextOutput& out) {
  out.Raw('"');
  for (const TextChar& c : text) {
    if (c.cp == U'"') out.Raw('"');
    out.Char(c);
  }
  out.Raw('"');
}

// Tab-separated text has no quoting: backslash, tab, line feed and carriage return are
// written as the escapes \\, \t, \n and \r.
void WriteTsvField(const Text& text, TextOutput& out) {
  for (const TextChar& c : text) {
    switch (c.cp) {
      case U'\\':
        out.Raw("\\\\");
        break;
      case U'\t':
        out.Raw("\\t");
        break;
      case U'\n':
        out.Raw("\\n");
        break;
      case U'\r':
        out.Raw("\\r");
        break;
      default:
        out.Char(c);
    }
  }
}

void WriteJsonString(const Text& text, TextOutput& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.Raw('"');
  for (const TextChar& c : text) {
    if (c.cp == U'"' || c.cp == U'\\') {
      out.Raw('\\');
      out.Char(c);
    } else if (c.cp == U'\n') {
      out.Raw("\\n");
    } else if (c.cp == U'\t') {
      out.Raw("\\t");
    } else if (c.cp == U'\r') {
      out.Raw("\\r");
    } else if (c.cp < 0x20 || c.cp == 0x7F) {
      out.Raw("\\u00");
      out.Raw(kDigits[c.cp >> 4]);
      out.Raw(kDigits[c.cp & 0xF]);
    } else {
      out.Char(c);
    }
  }
  out.Raw('"');
}

void WriteJsonName(std::string_view name, TextOutput& out) {
  out.Raw('"');
  out.Raw(name);
  out.Raw("\":");
}

void WriteJsonNumber(std::string_view name, std::uint32_t value, TextOutput& out) {
  WriteJsonName(name, out);
  out.Raw(std::to_string(value));
}

void WriteJsonRecord(const Table& table, const Record& record, TextOutput& out) {
  out.Raw('{');
  WriteJsonNumber("offset", record.offset, out);
  out.Raw(',');
  WriteJsonNumber("length", record.length, out);
  if (table.type == FileType::kAddresses) {
    out.Raw(',');
    WriteJsonNumber("packet", record.packet, out);
  }
  if (record.kind >= 0) {
    out.Raw(',');
    WriteJsonNumber("kind", static_cast<std::uint32_t>(record.kind), out);
  }
  out.Raw(",\"fields\":{");
  bool first = true;
  for (std::size_t column = 0; column < table.columns.size(); ++column) {
    if (!record.cells[column]) continue;
    if (!first) out.Raw(',');
    first = false;
    WriteJsonName(table.columns[column], out);
    WriteJsonString(*record.cells[column], out);
  }
  out.Raw('}');
  if (table.type != FileType::kDirectory) {
    out.Raw(",\"items\":[");
    for (std::size_t i = 0; i < record.items.size(); ++i) {
      const Item& item = record.items[i];
      if (i > 0) out.Raw(',');
      out.Raw('{');
      WriteJsonNumber("offset", item.offset, out);
      out.Raw(',');
      WriteJsonNumber("type", static_cast<std::uint32_t>(item.type), out);
      out.Raw(",\"field\":\"");
      out.Raw(table.columns[item.column]);
      out.Raw("\",\"text\":");
      WriteJsonString(item.text, out);
      out.Raw('}');
    }
    out.Raw(']');
  }
  out.Raw('}');
}

}  // namespace

void WriteDelimited(const Table& table, const WriteOptions& options, TextOutput& out) {
  const bool csv = options.format == Format::kCsv;
  const char separator = csv ? ',' : '\t';
  if (options.header) {
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
      if (column > 0) out.Raw(separator);
      if (csv) {
        WriteCsvField(TextFromAscii(table.columns[column]), out);
      } else {
        out.Raw(table.columns[column]);
      }
    }
    out.Raw(options.newline);
  }
  const Text empty;
  for (const Record& record : table.records) {
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
      if (column > 0) out.Raw(separator);
      const Text& text = record.cells[column] ? *record.cells[column] : empty;
      if (csv) {
        WriteCsvField(text, out);
      } else {
        WriteTsvField(text, out);
      }
    }
    out.Raw(options.newline);
  }
}

void WriteJson(const Table& table, const WriteOptions& options, TextOutput& out) {
  if (options.format == Format::kJsonl) {
    for (const Record& record : table.records) {
      WriteJsonRecord(table, record, out);
      out.Raw(options.newline);
    }
    return;
  }
  out.Raw("{\"file_type\":\"");
  out.Raw(kFileTypeNames[static_cast<int>(table.type)]);
  out.Raw("\",\"records\":[");
  for (std::size_t i = 0; i < table.records.size(); ++i) {
    out.Raw(i > 0 ? "," : "");
    out.Raw(options.newline);
    WriteJsonRecord(table, table.records[i], out);
  }
  out.Raw(options.newline);
  out.Raw("]}");
  out.Raw(options.newline);
}

void WriteTable(const Table& table, const WriteOptions& options, OutputWriter& writer) {
  TextOutput out(writer, options.encoding);
  out.Begin();
  switch (options.format) {
    case Format::kCsv:
    case Format::kTsv:
      WriteDelimited(table, options, out);
      break;
    case Format::kJson:
    case Format::kJsonl:
      WriteJson(table, options, out);
      break;
    case Format::kVcard3:
    case Format::kVcard4:
      WriteVcards(table, options, out);
      break;
  }
}

}  // namespace quarn::exporter
