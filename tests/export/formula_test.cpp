// Fields in CSV, TSV and JSON: those that a spreadsheet would run as formulas, with the escaping
// on and off, and long ones with escapes all through them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "writers/record_writer.h"

namespace quarn::exporter {
namespace {

// The text of each field as CSV and TSV write it, with and without the escaping.
struct FormulaCase {
  const char* field;
  const char* csv;
  const char* escapedCsv;
  const char* tsv;
  const char* escapedTsv;
};

// One record of one column holding `field`, written without a header line.
std::string Written(const Text& field, Format format, bool escapeFormulas,
                    Encoding encoding = Encoding::kUtf8) {
  Table table;
  table.type = FileType::kDirectory;
  static constexpr std::string_view kColumns[] = {"name"};
  table.columns = kColumns;
  Record record;
  record.offset = 0;
  record.length = 0;
  record.cells = {field};
  table.records.push_back(record);
  WriteOptions options;
  options.format = format;
  options.header = false;
  options.newline = "\n";
  options.escapeFormulas = escapeFormulas;
  options.encoding = encoding;
  std::string out;
  OutputWriter writer(-1);
  writer.CaptureTo(&out);
  WriteTable(table, options, writer);
  writer.Flush();
  return out;
}

std::string Written(const std::string& field, Format format, bool escapeFormulas) {
  return Written(TextFromAscii(field), format, escapeFormulas);
}

TEST(FormulaTest, FieldsThatStartAFormulaGetALeadingApostropheOnlyWhenAsked) {
  const std::vector<FormulaCase> cases = {
      {"=1+2", "\"=1+2\"", "\"'=1+2\"", "=1+2", "'=1+2"},
      {"+81 3 1234", "\"+81 3 1234\"", "\"'+81 3 1234\"", "+81 3 1234", "'+81 3 1234"},
      {"-2+3", "\"-2+3\"", "\"'-2+3\"", "-2+3", "'-2+3"},
      {"@SUM(A1)", "\"@SUM(A1)\"", "\"'@SUM(A1)\"", "@SUM(A1)", "'@SUM(A1)"},
      {"\t=1", "\"\t=1\"", "\"'\t=1\"", "\\t=1", "'\\t=1"},
      {"\r=1", "\"\r=1\"", "\"'\r=1\"", "\\r=1", "'\\r=1"},
      {"\"=1\"", "\"\"\"=1\"\"\"", "\"\"\"=1\"\"\"", "\"=1\"", "\"=1\""},
      {"a=b", "\"a=b\"", "\"a=b\"", "a=b", "a=b"},
      {"", "\"\"", "\"\"", "", ""},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(Written(c.field, Format::kCsv, false), std::string(c.csv) + "\n");
    EXPECT_EQ(Written(c.field, Format::kCsv, true), std::string(c.escapedCsv) + "\n");
    EXPECT_EQ(Written(c.field, Format::kTsv, false), std::string(c.tsv) + "\n");
    EXPECT_EQ(Written(c.field, Format::kTsv, true), std::string(c.escapedTsv) + "\n");
  }
}

// JSON and vCard carry text, never formulas: the option leaves them alone.
TEST(FormulaTest, JsonIsWrittenAsItIsWhateverTheOption) {
  EXPECT_EQ(Written("=1+2", Format::kJsonl, true), Written("=1+2", Format::kJsonl, false));
}

// A field far longer than the writers' stretches, with a character to escape every few
// characters and 3-byte characters between them, each written as the format says.
TEST(FieldTest, LongFieldsKeepEveryEscape) {
  std::string utf8;
  std::string csv = "\"";
  std::string tsv;
  std::string json = "\"";
  for (int i = 0; i < 3000; ++i) {
    switch (i % 7) {
      case 0:
        utf8 += '"', csv += "\"\"", tsv += '"', json += "\\\"";
        break;
      case 3:
        utf8 += '\\', csv += '\\', tsv += "\\\\", json += "\\\\";
        break;
      case 5:
        utf8 += '\x01', csv += '\x01', tsv += '\x01', json += "\\u0001";
        break;
      default:
        utf8 += "名", csv += "名", tsv += "名", json += "名";
    }
  }
  const Text field = TextFromUtf8(utf8);
  EXPECT_EQ(Written(field, Format::kCsv, false), csv + "\"\n");
  EXPECT_EQ(Written(field, Format::kTsv, false), tsv + "\n");
  EXPECT_EQ(Written(field, Format::kJsonl, false),
            "{\"offset\":0,\"length\":0,\"fields\":{\"name\":" + json + "\"}}\n");
  std::string cp932;
  for (const TextChar& c : field) {
    if (c.cp == U'"') cp932 += '"';
    if (c.sjis > 0xFF) cp932 += static_cast<char>(c.sjis >> 8);
    cp932 += static_cast<char>(c.sjis & 0xFF);
  }
  EXPECT_EQ(Written(field, Format::kCsv, false, Encoding::kCp932), "\"" + cp932 + "\"\n");
}

}  // namespace
}  // namespace quarn::exporter
