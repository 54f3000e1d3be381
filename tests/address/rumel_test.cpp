// RUMEL end to end: the built program on fixture files, stdout, stderr and status compared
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
using testing::RunOnBytes;
using testing::RunProgramCombined;
using testing::TempFile;

const std::string kHeader =
    Sjis("よみ,名前,会社名,所属役職,敬称役職,電話１,電話２,郵便番号,住所,備考,連名\n");
const std::string kPacketFailed = Sjis("パケットの解析に失敗。");
const std::string kEmptyLine = R"("","","","","","","","","","","")"
                               "\n";

// An entry of kind 11 whose columns hold the texts 1 to 11 ("一" to "十一").
const char* const kElevenFields =
    "item 0 \"一\" item 0 \"二\" item 0 \"三\" item 0 \"四\" item 0 \"五\" item 0 \"六\" "
    "item 0 \"七\" item 0 \"八\" item 0 \"九\" item 0 \"十\" item 0 \"十一\" ";
const char* const kElevenLine = R"("一","二","三","四","五","六","七","八","九","十","十一")"
                                "\n";
const char* const kSixFields =
    "item 0 \"名\" item 0 \"社\" item 0 \"部\" item 0 \"〒\" item 0 \"住\" item 0 \"連\" ";
const char* const kSixLine = R"("","名","社","部","","","","〒","住","","連")"
                             "\n";

struct AddressCase {
  const char* name;
  std::string description;  // the packets, inside the data length, after the 32 bytes
  std::string out;          // UTF-8, after the header line
  bool packetFailure;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << c.name;
}

class AddressDumpTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressDumpTest, PrintsTheHeaderThenOneLinePerEntry) {
  const std::string file =
      BuildFixture("zeros 16 datalength { zeros 32 " + GetParam().description + " }");
  ExpectResult(RunOnBytes(RUMEL_PATH, file),
               {kHeader + Sjis(GetParam().out), GetParam().packetFailure ? kPacketFailed : "", 0});
}

INSTANTIATE_TEST_SUITE_P(
    Files, AddressDumpTest,
    ::testing::Values(
        AddressCase{"NoPacket", "", "", false},
        AddressCase{"ElevenFieldEntry", std::string("packet 1 11 { ") + kElevenFields + "}",
                    kElevenLine, false},
        AddressCase{"SixFieldEntry", std::string("packet 1 6 { ") + kSixFields + "}", kSixLine,
                    false},
        AddressCase{"SeveralEntriesAndPackets",
                    std::string("packet 2 11 { ") + kElevenFields + kElevenFields +
                        "} packet 1 6 { " + kSixFields + "}",
                    std::string(kElevenLine) + kElevenLine + kSixLine, false},
        AddressCase{"EmptyPacketFirst",
                    std::string("packet 0 0 len=0 { } packet 1 11 { ") + kElevenFields + "}", "\n",
                    false},
        AddressCase{"EmptyPacketAfterEntries",
                    std::string("packet 1 6 { ") + kSixFields + "} u16 0 u16 1 u16 11",
                    std::string(kSixLine) + "\n", false},
        AddressCase{"EntryCountZero",
                    std::string("packet 0 11 { zeros 5 } packet 1 6 { ") + kSixFields + "}",
                    kSixLine, false},
        AddressCase{"OtherKindsArePassedOver",
                    std::string("packet 3 7 { ") + kElevenFields +
                        "} packet 1 0 { zeros 3 } "
                        "packet 1 12 { } packet 1 6 { " +
                        kSixFields + "}",
                    kSixLine, false},
        AddressCase{"ShortPacketOfAnotherKindSkipsNothing",
                    std::string("packet 0 7 len=2 { } packet 1 6 { ") + kSixFields + "}", kSixLine,
                    false},
        AddressCase{"ShortFieldTotalsReadOnlyTheHeader",
                    "packet 1 11 { item 0 len=4 { } item 0 len=0 { } item 0 len=1 { } "
                    "item 0 len=2 { } item 0 len=3 { } item 0 \"六\" item 0 { } item 0 { } "
                    "item 0 { } item 0 { } item 0 \"十一\" }",
                    R"("","","","","","六","","","","","十一")"
                    "\n",
                    false},
        AddressCase{
            "ItemTypesAreIgnoredAndTextIsNotEscaped",
            "packet 1 6 { item 0x10 { text \"a,\\\"b\" } item 0x55 \"\\n\" item 0 { codes 0041 } "
            "item 0 { text \"あ\" raw 30 } item 0 { } item 0 { } }",
            "\"\",\"a,\"b\",\"\\n\",\"\\x00\\x41\",\"\",\"\",\"\",\"あ\\x30\",\"\",\"\",\"\"\n",
            false},
        AddressCase{
            "EntriesRunningPastThePacketEnd",
            std::string("packet 1 6 len=10 { ") + kSixFields + "} packet 1 6 { " + kSixFields + "}",
            std::string(kSixLine) + kSixLine, false},
        AddressCase{"BodyAfterTheEntriesIsSkipped",
                    std::string("packet 1 6 { ") + kSixFields + "zeros 9 } packet 1 6 { " +
                        kSixFields + "}",
                    std::string(kSixLine) + kSixLine, false},
        AddressCase{"PacketFailureKeepsTheLinesBefore",
                    std::string("packet 1 6 { ") + kSixFields + "} packet 3 11 { " + kElevenFields +
                        "} packet 1 6 { " + kSixFields + "}",
                    std::string(kSixLine) + kElevenLine, true},
        AddressCase{"ShortPacketOfAnEntryKindFailsBeforeItsFirstEntry",
                    std::string("packet 1 11 len=5 { ") + kElevenFields + "}", "", true},
        AddressCase{"ShortPacketOfAnEntryKindWithNoEntries",
                    std::string("packet 0 11 len=5 { } packet 1 6 { ") + kSixFields + "}", kSixLine,
                    false}),
    [](const auto& info) { return info.param.name; });

