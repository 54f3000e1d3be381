// Cards and address entries in the shapes people wrote them (companies, 御中, postal codes with
// 〒 and in full width, unlabelled mobiles, joint names with each separator), each run through
// quarn into vCard 3.0, vCard 4.0 and the google and atena layouts, with what each output must
// hold; and the UIDs of a file after a record is inserted or edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "e2e.h"
#include "fixture.h"

namespace quarn::exporter {
namespace {

using Fields = std::vector<std::pair<int, std::string>>;  // column, text

// A card file of one record per element, its items in the given columns.
std::string CardFile(const std::vector<Fields>& cards) {
  // The description is text in the fixture builder's own notation, grown piece by piece: a head,
  // one "record { ... }" block per card in the order given, then "u16 0" after the last. An empty
  // `cards` gives the head and the end alone.
  std::string description = "zeros 62";
  for (const Fields& card : cards) {
    // Each piece starts with a space, so the words stay apart without a check for the first or
    // last one.
    description += " record {";
    // Items are written in the order of the pairs, not sorted by column, and a column given twice
    // gives two items. A card of {3, ...}, {2, ...} therefore stores its name before its company.
    for (const auto& [column, text] : card) {
      // An item's number is its column plus 16, written in decimal: column 0 becomes "item 16",
      // column 3 "item 19" and column 12 "item 28". The text goes between plain quotes with
      // nothing escaped here, so a case must not hold a double quote in it.
      description += " item " + std::to_string(0x10 + column) + " \"" + text + "\"";
    }
    description += " }";
  }
  return fixture::BuildFixture(description + " u16 0");
}

// An address file of one entry of eleven fields, the others empty.
std::string AddressFile(const Fields& entry) {
  // All eleven fields are written even when the case names two, because a field's place in the
  // entry is what tells its column. The index below is unchecked, so columns must be 0 to 10.
  std::vector<std::string> fields(11);
  // Pairs may come in any order, as each text goes to its own slot. Unlike in a card, a column
  // given twice keeps the last text.
  for (const auto& [column, text] : entry) fields[column] = text;
  // The 1 and 11 are the counts of entries and fields, so the 11 has to change together with the
  // size of `fields`. Two blocks are left open here and closed after the last field.
  std::string description = "zeros 16 datalength { zeros 32 packet 1 11 {";
  // A case may hold a backslash and an n in its text, which the builder turns into a line break:
  // the joint names "一郎\\n次郎" are expected back with a real one in the google Notes cell.
  for (const std::string& field : fields) description += " item 0 \"" + field + "\"";
  return fixture::BuildFixture(description + " } }");
}

// The content lines of a vCard stream, unfolded.
std::vector<std::string> VcardLines(const std::string& vcard) {
  // Long lines are folded in the output, possibly inside a Japanese text, so they have to be
  // joined before a test can compare them whole. For example "NOTE:ab\r\n cd\r\nEND:VCARD\r\n"
  // gives "NOTE:abcd" and "END:VCARD".
  std::vector<std::string> lines;
  std::size_t start = 0;
  // `end` gets its value in the condition, before anything reads it, and the step then jumps over
  // the two bytes of the CRLF. Text after the last CRLF is not returned, so a line without its
  // line end counts as missing.
  for (std::size_t end; (end = vcard.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = vcard.substr(start, end - start);
    // A leading space marks the rest of the line before. The test for an empty list keeps back()
    // from being called when the stream itself starts with a space.
    if (line.starts_with(" ") && !lines.empty()) {
      // Just the one space of the fold is dropped; a second one belongs to the text and stays.
      lines.back() += line.substr(1);
    } else {
      lines.push_back(line);
    }
  }
  return lines;
}

// The cells of a CSV file whose every field is quoted, by row.
std::vector<std::vector<std::string>> CsvRows(std::string csv) {
  // The UTF-8 byte order mark goes first. Left in, it would become part of the first header cell,
  // and a lookup of that column by name would fail.
  if (csv.starts_with("\xEF\xBB\xBF")) csv.erase(0, 3);
  // One empty row is there from the start, so rows.back() is valid for the first cell.
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  // True between an opening and a closing quote, where commas and line breaks are text. It has to
  // outlast a line, since cells such as "Address 1 - Formatted" hold line breaks of their own.
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    // Inside quotes a doubled quote stands for one quote character, so this test must come before
    // the plain quote below: "a""b" gives a"b. An empty field "" is not caught by it, because at
    // its first quote `quoted` is still false and at its second the next byte is a comma or line
    // end.
    if (quoted && c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
      cell += '"';
      // Steps over the second quote of the pair, which would otherwise close the field.
      ++i;
    } else if (c == '"') {
      // The quote itself is not kept, it only switches the state.
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      // A comma outside quotes ends the cell. The exchange hands over the text and leaves `cell`
      // empty for the next one, so empty fields become empty cells and keep the later columns in
      // place.
      rows.back().push_back(std::exchange(cell, ""));
    } else if (!quoted && c == '\r') {
      // The last cell of a row has no comma after it, so the line end has to store it.
      rows.back().push_back(std::exchange(cell, ""));
      // The next row is opened at once, before it is known whether one follows.
      // "a","b"\r\n"1","2"\r\n thus ends as {a, b}, {1, 2} and an empty row, which the pop after
      // the loop removes; for an empty text that pop takes the initial row and no rows are
      // returned.
      rows.emplace_back();
      ++i;  // the LF
    } else {
      cell += c;
    }
  }
  rows.pop_back();  // after the last line end
  return rows;
}

// The first contact's cells of a layout, by column name.
std::map<std::string, std::string> FirstRow(const std::string& csv) {
  // Row 0 is the header and row 1 the first contact; later contacts are ignored.
  const std::vector<std::vector<std::string>> rows = CsvRows(csv);
  std::map<std::string, std::string> cells;
  // With a header alone, or no output, the map stays empty. ExpectCells then reports the first
  // column it wants as missing, rather than this function reading a row that is not there.
  if (rows.size() < 2) return cells;
  // Stops at the shorter of the two rows, so a contact with too few cells leaves its last columns
  // out of the map and they too are reported as missing.
  for (std::size_t i = 0; i < rows[0].size() && i < rows[1].size(); ++i) {
    // If two columns had the same header, the later one's cell would replace the earlier one's.
    cells[rows[0][i]] = rows[1][i];
  }
  return cells;
}

// One stored contact and what four runs of the program must make of it. The expectations are
// partial: lines and columns that a case does not list are not checked, and an empty list checks
// nothing of that output beyond the run having succeeded.
struct ShapeCase {
  // Says which rule the case is about. The suite numbers its tests by index, so this text is what
  // tells a reader which case failed.
  const char* name;
  bool cards;  // else an address entry
  // The same column number means different things in the two kinds: 1 is the name in an address
  // entry but the name's reading in a card, where the name is 3.
  Fields fields;
  // Lines are unfolded but otherwise as in the stream, so vCard escapes are part of them: a line
  // break in a note is written here as "\\n", and a semicolon as "\\;".
  std::vector<std::string> vcard3;  // lines each must hold; "!X": no line starts with X
  std::vector<std::string> vcard4;
  // Cells are given after CSV quoting is undone, with real line breaks. An empty text is a check
  // as well: the column must be there and hold nothing.
  std::map<std::string, std::string> google;  // cells
  std::map<std::string, std::string> atena;
};

// googletest finds this by the argument's type, so it has to stay in the same namespace as
// ShapeCase. Without it a failing case would be shown as a dump of its bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

// Looks for each expected line anywhere in the stream, so their order in a case does not matter
// and further lines are no failure.
void ExpectLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  for (const std::string& line : expected) {
    // The mark is a safe choice because no property name starts with "!".
    if (line.starts_with("!")) {
      // The rest is compared as a prefix, without a colon, so that a property is ruled out with or
      // without parameters: "!ORG" rejects both "ORG:..." and "ORG;SORT-AS=...". A longer prefix
      // can rule out one value, as "!CATEGORIES:名刺" does. It also holds for an empty stream,
      // unlike a line that must be found.
      EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.starts_with(line.substr(1));
      })) << line;
    } else {
      // The whole line must be equal, parameters and their order included: "TEL;TYPE=CELL:..."
      // does not match "TEL;TYPE=WORK,CELL:...". The check does not stop the test, so one run
      // shows all the lines that are missing.
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
  }
}

