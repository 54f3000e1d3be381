// vCard output: folding at 75 octets without splitting a character, escaping, CRLF line ends,
// and the mapping of names and readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture.h"
#include "writers/record_writer.h"

namespace quarn::exporter {
namespace {

Text Utf8Text(const std::string& utf8) {
  Text text;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    text.push_back({cp, 0});
    i += length;
  }
  return text;
}

using Columns = std::vector<std::pair<int, std::string>>;

// Records of the given columns, one after another, written in `format`.
std::string Vcards(FileType type, const std::vector<Columns>& records, Format format,
                   bool fold = true) {
  Table table;
  table.type = type;
  table.columns = type == FileType::kCards ? std::span(kCardColumnNames).first(15)
                                           : std::span(kAddressColumnNames);
  for (const Columns& columns : records) {
    Record record;
    record.offset = 62;
    record.length = 0;
    record.cells.resize(table.columns.size());
    for (const auto& [column, text] : columns) {
      record.cells[column] = Utf8Text(text);
      record.items.push_back({0, 0x10 + column, column, 0, Utf8Text(text)});
    }
    table.records.push_back(record);
  }
  std::string written;
  OutputWriter writer(-1);
  writer.CaptureTo(&written);
  WriteOptions options;
  options.format = format;
  options.fold = fold;
  WriteTable(table, options, writer);
  writer.Flush();
  return written;
}

// A record of the given columns, written in `format`.
std::string Vcard(FileType type, const Columns& columns, Format format, bool fold = true) {
  return Vcards(type, {columns}, format, fold);
}

std::string CardVcard(const std::vector<std::pair<int, std::string>>& columns, Format format) {
  return Vcard(FileType::kCards, columns, format);
}

std::vector<std::string> PhysicalLines(const std::string& vcard) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = vcard.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(vcard.substr(start, end - start));
  }
  EXPECT_EQ(start, vcard.size()) << "the last line ends in CRLF";
  return lines;
}

// The content lines, unfolded, without PRODID and UID (tested on their own).
std::vector<std::string> Unfolded(const std::vector<std::string>& physical) {
  std::vector<std::string> lines;
  for (const std::string& line : physical) {
    if (!line.empty() && line[0] == ' ') {
      lines.back() += line.substr(1);
    } else {
      lines.push_back(line);
    }
  }
  std::erase_if(lines, [](const std::string& line) {
    return line.starts_with("PRODID:") || line.starts_with("UID:");
  });
  return lines;
}

std::vector<std::string> CardLines(const std::vector<std::pair<int, std::string>>& columns,
                                   Format format = Format::kVcard3) {
  return Unfolded(PhysicalLines(CardVcard(columns, format)));
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool IsWholeUtf8(const std::string& bytes) {
  int pending = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) {
      if (pending-- == 0) return false;
    } else {
      if (pending != 0) return false;
      pending = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    }
  }
  return pending == 0;
}

const std::string kLongAddress =
    "東京都千代田区丸の内一丁目２番３号　丸の内センタービルディング,南館;十二階\\受付\n内線";

TEST(VcardTest, FoldsAt75OctetsWithoutSplittingACharacter) {
  for (const Format format : {Format::kVcard3, Format::kVcard4}) {
    const std::string vcard = CardVcard({{3, "山田 太郎"}, {8, kLongAddress}}, format);
    EXPECT_EQ(vcard.find('\n'), vcard.find("\r\n") + 1) << "no bare line feed";
    const std::vector<std::string> physical = PhysicalLines(vcard);
    int continuations = 0;
    for (const std::string& line : physical) {
      EXPECT_LE(line.size(), 75u) << line;
      EXPECT_TRUE(IsWholeUtf8(line)) << line;
      if (line[0] == ' ') ++continuations;
    }
    EXPECT_GE(continuations, 2);
    const std::vector<std::string> lines = Unfolded(physical);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "BEGIN:VCARD");
    EXPECT_EQ(lines[1], format == Format::kVcard3 ? "VERSION:3.0" : "VERSION:4.0");
    EXPECT_EQ(lines.back(), "END:VCARD");
  }
}

