// TAVIK end to end: the built program on fixture files, in both layouts, stdout, stderr and
// status compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"
#include "fixture.h"

namespace quarn {
namespace {

using fixture::BuildFixture;
using fixture::Sjis;
using testing::ExpectResult;
using testing::RunOnBytes;
using testing::RunProgram;
using testing::TempFile;

const std::string kUsage = Sjis(
    "TAVIK.EXE: QDMファイル（ZT名刺フォーマット）の内容を表示\n"
    "使い方: TAVIK [[-v] <input filename>]\n");

// `count` empty fields with their commas.
std::string Empty(int count) {
  std::string fields;
  for (int i = 0; i < count; ++i) fields += "\"\",";
  return fields;
}
// The empty fields that close a line from column `from` to column 14.
std::string Close(int from) {
  return Empty(14 - from) + "\"\"\n";
}

struct CardCase {
  const char* name;
  std::string description;  // after the 62-byte file header
  std::string csv;          // UTF-8
  std::string labelled;     // UTF-8
};

void PrintTo(const CardCase& c, std::ostream* os) {
  *os << c.name;
}

class CardDumpTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(CardDumpTest, WritesCsvLines) {
  const std::string file = BuildFixture("zeros 62 " + GetParam().description);
  ExpectResult(RunOnBytes(TAVIK_PATH, file), {Sjis(GetParam().csv), "", 0});
}

TEST_P(CardDumpTest, WritesLabelledLines) {
  const std::string file = BuildFixture("zeros 62 " + GetParam().description);
  ExpectResult(RunOnBytes(TAVIK_PATH, file, {"-v"}), {Sjis(GetParam().labelled), "", 0});
}

INSTANTIATE_TEST_SUITE_P(
    Files, CardDumpTest,
    ::testing::Values(
        CardCase{"EndMarkFirst", "u16 0", "", ""},
        CardCase{"RecordOfLength2", "u16 2 u16 0", Close(0), "\n"},
        CardCase{"RecordOfLength1EndsRightAfterItsLengthBytes",
                 "u16 1 record { item 0x13 \"甲\" } u16 0",
                 Close(0) + Empty(3) + "\"甲\"," + Close(4), "\n名前      ,\"甲\"\n\n"},
        CardCase{"NameAlone", "record { item 0x13 \"山田\" } u16 0",
                 Empty(3) + "\"山田\"," + Close(4), "名前      ,\"山田\"\n\n"},
        CardCase{"EveryTypeInOrder",
                 "record { item 0x10 \"ｶ\" item 0x11 \"ﾀ\" item 0x12 \"社\" item 0x13 \"名\" "
                 "item 0x14 \"1\" item 0x15 \"部\" item 0x16 \"長\" item 0x17 \"〒\" "
                 "item 0x18 \"住\" item 0x19 \"一\" item 0x1A \"二\" item 0x1B \"三\" "
                 "item 0x1C \"四\" item 0x1D \"五\" item 0x1E \"六\" } u16 0",
                 "\"ｶ\",\"ﾀ\",\"社\",\"名\",\"1\",\"部\",\"長\",\"〒\",\"住\",\"一\",\"二\",\"三\","
                 "\"四\",\"五\",\"六\",\n",
                 "会社名読み,\"ｶ\"\n名前読み  ,\"ﾀ\"\n会社名    ,\"社\"\n名前      ,\"名\"\n"
                 "電話番号  ,\"1\"\n所属      ,\"部\"\n役職      ,\"長\"\n郵便番号  ,\"〒\"\n"
                 "住所      ,\"住\"\nその他 1  ,\"一\"\nその他 2  ,\"二\"\nその他 3  ,\"三\"\n"
                 "その他 4  ,\"四\"\nその他 5  ,\"五\"\nその他 6  ,\"六\"\n\n"},
        CardCase{"LastItemOfType1EEndsWithAComma", "record { item 0x1E \"末\" } u16 0",
                 Empty(14) + "\"末\",\n", "その他 6  ,\"末\"\n\n"},
        CardCase{"LastItemOfType1DThenOneClosingField", "record { item 0x1D \"五\" } u16 0",
                 Empty(13) + "\"五\",\"\"\n", "その他 5  ,\"五\"\n\n"},
        CardCase{"FallingTypesFollowDirectly", "record { item 0x15 \"部\" item 0x12 \"社\" } u16 0",
                 Empty(5) + "\"部\",\"社\"," + Close(3),
                 "所属      ,\"部\"\n会社名    ,\"社\"\n\n"},
        CardCase{"RepeatedTypeSideBySide", "record { item 0x14 \"1\" item 0x14 \"2\" } u16 0",
                 Empty(4) + "\"1\",\"2\"," + Close(5), "電話番号  ,\"1\"\n電話番号  ,\"2\"\n\n"},
        CardCase{"Type1FIsASixteenthColumn", "record { item 0x1F \"外\" } u16 0",
                 Empty(15) + "\"外\",\n", "[項目種1f],\"外\"\n\n"},
        CardCase{"TypeOutsideTheTableTakesItsLowBits",
                 "record { item 0x05 \"五\" item 0xA2 \"二\" } u16 0",
                 Empty(5) + "\"五\",\"二\"," + Close(3),
                 "[項目種05],\"五\"\n[項目種a2],\"二\"\n\n"},
        CardCase{"ReadingsAreByteTextOtherTypesDeviceText",
                 "record { item 0x10 { bytes \"ｱA\\x7f\\xe0\" } item 0x05 { raw 01 02 } } u16 0",
                 "\"ｱA\\x7f\\xe0\"," + Empty(4) + "\"\\x01\\x02\"," + Close(6),
                 "会社名読み,\"ｱA\\x7f\\xe0\"\n[項目種05],\"\\x01\\x02\"\n\n"},
        CardCase{"OddPayloadEscapesItsLastByte",
                 "record { item 0x13 { text \"あ\" raw 41 } } u16 0",
                 Empty(3) + "\"あ\\x41\"," + Close(4), "名前      ,\"あ\\x41\"\n\n"},
        CardCase{"TotalLength4IsAnEmptyField", "record { item 0x13 { } item 0x14 \"1\" } u16 0",
                 Empty(3) + "\"\",\"1\"," + Close(5), "名前      ,\"\"\n電話番号  ,\"1\"\n\n"},
        CardCase{"TotalLengthBelow4ReadsOnlyTheHeader",
                 "record { item 0x13 len=0 { } item 0x14 len=3 { } item 0x15 \"部\" } u16 0",
                 Empty(3) + "\"\",\"\",\"部\"," + Close(6),
                 "名前      ,\"\"\n電話番号  ,\"\"\n所属      ,\"部\"\n\n"},
        CardCase{"ItemReachingPastTheRecordEndIsReadWhole",
                 "u16 6 item 0x13 \"山田\" record { item 0x14 \"1\" } u16 0",
                 Empty(3) + "\"山田\"," + Close(4) + Empty(4) + "\"1\"," + Close(5),
                 "名前      ,\"山田\"\n\n電話番号  ,\"1\"\n\n"},
        CardCase{"TextIsNotEscaped", "record { item 0x13 \"a,\\\"b\" } u16 0",
                 Empty(3) + "\"a,\"b\"," + Close(4), "名前      ,\"a,\"b\"\n\n"},
        CardCase{"HalfWidthRequestCarriesToTheNextCard",
                 "record { item 0x18 \"\\c0DA1\" } record { item 0x13 \"あ\" } u16 0",
                 Empty(8) + "\"\\n\"," + Close(9) + Empty(3) + "\"ｱ\"," + Close(4),
                 "住所      ,\"\\n\"\n\n名前      ,\"ｱ\"\n\n"},
        CardCase{"BytesAfterTheEndMarkAreNotRead", "u16 0 record { item 0x13 \"甲\" }", "", ""}),
    [](const auto& info) { return info.param.name; });

// Files cut short: the walk stops at the end of the data, completing the card in progress.
INSTANTIATE_TEST_SUITE_P(
    CutShort, CardDumpTest,
    ::testing::Values(CardCase{"NoEndMark", "record { item 0x13 \"甲\" }",
                               Empty(3) + "\"甲\"," + Close(4), "名前      ,\"甲\"\n\n"},
                      CardCase{"InsideALengthWord", "record { item 0x13 \"甲\" } raw 05",
                               Empty(3) + "\"甲\"," + Close(4), "名前      ,\"甲\"\n\n"},
                      CardCase{"BeforeTheNextItem", "u16 20 item 0x13 \"甲\"",
                               Empty(3) + "\"甲\"," + Close(4), "名前      ,\"甲\"\n\n"},
                      CardCase{"InsideAnItemHeader", "u16 20 item 0x13 \"甲\" raw 06 00 14",
                               Empty(3) + "\"甲\"," + Close(4), "名前      ,\"甲\"\n\n"},
                      CardCase{"InsideAHeaderStatingAShortTotal",
                               "u16 20 item 0x13 \"甲\" raw 02 00", Empty(3) + "\"甲\"," + Close(4),
                               "名前      ,\"甲\"\n\n"},
                      CardCase{"InsideAPayload", "u16 20 item 0x12 \"社\" raw 08 00 13 00 24 22",
                               Empty(2) + "\"社\"," + Close(3), "会社名    ,\"社\"\n\n"},
                      CardCase{"InsideTheFirstItem", "u16 20 raw 08 00", Close(0), "\n"}),
    [](const auto& info) { return info.param.name; });

// Items across the ends of the 1024-byte blocks the file is held in, long ones among them: each
// as where the item lies whole in one block.
TEST(CardDumpTest, ItemsAcrossBlockEndsPrintAsAnyOther) {
  const std::string address = "東京都千代田区丸の内１丁目２３－４\\n第５ビル７階";
  const std::string printed = "東京都千代田区丸の内１丁目２３－４\\n第５ビル７階";
  std::string description = "zeros 62 ";
  std::string csv;
  std::string labelled;
  for (int i = 0; i < 60; ++i) {
    const std::string digits = std::to_string(i);
    description += "record { item 0x11 \"ﾔﾏﾀﾞ " + digits + "\" item 0x13 \"山田\\c1F01太郎\" " +
                   "item 0x18 \"" + address + digits + "\" } ";
    csv += Empty(1) + "\"ﾔﾏﾀﾞ " + digits + "\"," + Empty(1) + "\"山田 太郎\"," + Empty(4) + "\"" +
           printed + digits + "\"," + Close(9);
    labelled += "名前読み  ,\"ﾔﾏﾀﾞ " + digits + "\"\n名前      ,\"山田 太郎\"\n住所      ,\"" +
                printed + digits + "\"\n\n";
  }
  const std::string file = BuildFixture(description + "u16 0");
  ExpectResult(RunOnBytes(TAVIK_PATH, file), {Sjis(csv), "", 0});
  ExpectResult(RunOnBytes(TAVIK_PATH, file, {"-v"}), {Sjis(labelled), "", 0});
}

// Output of several times the writer's buffer, of items up to the largest (251 bytes, escapes
// of 4 bytes each) and short fields of half-width line breaks, whose codes move the end of what
// is written furthest: the room reserved for many items is made again at each fill of the
// buffer, wherever an item's line ends, and nothing is lost or overwritten.
TEST(CardDumpTest, OutputOfManyBuffersGoesOutWhole) {
  std::string description = "zeros 62 ";
  std::string csv;
  std::string labelled;
  for (int i = 0; i < 300; ++i) {
    const int codes = 125 - i % 13;
    const std::string digits = std::to_string(i);
    std::string escapes;
    description += "record { item 0x13 { codes";
    for (int c = 0; c < codes; ++c) {
      description += " 0041";
      escapes += "\\x00\\x41";
    }
    escapes += "\\x41";
    std::string stored;
    std::string breaks;
    for (int b = 0; b < 15; ++b) {
      stored += "\\c0DA1";
      breaks += "\\n";
    }
    description += " raw 41 } item 0x18 \"" + stored + "\" item 0x11 \"ﾔﾏﾀﾞ " + digits + "\" } ";
    csv += Empty(3) + "\"" + escapes + "\"," + Empty(4) + "\"" + breaks + "\",\"ﾔﾏﾀﾞ " + digits +
           "\"," + Close(2);
    labelled += "名前      ,\"" + escapes + "\"\n住所      ,\"" + breaks +
                "\"\n名前読み  ,\"ﾔﾏﾀﾞ " + digits + "\"\n\n";
  }
  std::string file = BuildFixture(description + "u16 0");
  ASSERT_GT(csv.size(), 4 * std::size_t{64 * 1024});
  ExpectResult(RunOnBytes(TAVIK_PATH, file), {Sjis(csv), "", 0});
  ExpectResult(RunOnBytes(TAVIK_PATH, file, {"-v"}), {Sjis(labelled), "", 0});
}

TEST(CardDumpTest, FileCutInsideItsHeaderPrintsNothing) {
  ExpectResult(RunOnBytes(TAVIK_PATH, std::string(61, '\0')), {"", "", 0});
  ExpectResult(RunOnBytes(TAVIK_PATH, ""), {"", "", 0});
}

TEST(CardDumpTest, HeaderBytesAreNotInterpreted) {
  std::string noisy = BuildFixture("zeros 62 record { item 0x13 \"甲\" } u16 0");
  for (int i = 0; i < 62; ++i) noisy[i] = static_cast<char>(0xA0 + i);
  ExpectResult(RunOnBytes(TAVIK_PATH, noisy), {Sjis(Empty(3) + "\"甲\"," + Close(4)), "", 0});
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> before;  // arguments before the file's path
  std::vector<std::string> after;   // arguments after it
  bool labelled;                    // false: usage expected when labelled is not set either
  bool usage;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << c.name;
}

class CardCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CardCommandLineTest, TakesVerboseOptionsBeforeOnePath) {
  const TempFile file(BuildFixture("zeros 62 record { item 0x13 \"甲\" } u16 0"));
  std::vector<std::string> args = GetParam().before;
  args.push_back(file.path());
  args.insert(args.end(), GetParam().after.begin(), GetParam().after.end());
  const std::string csv = Sjis(Empty(3) + "\"甲\"," + Close(4));
  const std::string labelled = Sjis("名前      ,\"甲\"\n\n");
  if (GetParam().usage) {
    ExpectResult(RunProgram(TAVIK_PATH, args), {kUsage, "", 1});
  } else {
    ExpectResult(RunProgram(TAVIK_PATH, args), {GetParam().labelled ? labelled : csv, "", 0});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CardCommandLineTest,
    ::testing::Values(CommandLineCase{"PathAlone", {}, {}, false, false},
                      CommandLineCase{"OneVerbose", {"-v"}, {}, true, false},
                      CommandLineCase{"TwoVerbose", {"-v", "-v"}, {}, true, false},
                      CommandLineCase{"VerboseAfterThePath", {}, {"-v"}, false, true},
                      CommandLineCase{"TwoPaths", {}, {"other"}, false, true},
                      CommandLineCase{"UpperCaseV", {"-V"}, {}, false, true},
                      CommandLineCase{"OtherLetter", {"-x"}, {}, false, true},
                      CommandLineCase{"LongerOption", {"-vv"}, {}, false, true},
                      CommandLineCase{"VerboseThenOther", {"-v", "-x"}, {}, false, true}),
    [](const auto& info) { return info.param.name; });

TEST(CardCommandLineTest, LoneVerboseIsThePath) {
  ExpectResult(RunProgram(TAVIK_PATH, {"-v"}),
               {"-v" + Sjis(" : 読み込みに失敗しました。\n"), "", 1});
}

}  // namespace
}  // namespace quarn