// Walks the expected cells, not the row, so columns the case leaves out may hold anything.
void ExpectCells(const std::map<std::string, std::string>& row,
                 const std::map<std::string, std::string>& expected) {
  for (const auto& [column, value] : expected) {
    const auto cell = row.find(column);
    // This one must stop the function, since the next line reads through `cell`. It leaves only
    // ExpectCells, so the remaining columns go unchecked while the caller carries on with its
    // other outputs.
    ASSERT_NE(cell, row.end()) << column;
    // Compared exactly, spaces and line breaks included, with the column name shown on a failure.
    EXPECT_EQ(cell->second, value) << column;
  }
}

// Adds nothing to the base: it gives the suite its name and GetParam(). The cases share no state,
// so they can run alone or in any order.
class ContactShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Builds one file from the case and runs the program on the same bytes four times, once per
// output. A difference between the outputs therefore comes from the writing of that format and not
// from the input.
TEST_P(ContactShapeTest, BecomesTheSameContactInEveryOutput) {
  const ShapeCase& c = GetParam();
  // The inner braces make a list of one card out of the case's fields.
  const std::string file = c.cards ? CardFile({c.fields}) : AddressFile(c.fields);
  // The command has to fit the kind of file just built, so both follow from the same flag.
  const std::string command = c.cards ? "cards" : "addresses";
  // Runs the command with the given options and returns its standard output. Its checks are EXPECT
  // and not ASSERT, because googletest's ASSERT needs a function that returns nothing; after a
  // failed run the output is still returned and compared.
  const auto run = [&](const std::vector<std::string>& options) {
    std::vector<std::string> args = {command};
    // The command comes first in the arguments, the options after it.
    args.insert(args.end(), options.begin(), options.end());
    const testing::ProgramResult result = testing::RunOnBytes(quarn_PATH, file, args);
    // An empty error output is part of every case: an odd postal code or telephone has to be
    // exported without a warning.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    return result.out;
  };
  // "vcard" is the 3.0 form and "vcard4" the 4.0 one. They need lists of their own as the same
  // fact is written differently: a company is "X-ABShowAs:COMPANY" in the first and "KIND:org" in
  // the second.
  ExpectLines(VcardLines(run({"-f", "vcard"})), c.vcard3);
  ExpectLines(VcardLines(run({"-f", "vcard4"})), c.vcard4);
  // The layouts are CSV, so they are read by column name and not by position, and a column added
  // to a layout breaks no case.
  ExpectCells(FirstRow(run({"--layout=google"})), c.google);
  ExpectCells(FirstRow(run({"--layout=atena"})), c.atena);
}