TEST(VcardTest, EscapesTextValues) {
  const std::vector<std::string> lines = Unfolded(PhysicalLines(
      CardVcard({{3, "山田 太郎"}, {7, "100-0005"}, {8, kLongAddress}}, Format::kVcard3)));
  const std::string escaped =
      "丸の内一丁目２番３号　丸の内センタービルディング\\,南館\\;十二階\\\\受付\\n内線";
  EXPECT_TRUE(Has(lines, "ADR;TYPE=WORK:;;" + escaped + ";千代田区;東京都;100-0005;"));
  EXPECT_TRUE(Has(lines, "LABEL;TYPE=WORK:〒100-0005\\n東京都千代田区" + escaped));
  const std::vector<std::string> four =
      Unfolded(PhysicalLines(CardVcard({{7, "1\"0^0"}, {8, "a\nb"}}, Format::kVcard4)));
  EXPECT_NE(std::find(four.begin(), four.end(),
                      "ADR;TYPE=work;LABEL=\"〒1^'0^^0^na^nb\":;;a\\nb;;;1\"0^0;"),
            four.end());
}

TEST(VcardTest, SplitsNamesAndWritesReadingsInFullWidthKatakana) {
  const std::vector<std::string> three = Unfolded(PhysicalLines(CardVcard(
      {{0, "ｶﾞｯｺｳ ﾎｳｼﾞﾝ"}, {1, "ｳﾞｧｲ ﾊﾟﾝﾞ"}, {2, "学校法人"}, {3, "上野　葉"}, {5, "音楽部"}},
      Format::kVcard3)));
  const std::vector<std::string> expected3 = {"BEGIN:VCARD",
                                              "VERSION:3.0",
                                              "FN:上野　葉",
                                              "N:上野;葉;;;",
                                              "X-PHONETIC-LAST-NAME:ヴァイ",
                                              "X-PHONETIC-FIRST-NAME:パン゛",
                                              "SORT-STRING:ヴァイ パン゛",
                                              "ORG:学校法人;音楽部",
                                              "X-PHONETIC-ORG:ガッコウ ホウジン",
                                              "END:VCARD"};
  EXPECT_EQ(three, expected3);
  const std::vector<std::string> four = Unfolded(PhysicalLines(
      CardVcard({{0, "ｶﾞｯｺｳ"}, {1, "ｳｴﾉ ﾖｳ"}, {2, "学校"}, {3, "上野 葉"}}, Format::kVcard4)));
  const std::vector<std::string> expected4 = {"BEGIN:VCARD",
                                              "VERSION:4.0",
                                              "FN:上野 葉",
                                              "N;SORT-AS=\"ウエノ,ヨウ\":上野;葉;;;",
                                              "X-PHONETIC-LAST-NAME:ウエノ",
                                              "X-PHONETIC-FIRST-NAME:ヨウ",
                                              "ORG;SORT-AS=\"ガッコウ\":学校",
                                              "X-PHONETIC-ORG:ガッコウ",
                                              "END:VCARD"};
  EXPECT_EQ(four, expected4);
}

TEST(VcardTest, EmptyItemsGiveNoProperty) {
  const std::vector<std::string> lines = Unfolded(
      PhysicalLines(CardVcard({{2, "社"}, {4, ""}, {9, ""}, {10, "予備"}}, Format::kVcard3)));
  const std::vector<std::string> expected = {
      "BEGIN:VCARD", "VERSION:3.0", "X-ABShowAs:COMPANY",  "FN:社",
      "N:;;;;",      "ORG:社",      "NOTE:その他 2: 予備", "END:VCARD"};
  EXPECT_EQ(lines, expected);
}

// A half-width sound mark joins the kana before it only where a voiced or semi-voiced kana
// exists: the first and last kana of each range, and their neighbours outside it.
struct ReadingCase {
  const char* halfWidth;
  const char* fullWidth;
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
  *os << c.halfWidth;
}

class ReadingKanaTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingKanaTest, SoundMarksJoinOnlyTheKanaThatTakeThem) {
  const std::string file =
      fixture::BuildFixture(std::string("zeros 62 record { item 0x10 \"") + GetParam().halfWidth +
                            "\" item 0x12 \"社\" } u16 0");
  const testing::ProgramResult result =
      testing::RunOnBytes(quarn_PATH, file, {"cards", "-f", "vcard"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  const std::string reading = GetParam().fullWidth;
  const std::vector<std::string> expected = {"BEGIN:VCARD",
                                             "VERSION:3.0",
                                             "X-ABShowAs:COMPANY",
                                             "FN:社",
                                             "N:;;;;",
                                             "SORT-STRING:" + reading,
                                             "ORG:社",
                                             "X-PHONETIC-ORG:" + reading,
                                             "CATEGORIES:名刺",
                                             "END:VCARD"};
  EXPECT_EQ(Unfolded(PhysicalLines(result.out)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingKanaTest,
    ::testing::Values(ReadingCase{"ﾎﾟｰﾙ", "ポール"}, ReadingCase{"ｯﾞｱ", "ッ゛ア"},
                      ReadingCase{"ｵﾞｶﾞ", "オ゛ガ"}, ReadingCase{"ﾁﾞﾂﾞ", "ヂヅ"},
                      ReadingCase{"ﾄﾞﾅﾞ", "ドナ゛"}, ReadingCase{"ﾉﾞﾊﾞ", "ノ゛バ"},
                      ReadingCase{"ﾎﾞﾏﾞ", "ボマ゛"}, ReadingCase{"ﾄﾟﾉﾟﾊﾟ", "ト゜ノ゜パ"},
                      ReadingCase{"ﾏﾟ", "マ゜"}, ReadingCase{"ｳﾞｶﾞﾞ", "ヴガ゛"},
                      ReadingCase{"ﾞAﾟ", "゛A゜"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(VcardTest, FreeItemsBecomeTelephonesEmailsAndUrlsAndTheRestStaysANote) {
  const std::vector<std::pair<int, std::string>> card = {{3, "佐藤 一郎"},
                                                         {4, "０３－３１２３－４５６７"},
                                                         {9, "携帯 ０９０－１２３４－５６７８"},
                                                         {10, "ｓａｔｏ＠ｅｘａｍｐｌｅ．ｊｐ"},
                                                         {11, "ＦＡＸ 03-3123-4568（代表）"},
                                                         {12, "http://www.example.jp/"},
                                                         {13, "平成８年　展示会にて"}};
  const std::vector<std::string> three = CardLines(card);
  const std::vector<std::string> expected3 = {
      "TEL;TYPE=WORK,VOICE:03-3123-4567",
      "TEL;TYPE=WORK,CELL:090-1234-5678",
      "TEL;TYPE=WORK,FAX:03-3123-4568",
      "EMAIL;TYPE=INTERNET,WORK:sato@example.jp",
      "URL:http://www.example.jp/",
      "NOTE:その他 3: ＦＡＸ 03-3123-4568（代表）\\nその他 5: 平成８年　展示会にて"};
  EXPECT_EQ(std::vector<std::string>(three.end() - 7, three.end() - 1), expected3);
  const std::vector<std::string> four = CardLines(card, Format::kVcard4);
  EXPECT_TRUE(Has(four, "TEL;TYPE=work,voice:03-3123-4567"));
  EXPECT_TRUE(Has(four, "TEL;TYPE=work,cell:090-1234-5678"));
  EXPECT_TRUE(Has(four, "EMAIL;TYPE=work:sato@example.jp"));
}

TEST(VcardTest, TelephoneTextThatIsNoNumberStaysInTheNote) {
  const std::vector<std::string> lines = CardLines({{3, "某"}, {4, "03-3123-4567 内線 12"}});
  EXPECT_TRUE(Has(lines, "TEL;TYPE=WORK,VOICE:03-3123-4567"));
  EXPECT_TRUE(Has(lines, "NOTE:電話番号: 03-3123-4567 内線 12"));
  const std::vector<std::string> none = CardLines({{3, "某"}, {4, "不明"}});
  EXPECT_FALSE(std::any_of(none.begin(), none.end(),
                           [](const std::string& line) { return line.starts_with("TEL"); }));
  EXPECT_TRUE(Has(none, "NOTE:電話番号: 不明"));
}

// A number without an area code is one in the telephone column alone; each free column's text
// in the note under its own label.
TEST(VcardTest, FreeColumnsTakeNoLocalNumberAndNameTheirLabels) {
  EXPECT_TRUE(Has(CardLines({{3, "某"}, {4, "3123-4567"}}), "TEL;TYPE=WORK,VOICE:3123-4567"));
  for (int column = 9; column <= 14; ++column) {
    const std::vector<std::string> lines = CardLines({{3, "某"}, {column, "3123-4567"}});
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("TEL"); }));
    EXPECT_TRUE(Has(lines, "NOTE:その他 " + std::to_string(column - 8) + ": 3123-4567")) << column;
  }
}

// A card takes nothing of the one before: the cards of one export are each what they are alone,
// whatever fields the card before filled.
TEST(VcardTest, EachCardOfAnExportAsItIsAlone) {
  const Columns fullCard = {{0, "ﾀﾞｲﾜ"},
                            {1, "ﾔﾏﾀﾞ ﾀﾛｳ"},
                            {2, "大和商事"},
                            {3, "山田　太郎（㈱大和商事）"},
                            {4, "03-3123-4567"},
                            {5, "営業部"},
                            {6, "部長"},
                            {7, "1000005"},
                            {8, "東京都千代田区丸の内1-1"},
                            {9, "taro@example.jp"},
                            {10, "http://www.example.jp/"},
                            {11, "展示会にて"}};
  const Columns organisation = {{3, "株式会社大和商事 御中"}, {4, "携帯 090-1234-5678"}};
  const Columns nameAlone = {{3, "佐藤 一郎"}};
  const Columns fullEntry = {
      {0, "ﾔﾏﾀﾞ"},       {1, "大和商事 御中"},     {2, "大和商事"},      {3, "営業部"},
      {4, "様"},         {5, "03-3123-4567"},      {6, "090-1234-5678"}, {7, "1000005"},
      {8, "東京都港区"}, {9, "hanako@example.jp"}, {10, "花子・健"}};
  const Columns entryAlone = {{1, "鈴木 花子"}, {9, "suzuki@example.jp"}};
  for (const Format format : {Format::kVcard3, Format::kVcard4}) {
    for (const auto& [first, second] :
         {std::pair(fullCard, nameAlone), std::pair(organisation, nameAlone),
          std::pair(fullCard, organisation)}) {
      EXPECT_EQ(Vcards(FileType::kCards, {first, second}, format),
                CardVcard(first, format) + CardVcard(second, format));
    }
    EXPECT_EQ(Vcards(FileType::kAddresses, {fullEntry, entryAlone}, format),
              Vcard(FileType::kAddresses, fullEntry, format) +
                  Vcard(FileType::kAddresses, entryAlone, format));
  }
}

TEST(VcardTest, DisplayNameFallsBackUntilTheRecordHasNothing) {
  const std::pair<std::vector<std::pair<int, std::string>>, std::string> cases[] = {
      {{{2, "大和商事"}, {3, "山田 太郎"}}, "FN:山田 太郎"},
      {{{2, "大和商事"}}, "FN:大和商事"},
      {{{1, "ﾔﾏﾀﾞ"}}, "FN:ヤマダ"},
      {{{0, "ﾔﾏﾄ"}}, "FN:ヤマト"},
      {{{9, "yamada@example.jp"}, {4, "03-3123-4567"}}, "FN:yamada@example.jp"},
      {{{4, "０３－３１２３－４５６７"}}, "FN:03-3123-4567"},
      {{{8, "東京都港区"}}, "FN:東京都港区"},
      {{{13, "メモ"}}, "FN:その他 5: メモ"},
      {{{3, "　"}, {2, "大和商事"}}, "FN:大和商事"},
      {{{3, " "}, {8, "東京都港区"}}, "FN:東京都港区"},
      {{{3, "\n"}, {2, "大和商事"}}, "FN:大和商事"},
      {{{3, "\n"}}, "FN: "},
      {{{3, "　\n"}}, "FN:　 "},
  };
  for (const auto& [card, fn] : cases) {
    const std::vector<std::string> lines = CardLines(card);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("FN:"); }),
              1);
    EXPECT_TRUE(Has(lines, fn)) << fn;
  }
  EXPECT_EQ(CardVcard({{3, ""}, {9, ""}}, Format::kVcard3), "") << "a record with no text";
  EXPECT_TRUE(Has(CardLines({{3, "\n"}}), "N:;;;;")) << "a line break is no family name";
}

TEST(VcardTest, RecordsWithoutTextAreCountedForTheWarning) {
  Table table;
  table.type = FileType::kAddresses;
  table.columns = kAddressColumnNames;
  for (std::uint32_t offset : {100u, 200u, 300u}) {
    Record record;
    record.offset = offset;
    record.length = 0;
    record.cells.resize(table.columns.size());
    if (offset == 200) record.cells[1] = Utf8Text("名");
    table.records.push_back(record);
  }
  std::string written;
  OutputWriter writer(-1);
  writer.CaptureTo(&written);
  WriteOptions options;
  options.format = Format::kVcard4;
  RecordWriter records(table.type, table.columns, options, writer);
  records.Begin();
  for (const Record& record : table.records) records.Write(record);
  records.End();
  writer.Flush();
  EXPECT_EQ(records.Empty().count, 2u);
  EXPECT_EQ(records.Empty().offsets, (std::vector<std::uint32_t>{100, 300}));
  EXPECT_EQ(written.find("BEGIN:VCARD"), written.rfind("BEGIN:VCARD"));
}

TEST(VcardTest, NameWithoutASpaceIsTheFamilyNameWithTheWholeReading) {
  const std::vector<std::string> three = CardLines({{1, "ﾔﾏﾀﾞ ﾀﾛｳ"}, {3, "山田太郎"}});
  const std::vector<std::string> expected3 = {"BEGIN:VCARD",
                                              "VERSION:3.0",
                                              "FN:山田太郎",
                                              "N:山田太郎;;;;",
                                              "X-PHONETIC-LAST-NAME:ヤマダ タロウ",
                                              "SORT-STRING:ヤマダ タロウ",
                                              "END:VCARD"};
  EXPECT_EQ(three, expected3);
  const std::vector<std::string> four =
      CardLines({{1, "ﾔﾏﾀﾞ ﾀﾛｳ"}, {3, "山田太郎"}}, Format::kVcard4);
  EXPECT_TRUE(Has(four, "N;SORT-AS=\"ヤマダ タロウ\":山田太郎;;;;"));
  EXPECT_EQ(std::count_if(four.begin(), four.end(),
                          [](const std::string& line) { return line.starts_with("N"); }),
            1)
      << "one N: Radicale refuses a card with a second";
}

// Spaces before or after a name, as a name typed with an indent has them, are no cut: the
// name and its reading split at the first space between their words.
TEST(VcardTest, SpacesAroundANameAreNoPartOfItsSplit) {
  struct Case {
    std::string name, reading, fn, n, phoneticLast, phoneticFirst;
  };
  for (const Case& c : std::vector<Case>{
           {"　山田　太郎", "ﾔﾏﾀﾞ ﾀﾛｳ", "山田　太郎", "N:山田;太郎;;;", "ヤマダ", "タロウ"},
           {"山田　太郎　", " ﾔﾏﾀﾞ ﾀﾛｳ ", "山田　太郎", "N:山田;太郎;;;", "ヤマダ", "タロウ"},
           {"　 山田太郎", "ﾔﾏﾀﾞ ﾀﾛｳ", "山田太郎", "N:山田太郎;;;;", "ヤマダ タロウ", ""}}) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = CardLines({{1, c.reading}, {3, c.name}});
    EXPECT_TRUE(Has(lines, "FN:" + c.fn));
    EXPECT_TRUE(Has(lines, c.n));
    EXPECT_TRUE(Has(lines, "X-PHONETIC-LAST-NAME:" + c.phoneticLast));
    EXPECT_EQ(Has(lines, "X-PHONETIC-FIRST-NAME:" + c.phoneticFirst), !c.phoneticFirst.empty());
  }
}

