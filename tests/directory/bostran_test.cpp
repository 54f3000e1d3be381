// BOSTRAN end to end: the built program on fixture files, stdout, stderr and status compared
// byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"
#include "fixture.h"

namespace quarn {
namespace {

using fixture::BuildFixture;
using fixture::Sjis;
using testing::ExpectResult;
using testing::ProgramResult;
using testing::RunOnBytes;

const std::string kHeader = Sjis("文書の種類,ファイル名      ,パスワード\n");

ProgramResult RunOn(const std::string& bytes) {
  return RunOnBytes(BOSTRAN_PATH, bytes);
}

struct ListingCase {
  const char* name;
  const char* description;
  const char* listing;  // UTF-8, after the header line
};

void PrintTo(const ListingCase& c, std::ostream* os) {
  *os << c.name;
}

class ListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingTest, PrintsTheHeaderThenOneLinePerOccupiedSlot) {
  ExpectResult(RunOn(BuildFixture(GetParam().description)),
               {kHeader + Sjis(GetParam().listing), "", 0});
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListingTest,
    ::testing::Values(
        ListingCase{"Empty", "", ""},
        ListingCase{"OnlyEmptySlots", "entry 0 \"報告\" \"abc\" entry 0 \"\" \"\"", ""},
        ListingCase{"AllZeroBody", "entry 6 \"\" \"\"", "文書      ,,\n"},
        ListingCase{"NameAndMaskedPassword", "entry 6 \"報告書\" \"ひみつ\"",
                    "文書      ,報告書,＊＊＊\n"},
        ListingCase{"EveryKnownKind",
                    "entry 0xF1 \"住所録\" \"\" entry 0xF4 \"予定\" \"\" entry 0xF6 \"名刺\" \"\" "
                    "entry 0xF7 \"メモ\" \"\" entry 0xF8 \"予定表\" \"\" entry 0xFA \"辞書\" \"\"",
                    "ｱﾄﾞﾚｽ     ,住所録,\nｽｹｼﾞｭｰﾙ   ,予定,\nZT名刺    ,名刺,\n"
                    "ZTメモ    ,メモ,\nZT予定    ,予定表,\nZT私辞書  ,辞書,\n"},
        ListingCase{"UnknownKinds",
                    "entry 0x01 \"a\" \"\" entry 0xF9 \"\" \"\" entry 0xFF \"\" \"\" "
                    "entry 0x41 \"\" \"\" entry 0xFB \"\" \"\"",
                    "不明[01h] ,a,\n不明[f9h] ,,\n不明[ffh] ,,\n不明[41h] ,,\n不明[fbh] ,,\n"},
        ListingCase{"EmptySlotBetweenEntries",
                    "entry 6 \"甲\" \"\" entry 0 \"乙\" \"x\" entry 6 \"丙\" \"\"",
                    "文書      ,甲,\n文書      ,丙,\n"},
        ListingCase{"HalfWidthNameAndFullLengthFields",
                    "entry 6 \"REPORT01\" \"12345\" entry 6 \"あいうえおかきく\" \"\"",
                    "文書      ,REPORT01,＊＊＊＊＊\n文書      ,あいうえおかきく,\n"},
        ListingCase{"PasswordOfThreeCharacters", "entry 6 \"\" \"abc\"", "文書      ,,＊＊＊\n"},
        ListingCase{"PasswordControlCodesAreNotMasked", "entry 6 \"a\\nb\" \"\\n\\c1F01x\"",
                    "文書      ,a\\nb,\\n ＊\n"},
        ListingCase{"NameIsNeverMasked", "entry 6 \"\" \"pw\" entry 6 \"name\" \"\"",
                    "文書      ,,＊＊\n文書      ,name,\n"},
        ListingCase{"NameEscapes", "entry 6 \"\\c0041\\c7F7F\" \"\"",
                    "文書      ,\\x00\\x41\\x7f\\x7f,\n"},
        ListingCase{"HalfWidthRequestCarriesIntoTheNextLine",
                    "entry 6 \"\\c0DA1\" \"\" entry 6 \"あ\" \"\"",
                    "文書      ,\\n,\n文書      ,ｱ,\n"},
        ListingCase{"TruncatedLastEntryLeavesItsLabel", "entry 6 \"a\" \"\" raw F1",
                    "文書      ,a,\nｱﾄﾞﾚｽ     "},
        ListingCase{"TruncatedInsideTheBody", "raw 41 24 22 24", "不明[41h] "},
        ListingCase{"TruncatedEmptySlotWritesNothing", "u8 0 zeros 10", ""},
        ListingCase{"TruncatedOneByteShortOfAWholeEntry", "entry 6 \"a\" \"b\" truncate 26",
                    "文書      "}),
    [](const auto& info) { return info.param.name; });

TEST(ListingTest, PendingHalfWidthRequestReachesTheNextName) {
  // The 0x0DA1 in the first name asks for half-width; the request waits for the next character
  // that prints, which is the second entry's name since passwords are masked.
  ExpectResult(RunOn(BuildFixture("entry 6 \"\\c0DA1\" \"秘\" entry 6 \"あ\" \"\"")),
               {kHeader + Sjis("文書      ,\\n,＊\n文書      ,ｱ,\n"), "", 0});
}

// Slots across the ends of the 1024-byte blocks the file is held in, and the slot that ends
// where the 27th block does (the 1024th): each line as where the slot lies whole in one block.
TEST(ListingTest, SlotsAcrossBlockEndsPrintAsAnyOther) {
  const char* const names[][2] = {{"報告書12", "報告書12"},
                                  {"a\\nb", "a\\nb"},
                                  {"あいうえおかきく", "あいうえおかきく"},
                                  {"", ""},
                                  {"\\c1F01日記\\c0041", " 日記\\x00\\x41"}};
  const char* const passwords[][2] = {{"ひみつ", "＊＊＊"}, {"", ""}, {"abcde", "＊＊＊＊＊"}};
  std::string description;
  std::string listing;
  for (int i = 0; i < 1100; ++i) {
    const auto& name = names[i % 5];
    const auto& password = passwords[i % 3];
    description += "entry 6 \"" + std::string(name[0]) + "\" \"" + password[0] + "\" ";
    listing += std::string("文書      ,") + name[1] + "," + password[1] + "\n";
  }
  ExpectResult(RunOn(BuildFixture(description)), {kHeader + Sjis(listing), "", 0});
}

}  // namespace
}  // namespace quarn