// Address columns: 0 reading, 1 name, 2 company, 3 department and position, 4 honorific,
// 5 and 6 telephones, 7 postal code, 8 address, 9 remarks, 10 joint names. Card columns: 0 and 1
// the readings of company and name, 2 company, 3 name, 4 telephone, 5 department, 6 job title,
// 7 postal code, 8 address, 9 on the free items.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ContactShapeTest,
    ::testing::Values(
        ShapeCase{
            "company addressed 御中, its department after a space, postal code in full width",
            false,
            {{0, "かぶしきがいしゃだいわしょうじ"},
             {1, "株式会社大和商事　総務部"},
             {4, "御中"},
             {5, "03-3123-4567"},
             {7, "〒１０５－００１１"},
             {8, "東京都港区芝公園４－２－８"}},
            {"X-ABShowAs:COMPANY", "FN:株式会社大和商事", "N:;;;;", "ORG:株式会社大和商事;総務部",
             "X-PHONETIC-ORG:かぶしきがいしゃだいわしょうじ", "SORT-STRING:だいわしょうじ",
             "!X-PHONETIC-LAST-NAME", "TEL;TYPE=WORK,VOICE:03-3123-4567",
             "ADR;TYPE=WORK:;;芝公園４－２－８;港区;東京都;105-0011;",
             "LABEL;TYPE=WORK:〒105-0011\\n東京都港区芝公園４－２－８", "NOTE:敬称: 御中",
             "CATEGORIES:住所録"},
            {"KIND:org", "N:;;;;", "ORG;SORT-AS=\"だいわしょうじ\":株式会社大和商事;総務部",
             "TEL;TYPE=work,voice:03-3123-4567",
             "ADR;TYPE=work;LABEL=\"〒105-0011^n東京都港区芝公園４－２－８\":;;芝公園４－"
             "２－８;港区;東京都;105-0011;",
             "!X-ABShowAs"},
            {{"First Name", ""},
             {"Last Name", ""},
             {"Phonetic Last Name", ""},
             {"Organization Name", "株式会社大和商事"},
             {"Organization Department", "総務部"},
             {"Phone 1 - Label", "Work"},
             {"Address 1 - Label", "Work"},
             {"Address 1 - Postal Code", "105-0011"},
             {"Address 1 - Formatted", "〒105-0011\n東京都港区芝公園４－２－８"},
             {"Labels", "住所録 ::: * myContacts"}},
            {{"姓", ""},
             {"名", ""},
             {"会社名", "株式会社大和商事"},
             {"部署", "総務部"},
             {"敬称", "御中"},
             {"郵便番号", "105-0011"},
             {"電話", "03-3123-4567"}}},
        ShapeCase{
            "御中 beside a company field: the name and position are its department",
            false,
            {{0, "そうむぶ"}, {1, "総務部"}, {2, "ＮＫ電機株式会社"}, {3, "人事課"}, {4, "御中 "}},
            {"X-ABShowAs:COMPANY", "FN:ＮＫ電機株式会社", "N:;;;;",
             "ORG:ＮＫ電機株式会社;総務部　人事課", "!TITLE", "!X-PHONETIC-ORG",
             "NOTE:よみ: そうむぶ\\n敬称: 御中 "},
            {"KIND:org", "ORG:ＮＫ電機株式会社;総務部　人事課"},
            {{"Organization Name", "ＮＫ電機株式会社"},
             {"Organization Department", "総務部　人事課"},
             {"Organization Title", ""}},
            {{"会社名", "ＮＫ電機株式会社"}, {"部署", "総務部　人事課"}, {"役職", ""}}},
        ShapeCase{
            "a name in an organisation's form, without 御中",
            false,
            {{1, "有限会社みどり書房"}, {4, "様"}, {7, "9800811"}},
            {"X-ABShowAs:COMPANY", "N:;;;;", "ORG:有限会社みどり書房",
             "ADR;TYPE=WORK:;;;;;980-0811;"},
            {"KIND:org"},
            {{"Organization Name", "有限会社みどり書房"}, {"Address 1 - Postal Code", "980-0811"}},
            {{"会社名", "有限会社みどり書房"}, {"郵便番号", "980-0811"}}},
        ShapeCase{"an entry of a company alone: the entry's reading is the company's",
                  false,
                  {{0, "とうようぶっさん"}, {2, "東洋物産株式会社"}, {4, "様"}},
                  {"X-ABShowAs:COMPANY", "FN:東洋物産株式会社", "X-PHONETIC-ORG:とうようぶっさん",
                   "!X-PHONETIC-LAST-NAME"},
                  {"KIND:org", "ORG;SORT-AS=\"とうようぶっさん\":東洋物産株式会社"},
                  {{"Organization Name", "東洋物産株式会社"}, {"Phonetic Last Name", ""}},
                  {{"会社名", "東洋物産株式会社"}, {"姓よみ", ""}, {"敬称", "様"}}},
        ShapeCase{
            "a person at a company stays a person; unlabelled mobiles are CELL",
            false,
            {{0, "やまだ　たろう"},
             {1, "山田　太郎"},
             {2, "株式会社大和商事"},
             {4, "様"},
             {5, "０９０－１２３４－５６７８"},
             {6, "080-1111-2222"},
             {7, "〒100-0005"},
             {8, "東京都千代田区丸の内一丁目"}},
            {"N:山田;太郎;;;", "ORG:株式会社大和商事", "!X-ABShowAs", "TEL;TYPE=CELL:090-1234-5678",
             "TEL;TYPE=CELL:080-1111-2222",
             "ADR;TYPE=HOME:;;丸の内一丁目;千代田区;東京都;100-0005;",
             "LABEL;TYPE=HOME:〒100-0005\\n東京都千代田区丸の内一丁目"},
            {"!KIND", "N;SORT-AS=\"やまだ,たろう\":山田;太郎;;;", "TEL;TYPE=cell:090-1234-5678",
             "ADR;TYPE=home;LABEL=\"〒100-0005^n東京都千代田区"
             "丸の内一丁目\":;;丸の内一丁目;千代田区;東京都;"
             "100-0005;"},
            {{"Last Name", "山田"},
             {"Organization Name", "株式会社大和商事"},
             {"Phone 1 - Label", "Mobile"},
             {"Phone 2 - Label", "Mobile"},
             {"Address 1 - Label", "Home"},
             {"Address 1 - Formatted", "〒100-0005\n東京都千代田区丸の内一丁目"}},
            {{"姓", "山田"},
             {"会社名", "株式会社大和商事"},
             {"携帯電話", "090-1234-5678"},
             {"電話", ""},
             {"備考", "携帯電話: 080-1111-2222"},
             {"郵便番号", "100-0005"}}},
        ShapeCase{
            "postal codes that are not seven digits stay as stored, with one 〒",
            false,
            {{1, "鈴木"}, {7, "〒1234"}, {8, "北海道"}},
            {"ADR;TYPE=HOME:;;;;北海道;〒1234;", "LABEL;TYPE=HOME:〒1234\\n北海道"},
            {},
            {{"Address 1 - Postal Code", "〒1234"}, {"Address 1 - Formatted", "〒1234\n北海道"}},
            {{"郵便番号", "〒1234"}}},
        ShapeCase{
            "joint names after 、 and a space, ・ and a line break, trimmed",
            false,
            {{1, "山田　太郎"}, {10, "花子、 木村　直子・一郎\\n次郎　"}},
            {"NOTE:連名: 花子、 木村　直子・一郎\\n次郎　"},
            {},
            {{"Notes", "連名: 花子、 木村　直子・一郎\n次郎　"}},
            {{"連名1", "花子"}, {"連名2", "木村　直子"}, {"連名3", "一郎"}, {"連名4", "次郎"}}},
        ShapeCase{"empty joint names take no column",
                  false,
                  {{1, "山田　太郎"}, {10, "、花子、、 ,次郎、"}},
                  {},
                  {},
                  {},
                  {{"連名1", "花子"}, {"連名2", "次郎"}, {"連名3", ""}}},
        ShapeCase{"a telephone without its trunk prefix is a number; 070 is a mobile",
                  false,
                  {{1, "山田　太郎"}, {5, "3123-4567"}, {6, "070-1234-5678"}},
                  {"TEL:3123-4567", "TEL;TYPE=CELL:070-1234-5678", "!NOTE"},
                  {"TEL;TYPE=cell:070-1234-5678"},
                  {{"Phone 1 - Value", "3123-4567"}, {"Phone 2 - Label", "Mobile"}},
                  {{"電話", "3123-4567"}, {"携帯電話", "070-1234-5678"}, {"備考", ""}}},
        ShapeCase{"joint names after ， , / and ;, past the columns into the remarks",
                  false,
                  {{1, "山田　太郎"}, {10, "一，二,三／四;五；六"}},
                  {},
                  {},
                  {},
                  {{"連名1", "一"}, {"連名5", "五"}, {"備考", "連名: 六"}}},
        ShapeCase{
            "a card named for a company: its form, then its department",
            true,
            {{1, "ｶﾌﾞｼｷｶﾞｲｼｬ ﾔﾏﾄｼｮｳｼﾞ "}, {3, "株式会社 大和商事 総務部"}, {4, "03-3123-4567"}},
            {"X-ABShowAs:COMPANY", "FN:株式会社 大和商事", "N:;;;;", "ORG:株式会社 大和商事;総務部",
             "X-PHONETIC-ORG:カブシキガイシャ ヤマトショウジ"},
            {"KIND:org", "X-PHONETIC-ORG:カブシキガイシャ ヤマトショウジ"},
            {{"Organization Name", "株式会社 大和商事"},
             {"Organization Department", "総務部"},
             {"Phonetic Last Name", ""},
             {"Notes", "会社名読み: カブシキガイシャ ヤマトショウジ"}},
            {{"会社名", "株式会社 大和商事"}, {"部署", "総務部"}}},
        ShapeCase{
            "a card named ㈱ with a company reading: the name's reading goes to a note",
            true,
            {{0, "ｻｸﾗ"}, {1, "ｻｸﾗｾｯｹｲ"}, {3, "㈱さくら設計"}, {5, "設計部"}},
            {"ORG:㈱さくら設計;設計部", "X-PHONETIC-ORG:サクラ", "NOTE:名前読み: サクラセッケイ"},
            {"KIND:org"},
            {{"Organization Department", "設計部"}},
            {{"会社名", "㈱さくら設計"}}},
        ShapeCase{
            "a card named as its company: the department once",
            true,
            {{2, "株式会社大和商事"}, {3, "株式会社大和商事"}, {5, "総務部"}},
            {"X-ABShowAs:COMPANY", "ORG:株式会社大和商事;総務部"},
            {"ORG:株式会社大和商事;総務部"},
            {{"Organization Name", "株式会社大和商事"}, {"Organization Department", "総務部"}},
            {{"会社名", "株式会社大和商事"}, {"部署", "総務部"}}},
        ShapeCase{"a mistyped postal code stays as typed: a dash after four digits",
                  true,
                  {{3, "鈴木"}, {7, "1000-005"}},
                  {"ADR;TYPE=WORK:;;;;;1000-005;"},
                  {},
                  {{"Address 1 - Postal Code", "1000-005"}},
                  {{"郵便番号", "1000-005"}}},
        ShapeCase{"a mistyped postal code stays as typed: eight digits",
                  true,
                  {{3, "鈴木"}, {7, "12345678"}},
                  {"ADR;TYPE=WORK:;;;;;12345678;"},
                  {},
                  {{"Address 1 - Postal Code", "12345678"}},
                  {{"郵便番号", "12345678"}}},
        ShapeCase{"a card of a company alone",
                  true,
                  {{2, "東洋物産（株）"}, {9, "会社 0120-123-456"}},
                  {"X-ABShowAs:COMPANY", "FN:東洋物産（株）", "N:;;;;", "ORG:東洋物産（株）",
                   "TEL;TYPE=WORK:0120-123-456"},
                  {"KIND:org"},
                  {{"Organization Name", "東洋物産（株）"}, {"Phone 1 - Label", "Work"}},
                  {{"会社名", "東洋物産（株）"}, {"電話", "0120-123-456"}}},
        ShapeCase{"a card's numbers: TEL-labelled is work, mobiles are WORK,CELL, also +81",
                  true,
                  {{3, "山田 太郎　"},
                   {4, "090-1234-5678"},
                   {9, "TEL 03-3123-4567"},
                   {10, "+81-80-1234-5678"},
                   {11, "自宅 045-123-4567"}},
                  {"FN:山田 太郎", "TEL;TYPE=WORK,CELL:090-1234-5678",
                   "TEL;TYPE=WORK,VOICE:03-3123-4567", "TEL;TYPE=WORK,CELL:+81-80-1234-5678",
                   "TEL;TYPE=HOME:045-123-4567", "CATEGORIES:名刺"},
                  {"FN:山田 太郎", "TEL;TYPE=work,voice:03-3123-4567",
                   "TEL;TYPE=work,cell:090-1234-5678"},
                  {{"Phone 1 - Label", "Mobile"},
                   {"Phone 2 - Label", "Work"},
                   {"Phone 3 - Label", "Mobile"},
                   {"Phone 4 - Label", "Home"},
                   {"Labels", "名刺 ::: * myContacts"}},
                  {{"携帯電話", "090-1234-5678"},
                   {"電話", "03-3123-4567"},
                   {"備考", "電話: 045-123-4567\n携帯電話: +81-80-1234-5678"}}},
        ShapeCase{
            "a label after a number is that number's, a mobile by its prefix whatever the label",
            false,
            {{1, "山田　太郎"},
             {5, "090-1234-5678（携帯）03-3123-4567（自宅）"},
             {6, "自宅 090-1111-2222 / +81 (0)80-3333-4444"}},
            {"TEL;TYPE=CELL:090-1234-5678", "TEL;TYPE=HOME:03-3123-4567",
             "TEL;TYPE=HOME,CELL:090-1111-2222", "TEL;TYPE=CELL:+81-80-3333-4444", "!NOTE"},
            {"TEL;TYPE=cell:090-1234-5678", "TEL;TYPE=home:03-3123-4567",
             "TEL;TYPE=home,cell:090-1111-2222"},
            {{"Phone 1 - Label", "Mobile"},
             {"Phone 2 - Label", "Home"},
             {"Phone 2 - Value", "03-3123-4567"},
             {"Phone 3 - Label", "Mobile"},
             {"Phone 4 - Value", "+81-80-3333-4444"}},
            {{"電話", "03-3123-4567"},
             {"携帯電話", "090-1234-5678"},
             {"備考", "携帯電話: 090-1111-2222\n携帯電話: +81-80-3333-4444"}}},
        ShapeCase{"a card's TEL mobile is WORK,CELL; 050, 0120, 020 and 内線 stay numbers of work",
                  true,
                  {{3, "佐藤　一郎"},
                   {4, "03-3123-4567 内線 123"},
                   {9, "TEL 090-1234-5678"},
                   {10, "050-1234-5678"},
                   {11, "0120-123-456"},
                   {12, "020-1234-5678"}},
                  {"TEL;TYPE=WORK,VOICE:03-3123-4567", "TEL;TYPE=WORK,CELL:090-1234-5678",
                   "TEL;TYPE=WORK,VOICE:050-1234-5678", "TEL;TYPE=WORK,VOICE:0120-123-456",
                   "TEL;TYPE=WORK,VOICE:020-1234-5678", "NOTE:電話番号: 03-3123-4567 内線 123"},
                  {"TEL;TYPE=work,cell:090-1234-5678", "TEL;TYPE=work,voice:050-1234-5678"},
                  {{"Phone 1 - Label", "Work"},
                   {"Phone 2 - Label", "Mobile"},
                   {"Phone 3 - Label", "Work"},
                   {"Phone 5 - Value", "020-1234-5678"}},
                  {{"電話", "03-3123-4567"}, {"携帯電話", "090-1234-5678"}}},
        ShapeCase{
            "a person at a company addressed 様: the person is the name, the company ORG",
            false,
            {{0, "やまだ　たろう"}, {1, "有限会社山田工務店　山田　太郎"}, {4, "様"}},
            {"!X-ABShowAs", "FN:山田　太郎", "N:山田;太郎;;;", "ORG:有限会社山田工務店",
             "X-PHONETIC-LAST-NAME:やまだ", "!X-PHONETIC-ORG",
             "NOTE:名前: 有限会社山田工務店　山田　太郎\\n敬称: 様"},
            {"!KIND", "N;SORT-AS=\"やまだ,たろう\":山田;太郎;;;", "ORG:有限会社山田工務店"},
            {{"Last Name", "山田"},
             {"First Name", "太郎"},
             {"Phonetic Last Name", "やまだ"},
             {"Organization Name", "有限会社山田工務店"},
             {"Organization Department", ""}},
            {{"姓", "山田"}, {"名", "太郎"}, {"会社名", "有限会社山田工務店"}, {"敬称", "様"}}},
        ShapeCase{"an enclosed form before a person without a space, addressed 様",
                  false,
                  {{1, "㈲山田工務店　山田太郎"}, {4, "様"}},
                  {"FN:山田太郎", "N:山田太郎;;;;", "ORG:㈲山田工務店", "!X-ABShowAs"},
                  {"!KIND", "ORG:㈲山田工務店"},
                  {{"Last Name", "山田太郎"}, {"Organization Name", "㈲山田工務店"}},
                  {{"姓", "山田太郎"}, {"会社名", "㈲山田工務店"}}},
        ShapeCase{"a card's name with its company in parentheses: the reading stays the person's",
                  true,
                  {{1, "ﾔﾏﾀﾞ ﾀﾛｳ"}, {3, "山田　太郎（㈱大和商事）"}},
                  {"!X-ABShowAs", "FN:山田　太郎", "N:山田;太郎;;;", "ORG:㈱大和商事",
                   "X-PHONETIC-LAST-NAME:ヤマダ", "X-PHONETIC-FIRST-NAME:タロウ", "!X-PHONETIC-ORG",
                   "NOTE:名前: 山田　太郎（㈱大和商事）"},
                  {"!KIND", "N;SORT-AS=\"ヤマダ,タロウ\":山田;太郎;;;", "ORG:㈱大和商事"},
                  {{"Last Name", "山田"},
                   {"Phonetic First Name", "タロウ"},
                   {"Organization Name", "㈱大和商事"}},
                  {{"姓", "山田"}, {"名よみ", "タロウ"}, {"会社名", "㈱大和商事"}}},
        ShapeCase{"the legal forms of professions and foundations, and (財), are organisations",
                  false,
                  {{1, "税理士法人みなと会計"}, {2, "（財）日本文化協会"}, {4, "様"}},
                  {"X-ABShowAs:COMPANY", "N:;;;;", "ORG:（財）日本文化協会;税理士法人みなと会計"},
                  {"KIND:org"},
                  {{"Organization Name", "（財）日本文化協会"},
                   {"Organization Department", "税理士法人みなと会計"}},
                  {{"会社名", "（財）日本文化協会"}, {"姓", ""}}},
        ShapeCase{"a legal form as the first word takes the next: 一般社団法人 日本協会",
                  true,
                  {{3, "一般社団法人 日本協会 事務局"}},
                  {"X-ABShowAs:COMPANY", "ORG:一般社団法人 日本協会;事務局"},
                  {"KIND:org"},
                  {{"Organization Name", "一般社団法人 日本協会"}},
                  {{"会社名", "一般社団法人 日本協会"}, {"部署", "事務局"}}},
        ShapeCase{"the bracketed abbreviations of the forms, in full width",
                  false,
                  {{1, "（社）日本協会"}, {4, "様"}},
                  {"X-ABShowAs:COMPANY", "ORG:（社）日本協会"},
                  {"KIND:org"},
                  {{"Organization Name", "（社）日本協会"}},
                  {{"会社名", "（社）日本協会"}}},
        ShapeCase{"各位 addresses a group: an organisation",
                  false,
                  {{1, "関係者"}, {4, "各位"}},
                  {"X-ABShowAs:COMPANY", "N:;;;;", "ORG:関係者", "NOTE:敬称: 各位"},
                  {"KIND:org"},
                  {{"Organization Name", "関係者"}, {"Last Name", ""}},
                  {{"会社名", "関係者"}, {"敬称", "各位"}}},
        ShapeCase{"御中 typed at the end of the name is the honorific",
                  false,
                  {{1, "株式会社大和商事　御中"}},
                  {"X-ABShowAs:COMPANY", "FN:株式会社大和商事", "ORG:株式会社大和商事",
                   "NOTE:名前: 株式会社大和商事　御中\\n敬称: 御中"},
                  {"KIND:org", "ORG:株式会社大和商事"},
                  {{"Organization Name", "株式会社大和商事"}, {"Organization Department", ""}},
                  {{"会社名", "株式会社大和商事"}, {"部署", ""}, {"敬称", "御中"}}},
        ShapeCase{"a surname with 株, (株) in the remarks and 御中 in the remarks stay as they are",
                  false,
                  {{1, "株本　一郎"}, {4, "様"}, {9, "(株)大和商事の担当。請求書は御中で"}},
                  {"!X-ABShowAs", "N:株本;一郎;;;", "!ORG",
                   "NOTE:(株)大和商事の担当。請求書は御中で\\n敬称: 様"},
                  {"!KIND", "N:株本;一郎;;;"},
                  {{"Last Name", "株本"}, {"Organization Name", ""}},
                  {{"姓", "株本"},
                   {"会社名", ""},
                   {"敬称", "様"},
                   {"備考", "(株)大和商事の担当。請求書は御中で"}}},
        ShapeCase{"a postal code inside the address: the code, the prefecture and the city found",
                  false,
                  {{1, "鈴木　花子"}, {8, " 〒530-0001 大阪府大阪市北区梅田三丁目"}},
                  {"ADR;TYPE=HOME:;;梅田三丁目;大阪市北区;大阪府;530-0001;",
                   "LABEL;TYPE=HOME:〒530-0001\\n大阪府大阪市北区梅田三丁目"},
                  {"ADR;TYPE=home;LABEL=\"〒530-0001^n大阪府大阪市北区梅田三丁目\":;;梅田三丁目;"
                   "大阪市北区;大阪府;530-0001;"},
                  {{"Address 1 - Postal Code", "530-0001"},
                   {"Address 1 - Region", "大阪府"},
                   {"Address 1 - Street", "梅田三丁目"}},
                  {{"郵便番号", "530-0001"},
                   {"都道府県", "大阪府"},
                   {"市区町村", "大阪市北区"},
                   {"番地", "梅田三丁目"},
                   {"建物名", ""}}},
        ShapeCase{"a postal code with a half-width prolonged mark",
                  true,
                  {{3, "鈴木"}, {7, "100ｰ0005"}, {8, "東京都千代田区丸の内"}},
                  {"ADR;TYPE=WORK:;;丸の内;千代田区;東京都;100-0005;"},
                  {},
                  {{"Address 1 - Postal Code", "100-0005"}},
                  {{"郵便番号", "100-0005"}}},
        ShapeCase{
            "8-digit and old 5-digit postal codes stay as stored, the address too",
            false,
            {{1, "鈴木"}, {7, "1234-5678"}, {8, "〒123-45 北海道"}},
            {"ADR;TYPE=HOME:;;〒123-45 北海道;;;1234-5678;"},
            {},
            {{"Address 1 - Postal Code", "1234-5678"}, {"Address 1 - Street", "〒123-45 北海道"}},
            {{"郵便番号", "1234-5678"}}},
        ShapeCase{"an old 5-digit code inside the address stays in the address",
                  false,
                  {{1, "鈴木"}, {8, "〒123-45 北海道"}},
                  {"ADR;TYPE=HOME:;;〒123-45 北海道;;;;"},
                  {},
                  {{"Address 1 - Postal Code", ""}},
                  {{"郵便番号", ""}, {"番地", "〒123-45"}}},
        ShapeCase{"the honorific of joint names goes to the honorific column",
                  false,
                  {{1, "山田　太郎"}, {10, "花子様・健様"}},
                  {"NOTE:連名: 花子様・健様\\n敬称: 様"},
                  {},
                  {{"Notes", "連名: 花子様・健様\n敬称: 様"}},
                  {{"連名1", "花子"}, {"連名2", "健"}, {"敬称", "様"}}},
        ShapeCase{"a joint name's other honorific stays with it",
                  false,
                  {{1, "山田　太郎"}, {4, "様"}, {10, "花子様、健ちゃん"}},
                  {"NOTE:連名: 花子様、健ちゃん\\n敬称: 様"},
                  {},
                  {},
                  {{"連名1", "花子"}, {"連名2", "健ちゃん"}, {"敬称", "様"}}},
        ShapeCase{"a company is sorted without its legal form, its reading kept whole",
                  true,
                  {{0, "ｶﾌﾞｼｷｶﾞｲｼｬ ﾔﾏﾄｼｮｳｼﾞ"}, {2, "株式会社大和商事"}, {3, "山田 太郎"}},
                  {"X-PHONETIC-ORG:カブシキガイシャ ヤマトショウジ", "!SORT-STRING"},
                  {"ORG;SORT-AS=\"ヤマトショウジ\":株式会社大和商事",
                   "X-PHONETIC-ORG:カブシキガイシャ ヤマトショウジ"},
                  {{"Notes", "会社名読み: カブシキガイシャ ヤマトショウジ"}},
                  {{"備考", "会社名よみ: カブシキガイシャ ヤマトショウジ"}}},
        ShapeCase{
            "a company alone sorted by its name's reading, the form after it",
            true,
            {{0, "ﾄｳﾖｳﾌﾞｯｻﾝｶﾌﾞｼｷｶﾞｲｼｬ"}, {2, "東洋物産株式会社"}},
            {"SORT-STRING:トウヨウブッサン", "X-PHONETIC-ORG:トウヨウブッサンカブシキガイシャ"},
            {"ORG;SORT-AS=\"トウヨウブッサン\":東洋物産株式会社"},
            {},
            {}},
        ShapeCase{"semicolons escaped in 4.0 only in N, ADR and ORG",
                  true,
                  {{2, "大和;商事"}, {3, "山田;太郎"}, {6, "部長;技術担当"}, {9, "メモ;その他"}},
                  {"TITLE:部長\\;技術担当", "ORG:大和\\;商事", "NOTE:その他 1: メモ\\;その他",
                   "FN:山田\\;太郎"},
                  {"TITLE:部長;技術担当", "ORG:大和\\;商事", "NOTE:その他 1: メモ;その他",
                   "FN:山田;太郎", "N:山田\\;太郎;;;;"},
                  {{"Organization Title", "部長;技術担当"}},
                  {{"役職", "部長;技術担当"}}}),
    [](const auto& info) { return std::to_string(info.index); });