struct FileCase {
  const char* name;
  std::string description;  // the whole file
  std::string out;          // UTF-8, after the header line
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

class AddressFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(AddressFileTest, EndsTheWalkWithStatus0) {
  ExpectResult(RunOnBytes(RUMEL_PATH, BuildFixture(GetParam().description)),
               {kHeader + Sjis(GetParam().out), "", 0});
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, AddressFileTest,
    ::testing::Values(
        FileCase{"EmptyFile", "", ""}, FileCase{"CutInsideTheFileHeader", "zeros 20", ""},
        FileCase{"DataLengthOf32", "zeros 16 u16 32 zeros 32 packet 1 6 { item 0 \"名\" }", ""},
        FileCase{"DataLengthBelow32", "zeros 16 u16 10 zeros 32 packet 1 6 { item 0 \"名\" }", ""},
        FileCase{"PacketReachingPastTheDataEndIsPrintedWhole",
                 std::string("zeros 16 u16 33 zeros 32 packet 1 6 { ") + kSixFields +
                     "} packet 1 6 { " + kSixFields + "}",
                 kSixLine},
        FileCase{"DataEndBeyondTheFile",
                 std::string("zeros 16 u16 5000 zeros 32 packet 1 6 { ") + kSixFields + "}",
                 kSixLine},
        FileCase{
            "CutInsideAPacketHeader",
            std::string("zeros 16 u16 5000 zeros 32 packet 1 6 { ") + kSixFields + "} raw 20 00 01",
            kSixLine},
        FileCase{"CutInsideASkippedBody",
                 "zeros 16 u16 5000 zeros 32 packet 1 7 len=40 { zeros 5 }", ""}),
    [](const auto& info) { return info.param.name; });

// The data ends inside an entry: the cut column stays empty without quotes, the columns after it
// read as empty fields, and each remaining entry of the count is a line of empty columns.
INSTANTIATE_TEST_SUITE_P(
    CutShort, AddressFileTest,
    ::testing::Values(
        FileCase{
            "InsideAPayload",
            "zeros 16 u16 5000 zeros 32 packet 3 11 len=900 { item 0 \"一\" item 0 \"二\" "
            "raw 0a 00 00 00 24 22 }",
            std::string(R"("一","二",,"","","","","","","","")") + "\n" + kEmptyLine + kEmptyLine},
        FileCase{"InsideAHeaderStatingAPayload",
                 "zeros 16 u16 5000 zeros 32 packet 1 6 len=900 { item 0 \"名\" raw 08 }",
                 R"("","名",,"","","","","","","","")"
                 "\n"},
        FileCase{"BeforeAField", "zeros 16 u16 5000 zeros 32 packet 2 6 len=900 { item 0 \"名\" }",
                 std::string(R"("","名","","","","","","","","","")") + "\n" + kEmptyLine},
        FileCase{"BetweenEntries",
                 std::string("zeros 16 u16 5000 zeros 32 packet 2 6 len=900 { ") + kSixFields + "}",
                 std::string(kSixLine) + kEmptyLine}),
    [](const auto& info) { return info.param.name; });

TEST(AddressFileTest, RemainingEntriesAreBoundedByTheCount) {
  const std::string file =
      BuildFixture("zeros 16 u16 0xFFFF zeros 32 u16 0xFFFF u16 0xFFFF u16 11");
  std::string expected = kHeader;
  for (int i = 0; i < 0xFFFF; ++i) expected += kEmptyLine;
  ExpectResult(RunOnBytes(RUMEL_PATH, file), {expected, "", 0});
}

TEST(AddressFileTest, PacketFailureFollowsTheLinesOnTheTerminal) {
  const TempFile file(BuildFixture(std::string("zeros 16 datalength { zeros 32 packet 2 6 { ") +
                                   kSixFields + "} }"));
  EXPECT_EQ(RunProgramCombined(RUMEL_PATH, {file.path()}),
            kHeader + Sjis(kSixLine) + kPacketFailed);
}

}  // namespace
}  // namespace quarn