TEST(VcardTest, CompanyReadingIsKeptWithoutACompany) {
  const std::vector<std::string> lines = CardLines({{0, "ﾔﾏﾄｼｮｳｼﾞ"}, {3, "山田 太郎"}});
  EXPECT_TRUE(Has(lines, "X-PHONETIC-ORG:ヤマトショウジ"));
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("ORG"); }));
  EXPECT_TRUE(Has(CardLines({{0, "ﾔﾏﾄｼｮｳｼﾞ"}}), "SORT-STRING:ヤマトショウジ"))
      << "the reading of what FN shows";
}

TEST(VcardTest, HonorificStaysOutOfTheNameInANote) {
  const std::vector<std::string> lines = Unfolded(PhysicalLines(Vcard(
      FileType::kAddresses,
      {{0, "やまだ　たろう"}, {1, "山田　太郎"}, {4, "様"}, {10, "山田　花子"}}, Format::kVcard3)));
  EXPECT_TRUE(Has(lines, "N:山田;太郎;;;"));
  EXPECT_TRUE(Has(lines, "NOTE:連名: 山田　花子\\n敬称: 様"));
  EXPECT_TRUE(Has(lines, "SORT-STRING:やまだ　たろう"));
  const std::vector<std::string> four = Unfolded(PhysicalLines(
      Vcard(FileType::kAddresses, {{0, "やまだ　たろう"}, {1, "山田　太郎"}}, Format::kVcard4)));
  EXPECT_TRUE(Has(four, "N;SORT-AS=\"やまだ,たろう\":山田;太郎;;;"));
}