// Covers the three things --category can do: replace the default category, remove it when empty,
// and be refused where the output has no place for it.
TEST(ContactCategoryTest, OptionNamesTheCategoryOrLeavesItOff) {
  // From the inside out the braces are one field, one card and the list of cards.
  const std::string file = CardFile({{{3, "山田 太郎"}}});
  for (const std::string form : {"vcard", "vcard4"}) {
    // Returns the unfolded lines for the current form with the options added, so each check below
    // is a run of its own.
    const auto lines = [&](const std::vector<std::string>& options) {
      std::vector<std::string> args = {"cards", "-f", form};
      args.insert(args.end(), options.begin(), options.end());
      return VcardLines(testing::RunOnBytes(quarn_PATH, file, args).out);
    };
    // The comma in the text comes out escaped, which keeps it one category; a bare comma would
    // separate two in a vCard. The second entry makes sure that the given name replaces the cards'
    // default 名刺 and is not added beside it.
    ExpectLines(lines({"--category=展示会, 2024"}),
                {"CATEGORIES:展示会\\, 2024", "!CATEGORIES:名刺"});
    // An empty name leaves out the whole property, not just its value.
    ExpectLines(lines({"--category="}), {"!CATEGORIES"});
  }
  // Here the option and its value are two arguments, while the runs above join them with "=", so
  // both spellings are covered. The google layout puts the category before its own "* myContacts"
  // group with " ::: " between them.
  EXPECT_EQ(FirstRow(testing::RunOnBytes(quarn_PATH, file,
                                         {"cards", "--layout=google", "--category", "展示会"})
                         .out)["Labels"],
            "展示会 ::: * myContacts");
  // With no category the separator goes as well, and the group stands alone in the cell.
  EXPECT_EQ(
      FirstRow(testing::RunOnBytes(quarn_PATH, file, {"cards", "--layout=google", "--category="})
                   .out)["Labels"],
      "* myContacts");
  // Three ways to give the option with an output that does not take it: no format or layout named,
  // the atena layout, and JSON from convert.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"cards", "--category=x"},
        std::vector<std::string>{"cards", "--layout=atena", "--category=x"},
        std::vector<std::string>{"convert", "-f", "json", "--category=x"}}) {
    const testing::ProgramResult result = testing::RunOnBytes(quarn_PATH, file, args);
    // The text is compared whole, so it must name the outputs that do take the option and end with
    // the same hint, kTryHelp, that the command line code uses.
    EXPECT_EQ(result.err,
              "quarn: --category applies to vCard and the google and outlook layouts\n" +
                  std::string(kTryHelp));
    // The option is an error and not merely ignored, which a script can see from the status.
    EXPECT_EQ(result.status, 1);
  }
}

