// vCard output: folding at 75 octets without splitting a character, escaping, CRLF line ends,
// and the mapping of names and readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "fixture.h"
#include "writers.h"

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

// A card of the given columns, written in `format`.
std::string CardVcard(const std::vector<std::pair<int, std::string>>& columns, Format format) {
  Table table;
  table.type = FileType::kCards;
  table.columns = std::span(kCardColumnNames).first(15);
  Record record;
  record.offset = 62;
  record.length = 0;
  record.cells.resize(table.columns.size());
  for (const auto& [column, text] : columns) {
    record.cells[column] = Utf8Text(text);
    record.items.push_back({0, 0x10 + column, column, 0, Utf8Text(text)});
  }
  table.records.push_back(record);
  std::string written;
  OutputWriter writer(-1);
  writer.CaptureTo(&written);
  WriteOptions options;
  options.format = format;
  WriteTable(table, options, writer);
  writer.Flush();
  return written;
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

std::vector<std::string> Unfolded(const std::vector<std::string>& physical) {
  std::vector<std::string> lines;
  for (const std::string& line : physical) {
    if (!line.empty() && line[0] == ' ') {
      lines.back() += line.substr(1);
    } else {
      lines.push_back(line);
    }
  }
  return lines;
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
      "東京都千代田区丸の内一丁目２番３号　丸の内センタービルディング\\,南館\\;十二階\\\\受付\\n"
      "内線";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ADR;TYPE=WORK:;;" + escaped + ";;;100-0005;"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LABEL;TYPE=WORK:〒100-0005\\n" + escaped),
            lines.end());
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
                                              "ORG;SORT-AS=\"ガッコウ\":学校",
                                              "X-PHONETIC-ORG:ガッコウ",
                                              "END:VCARD"};
  EXPECT_EQ(four, expected4);
}

TEST(VcardTest, EmptyItemsGiveNoProperty) {
  const std::vector<std::string> lines = Unfolded(
      PhysicalLines(CardVcard({{2, "社"}, {4, ""}, {9, ""}, {10, "予備"}}, Format::kVcard3)));
  const std::vector<std::string> expected = {"BEGIN:VCARD", "VERSION:3.0", "FN:社",
                                             "N:;;;;",      "ORG:社",      "NOTE:その他 2: 予備",
                                             "END:VCARD"};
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
  testing::ExpectResult(testing::RunOnBytes(quarn_PATH, file, {"cards", "-f", "vcard"}),
                        {std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:社\r\nN:;;;;\r\nORG:社\r\n"
                                     "X-PHONETIC-ORG:") +
                             GetParam().fullWidth + "\r\nEND:VCARD\r\n",
                         "", 0});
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

}  // namespace
}  // namespace quarn::exporter
