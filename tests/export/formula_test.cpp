// Fields that a spreadsheet would run as formulas, in CSV and TSV, with the escaping on and off.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "writers.h"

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
std::string Written(const std::string& field, Format format, bool escapeFormulas) {
  Table table;
  table.type = FileType::kDirectory;
  static constexpr std::string_view kColumns[] = {"name"};
  table.columns = kColumns;
  Record record;
  record.offset = 0;
  record.length = 0;
  record.cells = {TextFromAscii(field)};
  table.records.push_back(record);
  WriteOptions options;
  options.format = format;
  options.header = false;
  options.newline = "\n";
  options.escapeFormulas = escapeFormulas;
  std::string out;
  OutputWriter writer(-1);
  writer.CaptureTo(&out);
  WriteTable(table, options, writer);
  writer.Flush();
  return out;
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

}  // namespace
}  // namespace quarn::exporter