// The UID of each card of `cards`, in order.
std::vector<std::string> Uids(const std::vector<Fields>& cards, const std::string& form) {
  // Cards without a UID line would make this list shorter than `cards`, so callers check its size
  // before they index it.
  std::vector<std::string> uids;
  // The loop runs over the list VcardLines returns, which lives until the loop ends. The program's
  // result is gone by then, but the lines are copies and do not refer to it.
  for (const std::string& line :
       VcardLines(testing::RunOnBytes(quarn_PATH, CardFile(cards), {"cards", "-f", form}).out)) {
    // Takes what follows the last colon, so a prefix in the value does not count:
    // "UID:urn:uuid:12ab" and "UID:12ab" both give "12ab".
    if (line.starts_with("UID:")) uids.push_back(line.substr(line.rfind(':') + 1));
  }
  return uids;
}

// Exports the same three cards unchanged, with one inserted, with one edited and with one
// repeated, and compares the UIDs. They must follow a card's content and not its place in the
// file, or an import after a small change would see every later contact as a new one.
TEST(ContactUidTest, AnInsertOrAnEditLeavesTheOtherUidsAlone) {
  const Fields sato = {{3, "佐藤 一郎"}, {4, "03-1111-1111"}};
  const Fields suzuki = {{3, "鈴木 花子"}};
  // The company is given after the name, so its item is also stored after it.
  const Fields tanaka = {{3, "田中 次郎"}, {2, "大和商事"}};
  for (const std::string form : {"vcard", "vcard4"}) {
    // Adds the form to any failure below, which would otherwise look the same for both.
    SCOPED_TRACE(form);
    // The UIDs every later list is compared with: 0 is sato, 1 suzuki, 2 tanaka.
    const std::vector<std::string> before = Uids({sato, suzuki, tanaka}, form);
    // Stops the test on a wrong count, as the comparisons below index the list or step past its
    // first element.
    ASSERT_EQ(before.size(), 3u);
    // The new card goes in front, the hardest place: it moves all three old cards by one, so a UID
    // made from the position would change for each of them.
    const std::vector<std::string> inserted = Uids({{{3, "新人"}}, sato, suzuki, tanaka}, form);
    ASSERT_EQ(inserted.size(), 4u);
    // Without its first element the list must equal the old one, in content and in order.
    EXPECT_EQ(std::vector<std::string>(inserted.begin() + 1, inserted.end()), before);
    Fields edited = suzuki;
    // The edit adds an item and leaves the name as it was, so a UID made from the name alone would
    // not change and the check on after[1] would fail.
    edited.push_back({9, "mail@example.jp"});
    const std::vector<std::string> after = Uids({sato, edited, tanaka}, form);
    ASSERT_EQ(after.size(), 3u);
    // The cards on both sides of the edited one are checked, since a change that spread would show
    // in the card before or after it.
    EXPECT_EQ(after[0], before[0]);
    // An edited card counts as another contact and gets a new UID.
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    // Identical cards: each its own UID, the first's that of a card alone.
    const std::vector<std::string> copies = Uids({suzuki, sato, suzuki, suzuki}, form);
    ASSERT_EQ(copies.size(), 4u);
    // The first copy stands at place 0 here and at 1 in `before`, yet has the same UID: later
    // copies do not change the first one's.
    EXPECT_EQ(copies[0], before[1]);
    // A different card between the copies is not affected by them either.
    EXPECT_EQ(copies[1], before[0]);
    // The first and second copy are compared across the card between them, so copies are told
    // apart even when they are not neighbours.
    EXPECT_NE(copies[2], copies[0]);
    EXPECT_NE(copies[3], copies[2]);
    // Being different does not carry over from pair to pair, so the third pair needs its own
    // check: without it a UID that alternated between two values would pass.
    EXPECT_NE(copies[3], copies[0]);
  }
}

}  // namespace
}  // namespace quarn::exporter