TEST(VcardTest, FoldsNeverRightBeforeASpaceAndNotAtAllWhenAsked) {
  // "FN:" and 24 kanji are 75 octets; the next character is a space of either width.
  const std::string kanji = [] {
    std::string out;
    for (int i = 0; i < 24; ++i) out += "漢";
    return out;
  }();
  for (const std::string space : {"　", " "}) {
    const std::string name = kanji + space + "太郎";
    const std::vector<std::string> physical =
        PhysicalLines(CardVcard({{3, name}}, Format::kVcard3));
    for (const std::string& line : physical) {
      EXPECT_LE(line.size(), 75u);
      EXPECT_FALSE(line.starts_with("  ") || line.starts_with(" 　")) << line;
    }
    EXPECT_TRUE(Has(Unfolded(physical), "FN:" + name));
    const std::vector<std::string> unfoldedLines =
        PhysicalLines(Vcard(FileType::kCards, {{3, name}}, Format::kVcard3, false));
    EXPECT_TRUE(Has(unfoldedLines, "FN:" + name)) << "one physical line with --fold=none";
    EXPECT_TRUE(std::none_of(unfoldedLines.begin(), unfoldedLines.end(),
                             [](const std::string& line) { return line.starts_with(" "); }));
  }
  // A line of exactly 75 octets is not folded: no empty continuation after it.
  const std::vector<std::string> exact = PhysicalLines(CardVcard({{3, kanji}}, Format::kVcard3));
  EXPECT_TRUE(Has(exact, "FN:" + kanji));
  EXPECT_FALSE(Has(exact, " "));
  // Nothing but spaces: the line is still folded within 75 octets.
  const std::vector<std::string> spaces =
      PhysicalLines(CardVcard({{3, std::string(200, ' ')}}, Format::kVcard3));
  for (const std::string& line : spaces) EXPECT_LE(line.size(), 75u);
}

}  // namespace
}  // namespace quarn::exporter
