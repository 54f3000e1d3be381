// quarn end to end: the built program on the samples and on damaged fixture files; standard
// output against golden files or expected text, standard error and exit status byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture.h"
#include "golden.h"

namespace quarn {
namespace {

using fixture::BuildFixture;
using testing::ExpectGolden;
using testing::ExpectResult;
using testing::ProgramResult;
using testing::Quoted;
using testing::QuotedPath;
using testing::ReadBinaryFile;
using testing::RunOnBytes;
using testing::RunProgram;
using testing::SamplePath;
using testing::ShownPath;
using testing::TempFile;

// One export run that is expected to go through without damage. The test appends the sample's path
// to a copy of `options`, so a case lists just the command and its switches, and names the golden
// file that holds the exact bytes of standard output.
struct SampleCase {
  std::vector<std::string> options;  // the command and its options, before the sample's path
  const char* sample;
  const char* golden;
};

// googletest finds this by argument-dependent lookup, so a failing case is shown by its golden
// file's name. Without it the struct would be printed as raw bytes. The overload must therefore
// stay in the namespace of the struct.
void PrintTo(const SampleCase& c, std::ostream* os) {
  *os << c.golden;
}

// Carries no state of its own. It exists so that the three instantiations below, one for each
// export command, can feed the same test body.
class SampleExportTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleExportTest, MatchesItsGoldenFile) {
  // GetParam returns a const reference to the stored case, so the options are copied before the
  // path is added.
  std::vector<std::string> args = GetParam().options;
  args.push_back(SamplePath(GetParam().sample));
  const ProgramResult result = RunProgram(quarn_PATH, args);
  // These are EXPECT checks and do not stop the test. A run that fails thus reports its messages
  // and status together with the difference from the golden file, which usually tells at once why
  // the output is wrong.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  ExpectGolden(result.out, GetParam().golden);
}

// The cases also run through the ways of writing an option: no format for the default CSV, "-f
// tsv" as two arguments, "--format=json" joined by an equals sign and "-fjsonl" with the value
// attached. Tests are named by index because a parameter name may hold only letters, digits and
// underscores, and golden names hold dots. A case put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Directory, SampleExportTest,
    ::testing::Values(SampleCase{{"directory"}, "FILENAME.QDM", "directory.csv"},
                      SampleCase{{"directory", "-f", "tsv"}, "FILENAME.QDM", "directory.tsv"},
                      SampleCase{{"directory", "--format=json"}, "FILENAME.QDM", "directory.json"},
                      SampleCase{{"directory", "-fjsonl"}, "FILENAME.QDM", "directory.jsonl"},
                      SampleCase{{"directory", "--encoding", "cp932", "--no-header"},
                                 "FILENAME.QDM",
                                 "directory.cp932.csv"}),
    [](const auto& info) { return std::to_string(info.index); });

// The cp932 case asks for LF as well, so its golden file pins two departures from the default CSV
// at once: the code page and the line end, which is CRLF for CSV unless told otherwise. The last
// three cases pin the columns of the contact layouts, which differ from those of the records
// layout.
INSTANTIATE_TEST_SUITE_P(
    Cards, SampleExportTest,
    ::testing::Values(
        SampleCase{{"cards"}, "MEISHI.QDM", "cards.csv"},
        SampleCase{{"cards", "-f", "tsv"}, "MEISHI.QDM", "cards.tsv"},
        SampleCase{{"cards", "-f", "json"}, "MEISHI.QDM", "cards.json"},
        SampleCase{{"cards", "-f", "jsonl"}, "MEISHI.QDM", "cards.jsonl"},
        SampleCase{{"cards", "-f", "vcard"}, "MEISHI.QDM", "cards.vcf"},
        SampleCase{{"cards", "-f", "vcard4"}, "MEISHI.QDM", "cards.4.vcf"},
        SampleCase{{"cards", "-e", "cp932", "--newline=lf"}, "MEISHI.QDM", "cards.cp932.csv"},
        SampleCase{{"cards", "--layout=google"}, "MEISHI.QDM", "cards.google.csv"},
        SampleCase{{"cards", "--layout", "atena"}, "MEISHI.QDM", "cards.atena.csv"},
        SampleCase{{"cards", "--layout=outlook"}, "MEISHI.QDM", "cards.outlook.csv"}),
    [](const auto& info) { return std::to_string(info.index); });

// The last case shares addresses.csv with the first. Naming the records layout outright must
// therefore change nothing, and dialable phones must leave this sample's CSV as it is. Whoever
// regenerates addresses.csv has to keep both runs equal.
// PhonesDialableRewritesOnlyFieldsThatAreOneNumber below covers the numbers that do get rewritten.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SampleExportTest,
    ::testing::Values(
        SampleCase{{"addresses"}, "ADDRESS.QDM", "addresses.csv"},
        SampleCase{
            {"addresses", "--format", "tsv", "--newline", "crlf"}, "ADDRESS.QDM", "addresses.tsv"},
        SampleCase{{"addresses", "-f", "json"}, "ADDRESS.QDM", "addresses.json"},
        SampleCase{{"addresses", "-f", "jsonl"}, "ADDRESS.QDM", "addresses.jsonl"},
        SampleCase{{"addresses", "-f", "vcard"}, "ADDRESS.QDM", "addresses.vcf"},
        SampleCase{{"addresses", "-f", "vcard4"}, "ADDRESS.QDM", "addresses.4.vcf"},
        SampleCase{{"addresses", "-e", "utf-8-bom"}, "ADDRESS.QDM", "addresses.bom.csv"},
        SampleCase{{"addresses", "--layout=google"}, "ADDRESS.QDM", "addresses.google.csv"},
        SampleCase{{"addresses", "--layout=atena"}, "ADDRESS.QDM", "addresses.atena.csv"},
        SampleCase{{"addresses", "--layout=outlook", "--category=友人"},
                   "ADDRESS.QDM",
                   "addresses.outlook.csv"},
        SampleCase{{"addresses", "--layout=atena", "-e", "cp932", "--no-header"},
                   "ADDRESS.QDM",
                   "addresses.atena.cp932.csv"},
        SampleCase{{"addresses", "--layout=records", "--phones=dialable"},
                   "ADDRESS.QDM",
                   "addresses.csv"}),
    [](const auto& info) { return std::to_string(info.index); });

// Files whose walks meet anomalies: the records that could be read, a warning for each anomaly
// with its offset, a summary line, status 2.
struct DamagedCase {
  // Also becomes the last part of the test's name, so it must be unique within its instantiation
  // and hold only letters, digits and underscores.
  const char* name;
  // Must leave out --strict, because the second of the two tests adds it itself.
  std::vector<std::string> options;  // the command and its options
  // Written in the small language that BuildFixture turns into bytes: "zeros 62" gives 62 zero
  // bytes, "u16 8" a two-byte number, "raw" bytes as they stand. A record, packet or data length
  // written with braces gets its length from what the braces hold, unless "len=" sets another.
  std::string description;           // the file
  std::string out;
  // The first line must be the warning for the first anomaly, since the strict test cuts it off
  // and expects it alone. The last line is the summary, which a strict run does not print.
  std::string err;  // "FILE" stands for the file's path
};

// Shows the case by its short name. The other members are long multi-line texts that would bury
// the name in a failure report.
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

// Both tests below use this suite, so each damaged file is run twice: once exported with its
// warnings and once refused under --strict. A new case must hold for both.
class DamagedInputTest : public ::testing::TestWithParam<DamagedCase> {};

// Puts the real path in place of each "FILE" and returns the changed copy. The search starts from
// the beginning again after each replacement, so `path` must not contain "FILE" itself, or the
// loop would find its own insertion and never end.
std::string WithPath(std::string text, const std::string& path) {
  // `at` is declared in the loop header and assigned in its condition, so the loop ends when find
  // gives npos. A text without "FILE" comes back unchanged. The 4 is the length of the
  // placeholder.
  for (std::size_t at; (at = text.find("FILE")) != std::string::npos;) text.replace(at, 4, path);
  return text;
}

TEST_P(DamagedInputTest, WarnsWithOffsetsAndExitsWith2) {
  // The temporary file must outlive the run of the program, so it is held in a named variable and
  // not built inside the call.
  const TempFile file(BuildFixture(GetParam().description));
  std::vector<std::string> args = GetParam().options;
  args.push_back(file.path());
  // The expected value lists standard output, standard error and exit status in that order. The
  // path is only known once the file exists, which is why the expected messages are completed here
  // and not in the table.
  ExpectResult(RunProgram(quarn_PATH, args),
               {GetParam().out, WithPath(GetParam().err, ShownPath(file.path())), 2});
}

// Under --strict the first anomaly ends the export: its warning is printed, then one closing line,
// and standard output stays empty. For the EntryCutShort case, which has four warnings and a
// summary, only the warning about offset 16 remains. This also pins that nothing was put out
// before the damage was found, even where the damage lies at the end of the file.
TEST_P(DamagedInputTest, StrictWritesNothingAndReportsTheFirstAnomaly) {
  const TempFile file(BuildFixture(GetParam().description));
  std::vector<std::string> args = GetParam().options;
  args.push_back("--strict");
  args.push_back(file.path());
  const std::string err = WithPath(GetParam().err, ShownPath(file.path()));
  // Keeps the first line with its line break. The + 1 takes the break in, so the closing line can
  // be appended directly.
  const std::string firstWarning = err.substr(0, err.find('\n') + 1);
  ExpectResult(RunProgram(quarn_PATH, args), {"",
                                              firstWarning + "quarn: " + ShownPath(file.path()) +
                                                  ": damaged input; nothing written (--strict)\n",
                                              2});
}

// The header row is switched off in these lists so that the expected text holds records alone. TSV
// is used because its fields stand without quotes, which keeps the expected lines short.
const std::vector<std::string> kCardsTsv = {"cards", "-f", "tsv", "--no-header"};
const std::vector<std::string> kAddressesTsv = {"addresses", "-f", "tsv", "--no-header"};
// For files so damaged that identify finds none of the formats in them.
const std::vector<std::string> kForcedCardsTsv = {"cards", "-f", "tsv", "--no-header", "--force"};
// The same switch for the address cases: with --force the command reads the bytes as an address
// file even where they identify as nothing, so that the damage itself is reported and not a
// refusal.
const std::vector<std::string> kForcedAddressesTsv = {"addresses", "-f", "tsv", "--no-header",
                                                      "--force"};
// Document lists need no forced variant here: the one damaged case still begins with a whole slot
// of a known kind and is read as a document list.
const std::vector<std::string> kDirectoryTsv = {"directory", "-f", "tsv", "--no-header"};
// Fifteen card columns.
std::string CardLine(int column, const std::string& text) {
  // Builds one expected TSV row with `text` in the given column, counted from 0, and the other
  // columns empty. The column number equals the low four bits of the item type: type 0x13 lands in
  // column 3 and type 0x15 in column 5.
  std::string line;
  // A tab goes before each column but the first, so a row has fourteen tabs. CardLine(3, "甲")
  // gives three tabs, the text and eleven more tabs. A column outside 0 to 14 would give a row of
  // empty fields.
  for (int i = 0; i < 15; ++i) {
    if (i > 0) line += '\t';
    if (i == column) line += text;
  }
  return line + "\n";
}

// Offsets follow from the sizes. The header takes 62 bytes, a record's length word two, and an
// item four bytes before its text, with two bytes a code. Both lengths count their own word. In
// NoEndMark the record is 2 + 6 = 8 bytes, so the data ends at 70. In ItemPastItsRecordEnd the
// record says 6 and ends at 68, while the item from 64 takes 8 bytes and ends at 72: four too
// many. Its text is still exported whole, and the single anomaly shows that reading resumes at 72,
// on the end mark.
INSTANTIATE_TEST_SUITE_P(
    Cards, DamagedInputTest,
    ::testing::Values(
        DamagedCase{"NoEndMark", kCardsTsv, "zeros 62 record { item 0x13 \"甲\" }",
                    CardLine(3, "甲"),
                    "quarn: FILE: offset 70: the data ends without the record of length 0 that "
                    "ends the cards\n"
                    "quarn: FILE: 1 records read, 1 written; 1 anomaly: 1 missing end mark\n"},
        DamagedCase{"RecordCutShort", kCardsTsv,
                    "zeros 62 u16 20 item 0x12 \"社\" raw 08 00 13 00 24 22", CardLine(2, "社"),
                    "quarn: FILE: offset 62: record of length 20 cut short by the end of the "
                    "data at offset 76\n"
                    "quarn: FILE: 1 records read, 1 written; 1 anomaly: 1 part cut short by the "
                    "end of the data\n"},
        DamagedCase{
            "ItemPastItsRecordEnd", kCardsTsv, "zeros 62 u16 6 item 0x13 \"山田\" u16 0",
            CardLine(3, "山田"),
            "quarn: FILE: offset 64: item runs 4 bytes past the end of its record at "
            "offset 68\n"
            "quarn: FILE: 1 records read, 1 written; 1 anomaly: 1 part running past its end\n"},
        DamagedCase{"UnknownItemTypeAndRepeatedColumn", kCardsTsv,
                    "zeros 62 record { item 0x05 \"五\" item 0x15 \"部\" } u16 0",
                    CardLine(5, "五\\n部"),
                    "quarn: FILE: offset 64: item type 0x05 is no card item type; its low four "
                    "bits give it the column department\n"
                    "quarn: FILE: offset 70: item type 0x15 repeats the column department; the "
                    "texts are joined with a line break\n"
                    "quarn: FILE: 1 records read, 1 written; 2 anomalies: 1 unknown item type, 1 "
                    "repeated column\n"},
        DamagedCase{"CodesThatAreNoCharacter", kForcedCardsTsv,
                    "zeros 62 record { item 0x13 { codes 2422 0041 7E7E raw 30 } "
                    "item 0x11 { raw 41 7f } } u16 0",
                    "\tA\xEF\xBF\xBD\t\t\xE3\x81\x82\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                    "\t\t\t\t\t\t\t\t\t\t\t\n",
                    "quarn: FILE: offset 64: 3 codes written as U+FFFD; the first: code 0x0041 "
                    "(attribute bits cleared) is no JIS X 0208 character\n"
                    "quarn: FILE: offset 75: 1 code written as U+FFFD; the first: byte 0x7f is "
                    "no character\n"
                    "quarn: FILE: 1 records read, 1 written; 2 anomalies: 2 fields with codes that "
                    "are no character\n"},
        DamagedCase{"HeaderAlone", kForcedCardsTsv, "zeros 62", "",
                    "quarn: FILE: offset 62: the data ends without the record of length 0 that "
                    "ends the cards\n"
                    "quarn: FILE: 0 records read, 0 written; 1 anomaly: 1 missing end mark\n"},
        DamagedCase{"HeaderCut", kForcedCardsTsv, "zeros 30", "",
                    "quarn: FILE: offset 30: the file ends inside the 62-byte card file header\n"
                    "quarn: FILE: 0 records read, 0 written; 1 anomaly: 1 damaged file header\n"}),
    [](const auto& info) { return info.param.name; });

// An address file: the 50-byte header with the data length, then `packets`.
std::string AddressFile(const std::string& packets) {
  // The data length word sits at offset 16 and counts what follows it, so it reaches to 18 plus
  // its value. With the 32 zeros alone that is 50, where the packets begin. Text appended after
  // the closing brace, such as "truncate 67", acts on the built bytes and leaves the length word
  // as computed, which is how EntryCutShort gets a length reaching past the file's end.
  return "zeros 16 datalength { zeros 32 " + packets + " }";
}

// A packet has six bytes before its first entry, so that entry is at 56. In PacketFailure the
// entry takes 6 + 6 + 4 * 4 = 28 bytes and ends at 84, the packet's end, leaving no room for the
// second announced entry. In EntryPastItsPacketEnd "len=8" moves the packet's end to 58, while the
// entry takes 6 + 5 * 4 = 26 bytes and ends at 82, hence 24 bytes past. Entries of kind 6 start
// with the name, so the reading column stays empty.
INSTANTIATE_TEST_SUITE_P(
    Addresses, DamagedInputTest,
    ::testing::Values(
        DamagedCase{"PacketFailure", kAddressesTsv,
                    AddressFile("packet 2 6 { item 0 \"名\" item 0 \"社\" item 0 \"\" item 0 \"\" "
                                "item 0 \"\" item 0 \"\" }"),
                    "\t名\t社\t\t\t\t\t\t\t\t\n",
                    "quarn: FILE: offset 50: packet announces 2 entries, but entry 2 would "
                    "begin at offset 84, not before the packet end at offset 84\n"
                    "quarn: FILE: 1 records read, 1 written; 1 anomaly: 1 packet failure\n"},
        DamagedCase{"EntryCutShort", kAddressesTsv,
                    AddressFile("packet 2 6 { item 0 \"名\" item 0 \"社\" }") + " truncate 67",
                    "\t名\t\t\t\t\t\t\t\t\t\n",
                    "quarn: FILE: offset 16: the data length reaches to offset 68, past the end "
                    "of the file at offset 67\n"
                    "quarn: FILE: offset 56: entry cut short by the end of the data in its field "
                    "company\n"
                    "quarn: FILE: offset 50: 1 of the 2 entries the packet announces lie past "
                    "the end of the data\n"
                    "quarn: FILE: offset 50: packet of length 18 cut short by the end of the "
                    "data at offset 67\n"
                    "quarn: FILE: 2 records read, 1 written; 4 anomalies: 1 damaged file header, 3 "
                    "parts cut short by the end of the data\n"},
        DamagedCase{"DataLengthInsideTheHeader", kForcedAddressesTsv, "zeros 16 u16 10 zeros 32",
                    "",
                    "quarn: FILE: offset 16: the data length 10 ends the packet area inside the "
                    "header, before offset 50\n"
                    "quarn: FILE: 0 records read, 0 written; 1 anomaly: 1 damaged file header\n"},
        DamagedCase{
            "EntryPastItsPacketEnd", kAddressesTsv,
            AddressFile("packet 1 6 len=8 { item 0 \"名\" item 0 \"\" item 0 \"\" "
                        "item 0 \"\" item 0 \"\" item 0 \"\" }"),
            "\t名\t\t\t\t\t\t\t\t\t\n",
            "quarn: FILE: offset 56: entry runs 24 bytes past the end of its packet at "
            "offset 58\n"
            "quarn: FILE: 1 records read, 1 written; 1 anomaly: 1 part running past its end\n"}),
    [](const auto& info) { return info.param.name; });

// A slot takes 27 bytes whatever its texts hold, so the second starts at 27 and a cut at 40 leaves
// 13 of its bytes. It is counted as read but not written. The password "ab" appears as two
// full-width asterisks, one for each character, so its length shows but its text does not.
INSTANTIATE_TEST_SUITE_P(Directory, DamagedInputTest,
                         ::testing::Values(DamagedCase{
                             "SlotCutShort", kDirectoryTsv,
                             "entry 0x06 \"報告\" \"ab\" entry 0xF1 \"住所\" \"\" truncate 40",
                             "文書\t報告\t＊＊\n",
                             "quarn: FILE: offset 27: slot of kind 0xf1 cut short by the end of "
                             "the data after 13 of its 27 bytes\n"
                             "quarn: FILE: 2 records read, 1 written; 1 anomaly: 1 part cut short "
                             "by the end of the data\n"}),
                         [](const auto& info) { return info.param.name; });

// The half-width request that a line break leaves pending carries to the next field, as in the
// three programs: here from a card's address to the next card's name.
TEST(FieldTextTest, HalfWidthRequestCarriesAcrossRecords) {
  // Code 0DA1 is the line break that leaves the request pending. The next record's name begins
  // with あ, which takes up the request and comes out as half-width ｱ. The い after it stays as it
  // is, so the request is good for one character.
  const std::string file = BuildFixture(
      "zeros 62 record { item 0x18 { codes 0DA1 } } record { item 0x13 \"あい\" } u16 0");
  // The offsets double as a check of the record sizes: the first record is 2 + 6 = 8 bytes from
  // 62, so the second starts at 70, and with two codes it is 2 + 8 = 10 bytes long. JSON gives
  // item types in decimal, so 0x18 shows as 24 and 0x13 as 19.
  ExpectResult(RunOnBytes(quarn_PATH, file, {"cards", "-fjsonl"}),
               {"{\"offset\":62,\"length\":8,\"fields\":{\"address\":\"\\n\"},\"items\":[{"
                "\"offset\":64,\"type\":24,\"field\":\"address\",\"text\":\"\\n\"}]}\n"
                "{\"offset\":70,\"length\":10,\"fields\":{\"name\":\"ｱい\"},\"items\":[{"
                "\"offset\":72,\"type\":19,\"field\":\"name\",\"text\":\"ｱい\"}]}\n",
                "", 0});
}

// A walk starts with no half-width request pending, whatever the walk before it in the same
// run left: here the check of --strict and the reading of inspect end on a password's
// half-width line break.
TEST(FieldTextTest, HalfWidthRequestEndsWithTheWalk) {
  // One slot whose name comes first and whose password ends with the half-width line break. A
  // request left over from one walk would therefore show in the name at the start of the next, as
  // ｱい in place of あい.
  const TempFile file(BuildFixture("entry 0x06 \"あい\" \"ab\\c0DA1\""));
  // --strict makes the program walk the file once to check it and again to write it, which gives
  // two walks in one process. The masked password keeps its line break, which TSV writes as a
  // backslash and an n.
  ExpectResult(
      RunProgram(quarn_PATH, {"directory", "--strict", "-ftsv", "--no-header", file.path()}),
      {"文書\tあい\t＊＊\\n\n", "", 0});
  // inspect must print the name in full width too. The list ends simply where the data does, at
  // 27, because this format has no end mark as cards do, and so the status is 0.
  ExpectResult(RunProgram(quarn_PATH, {"inspect", file.path()}),
               {"document list, 27 bytes\n"
                "       0  slot, kind 0x06 文書: name \"あい\", password \"＊＊\\n\"\n"
                "      27  the walk stops: the end of the data\n",
                "", 0});
}

// The half-width yen code is the byte 0x5C, the backslash of code page 932, which JSON escapes.
TEST(FieldTextTest, JsonEscapesTheBackslash) {
  // The \c escape takes exactly four hex digits, so "\cA16FDATA" is code A16F followed by the
  // letters DATA, although D and A are hex digits as well. The entry is of kind 11, which has all
  // eleven fields beginning with the reading.
  const std::string file = BuildFixture(AddressFile(
      "packet 1 11 { item 0 \"C:\\cA16FDATA\" item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" "
      "item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" }"));
  // The reading holds seven codes and takes 4 + 14 = 18 bytes, so the name is at 56 + 18 = 74. The
  // ten empty fields take four bytes each, up to 114, which gives the entry's length of 58. Empty
  // fields are still listed, both under "fields" and under "items".
  ExpectResult(
      RunOnBytes(quarn_PATH, file, {"addresses", "-fjsonl"}),
      {"{\"offset\":56,\"length\":58,\"packet\":50,\"kind\":11,\"fields\":{\"reading\":"
       "\"C:\\\\DATA\",\"name\":\"\",\"company\":\"\",\"department_position\":\"\",\"honorific\":"
       "\"\",\"telephone_1\":\"\",\"telephone_2\":\"\",\"postal_code\":\"\",\"address\":\"\","
       "\"remarks\":\"\",\"joint_names\":\"\"},\"items\":[{\"offset\":56,\"type\":0,\"field\":"
       "\"reading\",\"text\":\"C:\\\\DATA\"},{\"offset\":74,\"type\":0,\"field\":\"name\",\"text\":"
       "\"\"},{\"offset\":78,\"type\":0,\"field\":\"company\",\"text\":\"\"},{\"offset\":82,"
       "\"type\":0,\"field\":\"department_position\",\"text\":\"\"},{\"offset\":86,\"type\":0,"
       "\"field\":\"honorific\",\"text\":\"\"},{\"offset\":90,\"type\":0,\"field\":\"telephone_1\","
       "\"text\":\"\"},{\"offset\":94,\"type\":0,\"field\":\"telephone_2\",\"text\":\"\"},{"
       "\"offset\":98,\"type\":0,\"field\":\"postal_code\",\"text\":\"\"},{\"offset\":102,"
       "\"type\":0,\"field\":\"address\",\"text\":\"\"},{\"offset\":106,\"type\":0,\"field\":"
       "\"remarks\",\"text\":\"\"},{\"offset\":110,\"type\":0,\"field\":\"joint_names\",\"text\":"
       "\"\"}]}\n",
       "", 0});
}

// Pins the three things a CSV reader depends on: the comma stays inside the quotes, a double quote
// is written twice, and a line break within a field is a bare LF while the row ends in CRLF. It
// also pins that empty fields are quoted.
TEST(FieldTextTest, CsvQuotesFieldsAndKeepsLineBreaksInside) {
  // Type 0x1E has the low bits 14, so its text lands in the fifteenth and last column. The name's
  // column is 3, which leaves ten empty fields between the two.
  const std::string file =
      BuildFixture("zeros 62 record { item 0x13 \"a,\\\"b\\nc\" item 0x1E \"外\" } u16 0");
  ExpectResult(RunOnBytes(quarn_PATH, file, {"cards", "--no-header"}),
               {"\"\",\"\",\"\",\"a,\"\"b\nc\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                "\"外\"\r\n",
                "", 0});
}

// One run of identify or inspect. Unlike the exports, these commands tell of damage on standard
// output, so a case with status 2 still expects an empty standard error, and the golden file holds
// the findings.
struct StructureCase {
  std::vector<std::string> options;  // the command and its options
  // Told apart by the ending ".QDM": a string that ends so is looked up among the samples, and
  // another is built as a fixture. A description must therefore never end in those four
  // characters.
  std::string file;                  // a sample's name, or a fixture description
  const char* golden;
  // 0 for a file that reads whole as a format, also one with no records in it, and 2 for a damaged
  // file or one that is no known format.
  int status;
};

// Shows the golden file's name on failure. Cases here are numbered, so this name is what leads
// from a failed test back to its line in the table.
void PrintTo(const StructureCase& c, std::ostream* os) {
  *os << c.golden;
}

// Shared by identify and inspect, since both are judged the same way: status, empty standard
// error, and output against a golden file.
class StructureTest : public ::testing::TestWithParam<StructureCase> {};

// As many slots of kinds outside the table as of known kinds: still a document list.
const std::string kEvenlyKnownAndUnknownKinds =
    "entry 0x06 \"報告\" \"ab\" entry 0x41 \"住所\" \"cd\"";

TEST_P(StructureTest, MatchesItsGoldenFile) {
  // A reference suffices because the parameter lives as long as the test runs.
  const std::string& file = GetParam().file;
  const bool sample = file.ends_with(".QDM");
  // Made for samples too, with nothing in it, so that the object exists in both cases and is
  // removed at the end of the test. Only a fixture's path is passed to the program. A sample is
  // read from its own place, which lets the golden file depend on the sample alone.
  const TempFile fixture(sample ? "" : BuildFixture(file));
  std::vector<std::string> args = GetParam().options;
  args.push_back(sample ? SamplePath(file) : fixture.path());
  const ProgramResult result = RunProgram(quarn_PATH, args);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, GetParam().status);
  ExpectGolden(result.out, GetParam().golden);
}

// Many cases come in pairs that differ in one thing. "raw 09" after a record is half of a length
// word, while "u16 8" is a whole one announcing a record of which nothing follows. "zeros 62 u16
// 0" is a card file without cards and counts as intact. In the cut address files the data length
// reaches to 18 + 86 = 104, but the file stops at 70, in the third field of an entry that began at
// 56. "len=40" gives a record more length than its items fill.
INSTANTIATE_TEST_SUITE_P(
    IdentifyAndInspect, StructureTest,
    ::testing::Values(
        StructureCase{{"identify"}, "FILENAME.QDM", "identify.directory.txt", 0},
        StructureCase{{"identify"}, "MEISHI.QDM", "identify.cards.txt", 0},
        StructureCase{{"identify"}, "ADDRESS.QDM", "identify.addresses.txt", 0},
        StructureCase{
            {"identify"}, "zeros 62 record { item 0x13 \"甲\" } raw 09", "identify.damaged.txt", 2},
        StructureCase{{"identify"},
                      "zeros 62 record { item 0x13 \"甲\" } u16 8",
                      "identify.length-word-last.txt",
                      2},
        StructureCase{{"identify"}, "zeros 62 u16 0", "identify.cards-none.txt", 0},
        StructureCase{{"identify"}, "zeros 16 u16 32 zeros 32", "identify.addresses-none.txt", 0},
        // Any other 50 bytes, such as a short note, are no address book.
        StructureCase{{"identify"},
                      "bytes \"A note of exactly fifty bytes, and no address book\"",
                      "identify.fifty-bytes.txt",
                      2},
        StructureCase{{"identify"}, kEvenlyKnownAndUnknownKinds, "identify.directory-mixed.txt", 0},
        StructureCase{{"identify"}, "raw 01 02 03", "identify.none.txt", 2},
        // The structure of the format whole, its text no text: the format damaged.
        StructureCase{{"identify"},
                      "zeros 62 record { item 0x13 \"\\c001b\" } u16 0",
                      "identify.cards-text-damaged.txt",
                      2},
        StructureCase{{"identify"},
                      "zeros 16 datalength { zeros 32 packet 1 6 { item 0 \"\\c001b\" item 0 \"\" "
                      "item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" } }",
                      "identify.addresses-text-damaged.txt",
                      2},
        // Text that is no text, and bytes after where the structure ends: none, for that reason.
        StructureCase{{"identify"},
                      "zeros 62 record { item 0x13 \"\\c001b\" } u16 0 raw 01 02",
                      "identify.cards-garbled.txt",
                      2},
        StructureCase{{"identify"},
                      "zeros 16 datalength { zeros 32 packet 1 6 { item 0 \"\\c001b\" item 0 \"\" "
                      "item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" } } raw 00 00",
                      "identify.addresses-garbled.txt",
                      2},
        // Half the cards damaged in their text still make a card file, bytes after it or not.
        StructureCase{{"identify"},
                      "zeros 62 record { item 0x13 \"甲\" } record { item 0x13 \"\\c001b\" } "
                      "u16 0 raw 01 02",
                      "identify.cards-half-garbled.txt",
                      2},
        // A data length that reaches past the end of the file: no count of bytes before the end.
        StructureCase{{"identify"},
                      "zeros 16 datalength { zeros 32 packet 3 11 { item 0 \"読\" item 0 \"名\" "
                      "item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" "
                      "item 0 \"\" item 0 \"\" item 0 \"\" } } truncate 70",
                      "identify.addresses-past-the-end.txt",
                      2},
        StructureCase{{"identify"}, "", "identify.empty.txt", 2},
        StructureCase{{"inspect"}, "FILENAME.QDM", "structure.directory.txt", 0},
        // Texts with what their quotes escape: a double quote, a backslash, a line break.
        StructureCase{{"inspect"},
                      R"(zeros 62 record { item 0x10 "a\x09b\\c\"d" item 0x13 "甲\n乙" } u16 0)",
                      "structure.quoted.txt",
                      2},
        StructureCase{{"inspect"}, "MEISHI.QDM", "structure.cards.txt", 0},
        StructureCase{{"inspect"}, "ADDRESS.QDM", "structure.addresses.txt", 0},
        StructureCase{{"inspect", "--type=addresses"},
                      "zeros 16 datalength { zeros 32 packet 3 11 { item 0 \"読\" item 0 \"名\" "
                      "item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" "
                      "item 0 \"\" item 0 \"\" item 0 \"\" } } truncate 70",
                      "structure.damaged.txt",
                      2},
        StructureCase{{"inspect"},
                      "zeros 62 record { item 0x13 \"甲\" } u16 8",
                      "structure.length-word-last.txt",
                      2},
        // A record found cut short after its items: the anomaly stands under the record.
        StructureCase{{"inspect"},
                      "zeros 62 record len=40 { item 0x13 \"甲\" item 0x14 \"03\" }",
                      "structure.record-cut.txt",
                      2}),
    [](const auto& info) { return std::to_string(info.index); });

// A file that reads as another format than the command's, or as none, is refused with one
// line saying what it reads as; nothing is written, not even the file that -o names.
struct WrongKindCase {
  // Serves as the test's name as well, so it follows the same rule as above: letters, digits and
  // underscores, with no two alike in the suite.
  const char* name;
  // The export command that is given the wrong file. It is one word, because the test adds the
  // options itself.
  const char* command;
  std::string file;  // a sample's name, or a fixture description
  // The rest of the one line on standard error, without its line break. It holds both pieces of
  // advice: the command that suits the file, where there is one, and what --force would do.
  std::string said;  // after "FILE: this reads as "
};

void PrintTo(const WrongKindCase& c, std::ostream* os) {
  *os << c.name;
}

// A plain TEST further down uses the same name. The two do not clash, because googletest registers
// the parameterized tests under the instantiation's prefix, as Files/WrongKindTest.
class WrongKindTest : public ::testing::TestWithParam<WrongKindCase> {};

TEST_P(WrongKindTest, WritesNothingAndSaysWhatTheFileReadsAs) {
  const std::string& file = GetParam().file;
  // A sample is copied into a temporary file here and not read in place, so that the output file
  // can be named in a folder that belongs to this test.
  const TempFile fixture(file.ends_with(".QDM") ? ReadBinaryFile(SamplePath(file))
                                                : BuildFixture(file));
  const std::string target = fixture.dir() + "/out.csv";
  // The refusal must read the same with and without --strict: what the file is gets settled before
  // the question of damage arises. Otherwise the strict run would report an anomaly of the wrong
  // format.
  for (const bool strict : {false, true}) {
    std::vector<std::string> args = {GetParam().command, "-o", target, fixture.path()};
    // --strict is added after the file's path, which also relies on options being accepted behind
    // the operands.
    if (strict) args.push_back("--strict");
    ExpectResult(
        RunProgram(quarn_PATH, args),
        {"", "quarn: " + ShownPath(fixture.path()) + ": this reads as " + GetParam().said + "\n",
         2});
    // Shows that the refusal comes before the output file is created. The check is inside the
    // loop, so the second run cannot hide what the first left behind.
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

// The advice depends on what was found. A card or address file, even a damaged one, gets the name
// of the command that reads it. A file that is none of the formats, or empty, is sent to identify
// for the reason, since no command would suit it. --force is offered in each of these cases.
INSTANTIATE_TEST_SUITE_P(
    Files, WrongKindTest,
    ::testing::Values(
        WrongKindCase{"AddressFileAsCards", "cards", "ADDRESS.QDM",
                      "an address file; nothing written: try 'quarn addresses', or --force "
                      "reads it as a card file"},
        WrongKindCase{"CardFileAsAddresses", "addresses", "MEISHI.QDM",
                      "a card file; nothing written: try 'quarn cards', or --force reads it as "
                      "an address file"},
        WrongKindCase{"DamagedCardFileAsAddresses", "addresses",
                      "zeros 62 record { item 0x13 \"甲\" }",
                      "a damaged card file; nothing written: try 'quarn cards', or --force "
                      "reads it as an address file"},
        WrongKindCase{"TextAsCards", "cards", "raw 23 20 51 75 61 72 6e 0a 0a 48 69 0a",
                      "no card file, address file or document list; nothing written: "
                      "'quarn identify' tells why, "
                      "or --force reads it as a card file"},
        WrongKindCase{"EmptyFileAsAddresses", "addresses", "",
                      "an empty file; nothing written: 'quarn identify' tells why, or --force "
                      "reads it as an address file"}),
    [](const auto& info) { return info.param.name; });

// With --force a file is read as the command says whatever it reads as; the damage that
// follows ends with the command that reads the file intact.
TEST(WrongKindTest, ForceReadsItAnywayAndNamesTheCommandThatReadsItIntact) {
  // Both runs end with status 2, but they differ in their output: without --strict the records
  // that could be made out are written, with it nothing is.
  for (const bool strict : {false, true}) {
    std::vector<std::string> args = {"cards", "--force", SamplePath("ADDRESS.QDM")};
    if (strict) args.push_back("--strict");
    const ProgramResult result = RunProgram(quarn_PATH, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out.empty(), strict);
    const std::string hint = "quarn: " + ShownPath(SamplePath("ADDRESS.QDM")) +
                             ": this reads as an address file; try 'quarn addresses'\n";
    // An ASSERT, because the subtraction in the next check would wrap around if the messages were
    // shorter than the hint, and substr would then throw.
    ASSERT_GE(result.err.size(), hint.size());
    // Compares only the end of the messages. The anomalies before it depend on how address bytes
    // happen to look when read as cards, which this test does not pin.
    EXPECT_EQ(result.err.substr(result.err.size() - hint.size()), hint);
  }
}

// A copy whose text lost a byte here and there keeps the lengths, end marks and item types of
// its format: it is that format damaged, exported with its anomalies, however few of its records
// still hold text. A file whose structure does not hold as well stays none of the formats.
TEST(DamagedTextTest, AFileWithFlippedBytesInItsTextIsItsFormatDamaged) {
  struct Flipped {
    const char* sample;
    const char* command;
    // Positions in the sample itself, so they hold only for the samples as they are now: a changed
    // sample needs new offsets. Each must fall into the text of a different record's name, since
    // the test counts two damaged fields.
    std::vector<std::size_t> offsets;  // the first code of a name
  };
  // Two of the three records in each sample are hit, so fewer than half keep their text whole. The
  // file must still be taken for its format, because lengths, end marks and item types are
  // untouched.
  for (const Flipped& flipped : {Flipped{"MEISHI.QDM", "cards", {123, 291}},
                                 Flipped{"ADDRESS.QDM", "addresses", {78, 300}}}) {
    SCOPED_TRACE(flipped.sample);
    std::string bytes = ReadBinaryFile(SamplePath(flipped.sample));
    // The byte 0x7f is no character, as the case with "raw 41 7f" above shows, and overwriting one
    // byte moves nothing else. The structure of the file stays exactly as it was.
    for (const std::size_t offset : flipped.offsets) bytes[offset] = '\x7f';
    const TempFile file(bytes);
    const ProgramResult result = RunProgram(quarn_PATH, {flipped.command, "-fjsonl", file.path()});
    // Both runs use the same path, so their messages can be compared whole. Equal results mean
    // that the file was accepted without --force.
    EXPECT_EQ(result, RunProgram(quarn_PATH, {flipped.command, "-fjsonl", "--force", file.path()}));
    EXPECT_EQ(result.status, 2);
    // JSON Lines writes one line a record, so three line breaks mean that the records with damaged
    // text are exported along with the intact one.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3);
    EXPECT_TRUE(
        result.err.ends_with(": 3 records read, 3 written; 2 anomalies: 2 fields with "
                             "codes that are no character\n"))
        << result.err;
    // identify has to agree with the export: the format named, with "damaged" before it. The
    // command's first letter is enough to tell the two cases apart.
    EXPECT_TRUE(
        RunProgram(quarn_PATH, {"identify", file.path()})
            .out.starts_with(std::string("damaged ") +
                             (flipped.command[0] == 'c' ? "card file: " : "address file: ")));
  }
}

// Read as cards or addresses, a document list would show its passwords' bytes as text: the
// other commands refuse it, whole, cut short, or with half its slots of unknown kinds, and
// --force does not change that.
TEST(PasswordTest, OnlyTheDirectoryCommandReadsADirectoryFile) {
  // The variants below are made from these bytes. The one of 250 bytes ends within a slot, since
  // nine slots take 9 * 27 = 243 bytes and seven are left over. The last has one slot of a known
  // kind and one of a kind outside the table.
  const std::string whole = ReadBinaryFile(SamplePath("FILENAME.QDM"));
  for (const std::string& bytes :
       {whole, whole.substr(0, 250), BuildFixture(kEvenlyKnownAndUnknownKinds)}) {
    const TempFile file(bytes);
    for (const char* command : {"cards", "addresses"}) {
      for (const bool force : {false, true}) {
        std::vector<std::string> args = {command, "-f", "json", file.path()};
        // Inserted right after the command, so the file's path stays last. --force gives way here,
        // unlike in the cases of WrongKindTest: overriding the format would print the passwords
        // that the directory command masks.
        if (force) args.insert(args.begin() + 1, "--force");
        ExpectResult(RunProgram(quarn_PATH, args),
                     {"",
                      "quarn: " + ShownPath(file.path()) +
                          ": this reads as a document list; nothing written, so that its "
                          "passwords stay masked: try 'quarn directory'\n",
                      2});
      }
      // inspect refuses too when --type names another format. Its answer goes to standard output
      // without the program's name or the path, as its other findings do, and the status is 2.
      ExpectResult(
          RunProgram(quarn_PATH, {"inspect", std::string("--type=") + command, file.path()}),
          {"this reads as a document list, which is inspected as one alone, so that its "
           "passwords stay masked\n",
           "", 2});
    }
  }
}

// A card file whose header holds bytes of directory kinds reads best as cards, and so --force
// exports it as the command without it does.
TEST(PasswordTest, CardsWithKindBytesInTheirHeaderAreExportedWithForce) {
  // The header is laid out as if slots began at 0, 27 and 54: one kind byte and 26 zeros twice,
  // then a kind byte and seven zeros, which makes 27 + 27 + 8 = 62 bytes. The card record that
  // follows is whole, and that must outweigh the likeness.
  const TempFile file(BuildFixture(
      "raw 06 zeros 26 raw 06 zeros 26 raw 06 zeros 7 record { item 0x13 \"甲\" } u16 0"));
  // Run first without --force to get the reference. Its status is checked because two equal
  // refusals would also satisfy the comparison below.
  const ProgramResult plain = RunProgram(quarn_PATH, {"cards", "-f", "json", file.path()});
  EXPECT_EQ(plain.status, 0) << plain.err;
  ExpectResult(RunProgram(quarn_PATH, {"cards", "--force", "-f", "json", file.path()}), plain);
}

// One command line that must be turned down. Each case pins one message word for word, so changing
// the wording in the program means changing it here as well.
struct UsageCase {
  // Becomes the test's name and describes the mistake, so it has to be unique among the many
  // cases.
  const char* name;
  // The whole command line after the program's name. The words "f", "g" and "d" stand for files
  // and folders that are never looked up.
  std::vector<std::string> args;
  // Without the leading "quarn: " and without the line that points to --help, both of which the
  // test adds.
  std::string message;
};

// Names the case in a failure report. The arguments can be read from the table under that name.
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

// Needs no temporary file, since the arguments are judged before any input is touched.
class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

// Usage errors are found before the file is opened, so the file named need not exist.
TEST_P(UsageErrorTest, SaysWhatWasWrongAndExitsWith1) {
  // Status 1 keeps a wrong call apart from damaged or refused input, which gives 2. Standard
  // output must stay empty, so a pipeline never receives half an answer.
  ExpectResult(
      RunProgram(quarn_PATH, GetParam().args),
      {"", "quarn: " + GetParam().message + "\nTry 'quarn --help' for more information.\n", 1});
}

// A command is suggested up to two slips away. A missing, added or wrong letter counts as one, and
// so do two neighbours swapped: "cnvrt" lacks two letters of "convert" and gets the hint, "cnvt"
// lacks three and gets none. "idnetfiy" has two swaps and still passes, and one more letter is too
// much. A word that is written as a path gets no suggestion. For convert, an option is refused
// only when none of the listed formats can use it, so "csv,json" with --fold fails for want of
// vCard. "json," is a list whose second format is empty.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageErrorTest,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "missing command"},
        // A first word that is no command and names nothing: a mistyped path, or command.
        UsageCase{"UnknownCommand", {"export", "f"}, Quoted("export") + ": no such file or folder"},
        UsageCase{
            "MisspelledCommand",
            {"convrt", "d"},
            Quoted("convrt") + ": no such file or folder; did you mean " + Quoted("convert") + "?"},
        UsageCase{
            "CommandTwoSlipsAway",
            {"cnvrt", "d"},
            Quoted("cnvrt") + ": no such file or folder; did you mean " + Quoted("convert") + "?"},
        UsageCase{
            "CommandThreeSlipsAway", {"cnvt", "d"}, Quoted("cnvt") + ": no such file or folder"},
        UsageCase{"CommandWithLettersSwapped",
                  {"idnetify", "f"},
                  Quoted("idnetify") + ": no such file or folder; did you mean " +
                      Quoted("identify") + "?"},
        // Two letters swapped are one slip: with a letter left out, two.
        UsageCase{"CommandWithLettersSwappedAndOneLeftOut",
                  {"idnetfy", "f"},
                  Quoted("idnetfy") + ": no such file or folder; did you mean " +
                      Quoted("identify") + "?"},
        UsageCase{"CommandWithTwoPairsSwapped",
                  {"idnetfiy", "f"},
                  Quoted("idnetfiy") + ": no such file or folder; did you mean " +
                      Quoted("identify") + "?"},
        UsageCase{"CommandWithTwoPairsSwappedAndOneAdded",
                  {"idnetfiyy", "f"},
                  Quoted("idnetfiyy") + ": no such file or folder"},
        // Three slips from directory, though letters alike stand near each other.
        UsageCase{"ThreeSlipsAwayWithLettersNearby",
                  {"iirdetory", "f"},
                  Quoted("iirdetory") + ": no such file or folder"},
        UsageCase{"ThreeOtherSlipsAwayWithLettersNearby",
                  {"direcwtfoy", "f"},
                  Quoted("direcwtfoy") + ": no such file or folder"},
        UsageCase{
            "CommandWithALetterAdded",
            {"cardss", "f"},
            Quoted("cardss") + ": no such file or folder; did you mean " + Quoted("cards") + "?"},
        UsageCase{"CommandInCapitals",
                  {"Addresses", "f"},
                  Quoted("Addresses") + ": no such file or folder; did you mean " +
                      Quoted("addresses") + "?"},
        UsageCase{
            "HelpMisspelled",
            {"hlep"},
            Quoted("hlep") + ": no such file or folder; did you mean " + Quoted("help") + "?"},
        UsageCase{
            "PathLikeACommand", {"./cards"}, QuotedPath("./cards") + ": no such file or folder"},
        UsageCase{
            "HelpOfNoCommand",
            {"help", "inspct"},
            "no such command: " + Quoted("inspct") + "; did you mean " + Quoted("inspect") + "?"},
        UsageCase{"HelpOfAPath", {"help", "/"}, "no such command: " + Quoted("/")},
        UsageCase{"MissingFile", {"cards"}, "missing FILE"},
        UsageCase{"ExtraOperand", {"identify", "f", "g"}, "extra operand " + Quoted("g")},
        UsageCase{"MissingPath", {"convert", "-r"}, "missing PATH"},
        UsageCase{"StandardInputTwice",
                  {"cards", "-", "f", "-"},
                  "standard input (-) can be read only once"},
        UsageCase{"StandardInputForConvert",
                  {"convert", "-"},
                  "convert names its files after its inputs, so it reads no standard input"},
        UsageCase{"TwoFormatsForAnExport",
                  {"cards", "-f", "csv,json", "f"},
                  "one format at a time; 'quarn convert' writes several"},
        UsageCase{"BothVcardVersionsForConvert",
                  {"convert", "-f", "vcard", "-fvcard4", "d"},
                  "vcard and vcard4 would both be written to .vcf files; choose one"},
        UsageCase{"EncodingWithoutCsvForConvert",
                  {"convert", "-f", "vcard,json", "-e", "cp932", "d"},
                  "--encoding applies to csv and tsv"},
        UsageCase{"JapaneseHeaderForJson",
                  {"cards", "-f", "json", "--header=ja", "f"},
                  "--header applies to csv and tsv"},
        UsageCase{"JapaneseHeaderForAContactLayout",
                  {"cards", "--layout=google", "--header=ja", "f"},
                  "--header applies to the records layout; the others name their own columns"},
        UsageCase{"UnknownHeader",
                  {"cards", "--header=kanji", "f"},
                  "invalid argument " + Quoted("kanji") + " for " + Quoted("--header") +
                      " (choose ascii, ja)"},
        UsageCase{"StrictForConvert",
                  {"convert", "--strict", "d"},
                  "--strict applies to directory, cards and addresses"},
        UsageCase{
            "RecursiveForAnExport", {"cards", "-r", "f"}, "--recursive applies to convert only"},
        UsageCase{"ForceForInspect",
                  {"inspect", "--force", "f"},
                  "the export options do not apply to inspect"},
        UsageCase{"UnknownFormatInAList",
                  {"convert", "-f", "vcard,xls", "d"},
                  "invalid argument " + Quoted("xls") + " for " + Quoted("--format") +
                      " (choose csv, tsv, json, jsonl, vcard, vcard4)"},
        UsageCase{"UnknownLongOption",
                  {"cards", "--colour", "f"},
                  "unrecognized option " + Quoted("--colour")},
        UsageCase{"AmbiguousAbbreviation",
                  {"cards", "--n", "f"},
                  "option " + Quoted("--n") + " is ambiguous"},
        UsageCase{"UnknownShortOption", {"-x"}, "invalid option -- " + Quoted("x")},
        UsageCase{"MissingArgument",
                  {"cards", "f", "--format"},
                  "option " + Quoted("--format") + " requires an argument"},
        UsageCase{"MissingShortArgument",
                  {"cards", "f", "-o"},
                  "option requires an argument -- " + Quoted("o")},
        UsageCase{"FlagWithArgument",
                  {"cards", "--strict=yes", "f"},
                  "option " + Quoted("--strict") + " doesn't allow an argument"},
        UsageCase{"UnknownFormat",
                  {"cards", "-f", "xml", "f"},
                  "invalid argument " + Quoted("xml") + " for " + Quoted("--format") +
                      " (choose csv, tsv, json, jsonl, vcard, vcard4)"},
        UsageCase{"UnknownEncoding",
                  {"cards", "--enc=latin1", "f"},
                  "invalid argument " + Quoted("latin1") + " for " + Quoted("--encoding") +
                      " (choose utf-8, utf-8-bom, cp932)"},
        UsageCase{"UnknownNewline",
                  {"cards", "--newline=cr", "f"},
                  "invalid argument " + Quoted("cr") + " for " + Quoted("--newline") +
                      " (choose lf, crlf)"},
        UsageCase{"VcardOfTheDirectory",
                  {"directory", "-f", "vcard", "f"},
                  "vCard output is for cards and addresses"},
        UsageCase{"JsonInCp932",
                  {"cards", "-f", "json", "-e", "cp932", "f"},
                  "JSON output is UTF-8 only"},
        UsageCase{"VcardWithAByteOrderMark",
                  {"cards", "-f", "vcard", "-e", "utf-8-bom", "f"},
                  "vCard output is UTF-8 only"},
        UsageCase{"VcardWithLf",
                  {"cards", "-f", "vcard4", "--newline=lf", "f"},
                  "vCard lines always end in crlf"},
        UsageCase{"HeaderOptionForJson",
                  {"cards", "-f", "jsonl", "--no-header", "f"},
                  "--no-header applies to csv and tsv"},
        UsageCase{"ExportOptionForIdentify",
                  {"identify", "-f", "csv", "f"},
                  "the export options do not apply to identify"},
        UsageCase{"UnknownType",
                  {"inspect", "-t", "memo", "f"},
                  "invalid argument " + Quoted("memo") + " for " + Quoted("--type") +
                      " (choose directory, cards, addresses)"},
        UsageCase{
            "TypeForAnExport", {"cards", "--type=cards", "f"}, "--type applies to inspect only"},
        UsageCase{"CountThatIsNoNumber",
                  {"cards", "--max-anomalies=-1", "f"},
                  "invalid count " + Quoted("-1")},
        UsageCase{"CountWithATail",
                  {"cards", "--max-anomalies=3x", "f"},
                  "invalid count " + Quoted("3x")},
        UsageCase{"EmptyCount", {"cards", "--max-anomalies=", "f"}, "invalid count " + Quoted("")},
        UsageCase{"EmptyFormat",
                  {"cards", "--format=", "f"},
                  "invalid argument " + Quoted("") + " for " + Quoted("--format") +
                      " (choose csv, tsv, json, jsonl, vcard, vcard4)"},
        UsageCase{"FormatListEndingInAComma",
                  {"cards", "--format=json,", "f"},
                  "invalid argument " + Quoted("") + " for " + Quoted("--format") +
                      " (choose csv, tsv, json, jsonl, vcard, vcard4)"},
        UsageCase{"BoundAndAllAnomalies",
                  {"cards", "--max-anomalies=3", "--all-anomalies", "f"},
                  "--max-anomalies and --all-anomalies exclude each other"},
        UsageCase{"AnomalyOptionForInspect",
                  {"inspect", "--all-anomalies", "f"},
                  "the export options do not apply to inspect"},
        UsageCase{"FormulasInJson",
                  {"cards", "-f", "json", "--escape-formulas", "f"},
                  "--escape-formulas applies to csv and tsv"},
        UsageCase{"NoClobberWithoutOutput",
                  {"cards", "--no-clobber", "f"},
                  "--no-clobber applies to --output"},
        UsageCase{
            "UnknownFold",
            {"cards", "-fvcard", "--fold=80", "f"},
            "invalid argument " + Quoted("80") + " for " + Quoted("--fold") + " (choose 75, none)"},
        UsageCase{"FoldForCsv", {"cards", "--fold=none", "f"}, "--fold applies to vCard"},
        UsageCase{"FolderForJson",
                  {"cards", "-fjson", "--output-dir=d", "f"},
                  "--output-dir applies to vCard"},
        UsageCase{"FolderAndFile",
                  {"cards", "-fvcard", "--output-dir=d", "-o", "x", "f"},
                  "--output and --output-dir exclude each other"},
        UsageCase{"UnknownPhones",
                  {"cards", "--phones=e164", "f"},
                  "invalid argument " + Quoted("e164") + " for " + Quoted("--phones") +
                      " (choose stored, dialable)"},
        UsageCase{"PhonesForVcard",
                  {"addresses", "-fvcard4", "--phones=dialable", "f"},
                  "--phones applies to the csv, tsv and json of cards and addresses"},
        UsageCase{"UnknownLayout",
                  {"cards", "--layout=yahoo", "f"},
                  "invalid argument " + Quoted("yahoo") + " for " + Quoted("--layout") +
                      " (choose records, google, atena, outlook)"},
        UsageCase{"LayoutForTsv",
                  {"cards", "-ftsv", "--layout=atena", "f"},
                  "--layout applies to the csv of cards and addresses"},
        UsageCase{"LayoutOfTheDirectory",
                  {"directory", "--layout=google", "f"},
                  "--layout applies to the csv of cards and addresses"},
        UsageCase{"PhonesWithALayout",
                  {"cards", "--layout=google", "--phones=dialable", "f"},
                  "--phones applies to the records layout; the others are always dialable"},
        UsageCase{"ContactOptionForInspect",
                  {"inspect", "--fold=none", "f"},
                  "the export options do not apply to inspect"},
        UsageCase{
            "RecursiveForIdentify", {"identify", "-r", "f"}, "--recursive applies to convert only"},
        UsageCase{
            "TypeForConvert", {"convert", "-t", "cards", "d"}, "--type applies to inspect only"},
        UsageCase{"FolderForConvert",
                  {"convert", "--output-dir=x", "d"},
                  "--output-dir applies to directory, cards and addresses"},
        UsageCase{"StrictForIdentify",
                  {"identify", "--strict", "f"},
                  "the export options do not apply to identify"},
        UsageCase{"CategoryWithoutItsColumnForConvert",
                  {"convert", "-f", "csv,tsv", "--layout=atena", "--category=x", "d"},
                  "--category applies to vCard and the google and outlook layouts"},
        UsageCase{"FoldWithoutVcardForConvert",
                  {"convert", "-f", "csv,json", "--fold=none", "d"},
                  "--fold applies to vCard"},
        UsageCase{"NewlineForVcardAloneForConvert",
                  {"convert", "-f", "vcard4", "--newline=lf", "d"},
                  "vCard lines always end in crlf"},
        UsageCase{"LayoutWithoutCsvForConvert",
                  {"convert", "-f", "tsv,vcard", "--layout=atena", "d"},
                  "--layout applies to the csv of cards and addresses"},
        UsageCase{"NoClobberForConvert",
                  {"convert", "--no-clobber", "-o", "out", "d"},
                  "--no-clobber applies to directory, cards and addresses"},
        UsageCase{"NoClobberOfStandardOutput",
                  {"cards", "--no-clobber", "-o", "-", "f"},
                  "--no-clobber applies to --output"}),
    [](const auto& info) { return info.param.name; });

// Options that a format or a command takes, where a slip in the option table would refuse
// them: each run on the card sample, with what its output shows of the option.
struct TakenCase {
  // Becomes the test's name. It says which option is taken by which format, as that pairing is
  // what the case is about.
  const char* name;
  // Must form a complete, valid call once the path is appended, since the run has to end with
  // status 0 and no messages.
  std::vector<std::string> args;  // before the sample's path
  // A piece of output that would not be there if the option were accepted but ignored, or, for an
  // option that names the default, a piece showing that the export went through.
  std::string shows;              // in the output
};

// Prints the short name for the failure report, as the other overloads do for their cases.
void PrintTo(const TakenCase& c, std::ostream* os) {
  *os << c.name;
}

// The counterpart of UsageErrorTest: that one pins which combinations are refused, this one that
// neighbouring combinations are not.
class TakenOptionTest : public ::testing::TestWithParam<TakenCase> {};

TEST_P(TakenOptionTest, IsTakenAndShowsInTheOutput) {
  std::vector<std::string> args = GetParam().args;
  args.push_back(SamplePath("MEISHI.QDM"));
  const ProgramResult run = RunProgram(quarn_PATH, args);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // Searches for a fragment and does not compare with a golden file, so a case depends on the
  // option's effect and not on the whole export. The output is printed on failure, because "not
  // found" alone would say little.
  EXPECT_NE(run.out.find(GetParam().shows), std::string::npos) << run.out;
}

// "[\r\n{" and "}\r\n{" show the line end between the parts of JSON, where CRLF is not the
// default. The Google case shows the category placed in front of the standing group, with " ::: "
// between them.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, TakenOptionTest,
    ::testing::Values(
        TakenCase{"NewlineForJson", {"cards", "-f", "json", "--newline=crlf"}, "[\r\n{"},
        TakenCase{"NewlineForJsonLines", {"cards", "-f", "jsonl", "--newline=crlf"}, "}\r\n{"},
        TakenCase{"Utf8ForJson", {"cards", "-f", "json", "--encoding=utf-8"}, "{\"file_type\""},
        TakenCase{"CategoryForTheGoogleLayout",
                  {"cards", "--layout=google", "--category=展示会"},
                  "展示会 ::: * myContacts"}),
    [](const auto& info) { return info.param.name; });

// "--hel" is there for the rule that a long option may be cut short as long as it stays
// unambiguous. "--n" in the table above is the case where it does not.
TEST(CommandLineTest, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"--help", "-h", "--hel"}) {
    const ProgramResult help = RunProgram(quarn_PATH, {option});
    // rfind with position 0 can match only at the very start, so comparing with 0 asks whether the
    // output begins with the usage line. The rest of the help text is not pinned.
    EXPECT_EQ(help.out.rfind("Usage: quarn directory|cards|addresses [OPTION]... FILE...\n", 0),
              0u);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);
  }
  // Adjacent string literals are joined by the compiler, so QUARN_PROJECT_VERSION must be defined
  // as a quoted string. The version printed then has to be the one this test was built with.
  ExpectResult(RunProgram(quarn_PATH, {"-V"}), {"quarn " QUARN_PROJECT_VERSION "\n", "", 0});
}

// quarn help is the whole help, help COMMAND that command's, as COMMAND --help is; the help of
// a PATH is the whole help.
TEST(CommandLineTest, HelpOfACommand) {
  // The reference for the three comparisons that follow. Its own content is checked by the test
  // before this one.
  const ProgramResult whole = RunProgram(quarn_PATH, {"--help"});
  ExpectResult(RunProgram(quarn_PATH, {"help"}), whole);
  ExpectResult(RunProgram(quarn_PATH, {"help", "help"}), whole);
  // A copy, so that a help that failed to end the run would convert it beside the copy.
  const TempFile device(ReadBinaryFile(SamplePath("MEISHI.QDM")), "MEISHI.QDM");
  // Here the first word is a path and no command, so the run would be a conversion if --help did
  // not take precedence.
  ExpectResult(RunProgram(quarn_PATH, {device.path(), "--help"}), whole);
  // What follows the command's name is passed over: the word "ignored" is neither an error nor a
  // file to open.
  const ProgramResult cards = RunProgram(quarn_PATH, {"help", "cards", "ignored"});
  EXPECT_EQ(cards.out.rfind("Usage: quarn directory|cards|addresses [OPTION]... FILE...\n", 0), 0u);
  // One command's help starts with the same usage line as the whole help, so the beginning cannot
  // tell them apart. The smaller size shows that the rest was left out.
  EXPECT_LT(cards.out.size(), whole.out.size());
  EXPECT_EQ(cards.status, 0);
  ExpectResult(RunProgram(quarn_PATH, {"cards", "--help"}), cards);
  // The option before the command must give the same as after it, so the program has to read on
  // past -h before it decides which help to print.
  ExpectResult(RunProgram(quarn_PATH, {"-h", "cards"}), cards);
}

TEST(CommandLineTest, OptionsGoAnywhereAndDoubleDashEndsThem) {
  // One golden file serves both orders. An option before the command, cut to "--form", and one
  // after the file must lead to the same bytes.
  const std::string expected = ReadBinaryFile(testing::GoldenPath("cards.json"));
  ExpectResult(RunProgram(quarn_PATH, {"--form=json", "cards", SamplePath("MEISHI.QDM")}),
               {expected, "", 0});
  ExpectResult(RunProgram(quarn_PATH, {"cards", SamplePath("MEISHI.QDM"), "-fjson"}),
               {expected, "", 0});
  // After "--" the word "-f" is a file's name and no longer an option. The proof is the message:
  // the program tries to open it and fails, where an option without its value would have been a
  // usage error.
  ExpectResult(RunProgram(quarn_PATH, {"cards", "--", "-f"}),
               {"", "quarn: cannot open " + QuotedPath("-f") + ": No such file or directory\n", 1});
}

TEST(CommandLineTest, OutputOptionWritesTheFile) {
  // Made for its folder, which is removed with it. The empty file in it plays no part.
  const TempFile place("");
  const std::string target = place.dir() + "/cards.csv";
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", target, SamplePath("MEISHI.QDM")}),
               {"", "", 0});
  // Compared byte by byte, so line ends must not be changed on the way into the file.
  EXPECT_EQ(ReadBinaryFile(target), ReadBinaryFile(testing::GoldenPath("cards.csv")));
  // Missing folders on the way to the output file are not created. The message names the whole
  // path, and the status is 1 as for other files that cannot be opened.
  const std::string missing = place.dir() + "/no/such/dir.csv";
  ExpectResult(
      RunProgram(quarn_PATH, {"cards", "--output=" + missing, SamplePath("MEISHI.QDM")}),
      {"",
       "quarn: cannot open " + QuotedPath(missing) + " for writing: No such file or directory\n",
       1});
}

// A card export to a file of --output decides by its own walk what the check before it decides
// for standard output: each file gives the same messages and status both ways, the target
// holds what standard output got where anything is written and is left as it was where the
// file is refused, and no temporary file stays behind.
struct OutputFileCase {
  // Becomes the test's name. The names say what is special about the input, while the expected
  // text comes from the program's own first run.
  const char* name;
  // Recognized as a sample by its ending, in the same way as in StructureCase.
  std::string file;  // a sample's name, or a fixture description
  // Options beyond the cards command, which the test supplies. They must not include an output
  // option, because the test adds -o itself for the second kind of run.
  std::vector<std::string> options;
  // Checked against the run to standard output. The run to a file is then held to that run, so
  // this number covers both.
  int status;
};

// Keeps failure reports to the case's name, since the file member may be a long description.
void PrintTo(const OutputFileCase& c, std::ostream* os) {
  *os << c.name;
}

// No expected output is stored for these cases: the run to standard output is the measure for the
// runs to a file.
class ExportToAFileTest : public ::testing::TestWithParam<OutputFileCase> {};

TEST_P(ExportToAFileTest, SaysAndWritesWhatStandardOutputGets) {
  const OutputFileCase& c = GetParam();
  // The input always lies in a folder of its own, as the count of files at the end of the loop
  // needs a folder that starts with just this one file.
  const TempFile fixture(c.file.ends_with(".QDM") ? ReadBinaryFile(SamplePath(c.file))
                                                  : BuildFixture(c.file));
  std::vector<std::string> args = {"cards"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back(fixture.path());
  // The reference run. It comes before any file is written, and the loop compares both its runs
  // with it.
  const ProgramResult shown = RunProgram(quarn_PATH, args);
  EXPECT_EQ(shown.status, c.status);
  const std::string target = fixture.dir() + "/out.csv";
  // The order matters: the first round needs the target to be absent, and the second replaces
  // whatever the first may have written with a known text.
  for (const bool existing : {false, true}) {
    // The stream is a temporary, so it is closed at the end of the statement and "before" is on
    // disk when the program starts.
    if (existing) std::ofstream(target, std::ios::binary) << "before";
    std::vector<std::string> toFile = args;
    // The pair goes in directly after "cards", ahead of the case's own options and the path.
    toFile.insert(toFile.begin() + 1, {"-o", target});
    const ProgramResult written = RunProgram(quarn_PATH, toFile);
    EXPECT_EQ(written.status, shown.status);
    // The messages must agree to the letter, which means that they may not mention the output
    // file.
    EXPECT_EQ(testing::Escaped(written.err), testing::Escaped(shown.err));
    EXPECT_EQ(written.out, "");
    // A run counts as refused when it failed and wrote nothing. A damaged file that is exported
    // has status 2 as well, but its output is not empty, and an intact file without options has at
    // least its header row.
    const bool refused = shown.status != 0 && shown.out.empty();
    // A refusal leaves no trace: no file where none was, and the old content where there was one.
    // In the remaining cases the target must hold exactly what went to standard output.
    if (refused && !existing) {
      EXPECT_FALSE(std::filesystem::exists(target));
    } else {
      EXPECT_EQ(testing::Escaped(ReadBinaryFile(target)),
                testing::Escaped(refused ? "before" : shown.out));
    }
    // Counts the folder's entries to catch a temporary file left behind. Expected are the input
    // and the target, or the input alone when a refused run had no target to keep. A leftover
    // would make it one more.
    const auto entries = std::distance(std::filesystem::directory_iterator(fixture.dir()),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, refused && !existing ? 1 : 2);
  }
}

// Bytes after the end mark are judged differently with and without cards: with one readable card
// the status is 0, without any it is 2. "zeros 60 u16 0" is just 62 bytes long, so the end mark
// falls inside the header and none follows it. Whether a case is refused or exported with warnings
// is not stated here, as the test takes that from the first run.
INSTANTIATE_TEST_SUITE_P(
    Files, ExportToAFileTest,
    ::testing::Values(
        OutputFileCase{"Intact", "MEISHI.QDM", {}, 0},
        OutputFileCase{"IntactStrictTsv", "MEISHI.QDM", {"--strict", "-f", "tsv"}, 0},
        // The check's end mark and size: a file of no cards is intact only where its end mark
        // ends it.
        OutputFileCase{"NoCards", "zeros 62 u16 0", {}, 0},
        OutputFileCase{"NoCardsAndBytesAfterTheEndMark", "zeros 62 u16 0 raw 41 42", {}, 2},
        OutputFileCase{"EndMarkAfterAShortHeader", "zeros 60 u16 0", {}, 2},
        OutputFileCase{"OneCardAndBytesAfterTheEndMark",
                       "zeros 62 record { item 0x13 \"甲\" } u16 0 raw 41",
                       {},
                       0},
        // Damage found at the end of the walk, exported with its messages or, with --strict,
        // refused.
        OutputFileCase{"NoEndMark", "zeros 62 record { item 0x13 \"甲\" }", {}, 2},
        OutputFileCase{"NoEndMarkStrict", "zeros 62 record { item 0x13 \"甲\" }", {"--strict"}, 2},
        OutputFileCase{"UnknownItemType",
                       "zeros 62 record { item 0x13 \"甲\" item 0x1F \"乙\" } u16 0",
                       {},
                       2},
        OutputFileCase{"AddressFile", "ADDRESS.QDM", {}, 2},
        OutputFileCase{"DocumentList", "DIRECTRY.QDM", {}, 2}, OutputFileCase{"Empty", "", {}, 2}),
    [](const auto& info) { return info.param.name; });

// A file that cannot be read ends the export to a file as it ends the one to standard output.
TEST(ExportToAFileTest, AnUnreadableInputIsSaidAndEndsTheRun) {
  // Gives a folder that exists, so that the missing input is the one thing that can go wrong.
  const TempFile place("");
  const std::string missing = place.dir() + "/missing.qdm";
  const std::string target = place.dir() + "/out.csv";
  // The message is taken from this run and not written out, because the point is that both ways
  // say the same. The status is pinned at 1, which tells an unreadable file from a damaged one.
  const ProgramResult shown = RunProgram(quarn_PATH, {"cards", missing});
  EXPECT_EQ(shown.status, 1);
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", target, missing}),
               {"", shown.err, shown.status});
  // The target must not be created for an input that could not be opened, or an empty file would
  // look like an export without records.
  EXPECT_FALSE(std::filesystem::exists(target));
}

// The rows of the UTF-8 form written at once escape as the rest: a double quote doubled in
// CSV, a line break kept inside the quotes, TSV's escape of a line break, the "'" of a formula; a
// row too long for one reservation of room goes character by character.
TEST(DelimitedRowTest, RowsEscapeTheirCells) {
  // Types 0x10, 0x13, 0x14 and 0x15 fill columns 0, 3, 4 and 5. Two cells begin with a character
  // that starts a formula, one has a line break and one both a double quote and a line break, so
  // each kind of escape occurs in a single row.
  const std::string file = BuildFixture(
      "zeros 62 record { item 0x10 \"=1\" item 0x13 \"a\\nb\" item 0x14 \"c\\\"d\\ne\" "
      "item 0x15 \"+f\" } u16 0");
  // The apostrophe goes inside the quotes, directly before the "=" or "+". Line breaks stay as LF
  // within the quotes, and only the row's end is CRLF.
  ExpectResult(RunOnBytes(quarn_PATH, file, {"cards", "--no-header", "--escape-formulas"}),
               {"\"'=1\",\"\",\"\",\"a\nb\",\"c\"\"d\ne\",\"'+f\",\"\",\"\",\"\",\"\",\"\",\"\","
                "\"\",\"\",\"\"\r\n",
                "", 0});
  // The same record in TSV: the double quote stands unchanged, a line break becomes a backslash
  // and an n so that the row stays on one line, and the apostrophe is added as in CSV.
  ExpectResult(
      RunOnBytes(quarn_PATH, file, {"cards", "-f", "tsv", "--no-header", "--escape-formulas"}),
      {"'=1\t\t\ta\\nb\tc\"d\\ne\t'+f\t\t\t\t\t\t\t\t\t\n", "", 0});
  // 450 items of one column, joined: more than 16 KiB if each byte were escaped in six.
  std::string items;
  // The expected cell, built next to the input and already in CSV form, with each double quote
  // written twice.
  std::string joined;
  for (int i = 0; i < 450; ++i) {
    // Each item adds two kanji of three bytes in UTF-8 and one double quote, seven bytes. With the
    // line breaks between them that makes 450 * 7 + 449 = 3599 bytes, or 21594 if each took six,
    // which is more than 16384.
    items += " item 0x13 \"甲乙\\\"\"";
    // The line break goes before each item but the first, as repeated columns are joined without a
    // break at the end.
    joined += std::string(i > 0 ? "\n" : "") + "甲乙\"\"";
  }
  const ProgramResult result =
      RunOnBytes(quarn_PATH, BuildFixture("zeros 62 record {" + items + " } u16 0"),
                 {"cards", "--no-header", "--force"});
  // The repeated columns are anomalies, so the status is 2 although the row is complete. The
  // messages are left unchecked, as this part is about the bytes of the row.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "\"\",\"\",\"\",\"" + joined +
                            "\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                            "\"\",\"\"\r\n");
}

// The lines of a vCard stream, each card from BEGIN to END, line ends kept.
std::vector<std::string> Cards(const std::string& vcards) {
  // Splits a stream after each END line. It expects whole cards from the first byte to the last.
  // An empty stream gives an empty list.
  std::vector<std::string> cards;
  for (std::size_t start = 0; start < vcards.size();) {
    // The 11 is the length of "END:VCARD" with its CR and LF, so each card keeps its last line end
    // and the pieces put together give the stream again. The tests can therefore compare a piece
    // with a file byte for byte.
    const std::size_t end = vcards.find("END:VCARD\r\n", start) + 11;
    cards.push_back(vcards.substr(start, end - start));
    start = end;
  }
  return cards;
}

TEST(ContactsTest, OutputDirWritesEachCardToAFileNamedAfterItsUid) {
  // Both versions are tried because they write the UID differently: vCard 4.0 puts "urn:uuid:" in
  // front of it, and the file's name must leave that out.
  for (const char* format : {"vcard", "vcard4"}) {
    // The same export to standard output supplies what the files must hold. This works only
    // because the UIDs are the same on each run.
    const std::string all =
        RunProgram(quarn_PATH, {"addresses", "-f", format, SamplePath("ADDRESS.QDM")}).out;
    const TempFile place("");
    // Does not exist yet, so the first run has to create it.
    const std::string folder = place.dir() + "/contacts";
    ExpectResult(RunProgram(quarn_PATH, {"addresses", "-f", format, "--output-dir", folder,
                                         SamplePath("ADDRESS.QDM")}),
                 {"", "", 0});
    const std::vector<std::string> cards = Cards(all);
    // Stops here if the number is wrong. With no cards the loop below would check nothing and the
    // test would pass.
    ASSERT_EQ(cards.size(), 3u);
    for (const std::string& card : cards) {
      // The 6 skips the line break and "UID:". Taking the break into the search ensures that a
      // property's name is matched at the start of a line and not somewhere within a value.
      const std::size_t uid = card.find("\r\nUID:") + 6;
      // The value ends at the CR of its line.
      std::string name = card.substr(uid, card.find('\r', uid) - uid);
      // Drops the nine characters of the prefix, so that a 4.0 card is sought under its bare UUID.
      if (name.starts_with("urn:uuid:")) name = name.substr(9);
      EXPECT_EQ(ReadBinaryFile(folder + "/" + name + ".vcf"), card);
    }
    // Run again into the same folder: refused, nothing overwritten.
    ExpectResult(RunProgram(quarn_PATH, {"addresses", "-f", format, "--output-dir", folder,
                                         SamplePath("ADDRESS.QDM")}),
                 {"", "quarn: " + QuotedPath(folder) + " is not empty; nothing written\n", 1});
    // This is the temporary file itself, so a file stands where the folder would have to be made.
    // The error is the system's "File exists", unlike the refusal of a folder that has something
    // in it.
    const std::string file = place.dir() + "/input.qdm";
    ExpectResult(RunProgram(quarn_PATH, {"addresses", "-f", format, "--output-dir", file,
                                         SamplePath("ADDRESS.QDM")}),
                 {"", "quarn: cannot make the folder " + QuotedPath(file) + ": File exists\n", 1});
  }
}

TEST(ContactsTest, SameFileGivesTheSameUidsOnEveryRun) {
  // The UIDs must come from the input and not from chance or the clock, or importing the same file
  // twice would double the contacts.
  const std::vector<std::string> args = {"cards", "-f", "vcard", SamplePath("MEISHI.QDM")};
  const std::string first = RunProgram(quarn_PATH, args).out;
  EXPECT_EQ(RunProgram(quarn_PATH, args).out, first);
  // The UIDs of the golden file were written on another run; the vCard 4.0 ones are the same.
  EXPECT_EQ(first, ReadBinaryFile(testing::GoldenPath("cards.vcf")));
  // Compared as text and not card by card: it is enough that each UID of the older version occurs
  // in the 4.0 file.
  const std::string four = ReadBinaryFile(testing::GoldenPath("cards.4.vcf"));
  // `at` is moved on by one after each find, so the next search starts past the break just matched
  // and the loop goes through the UID lines one by one.
  for (std::size_t at = 0; (at = first.find("\r\nUID:", at)) != std::string::npos; ++at) {
    // A UUID in text form is 36 characters long: 32 hex digits and four hyphens.
    const std::string uid = first.substr(at + 6, 36);
    EXPECT_NE(four.find("\r\nUID:urn:uuid:" + uid + "\r\n"), std::string::npos) << uid;
  }
}

TEST(ContactsTest, RecordWithoutTextGivesNoCardAndOneWarning) {
  // The first record takes 8 bytes from 62, the second 2 + 4 = 6 bytes from 70 and the third just
  // its length word at 76. That record's length is 2, not 0, so it does not end the file. A record
  // with an empty item and one without items are treated alike.
  const TempFile input(BuildFixture(
      "zeros 62 record { item 0x13 \"名\" } record { item 0x13 \"\" } record { } u16 0"));
  const ProgramResult result = RunProgram(quarn_PATH, {"cards", "--format=vcard", input.path()});
  EXPECT_EQ(result.err, "quarn: " + ShownPath(input.path()) +
                            ": offset 70: the record holds no text; no contact written\nquarn: " +
                            ShownPath(input.path()) +
                            ": offset 76: the record holds no text; no contact written\n");
  // A record without text is no damage, so the warnings do not raise the status.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Cards(result.out).size(), 1u);
  // Past the first ten, the rest are counted in one line.
  std::string many = "zeros 62";
  // Empty records take two bytes each, so they lie at 62, 64 and so on, and the tenth at 62 + 9 *
  // 2 = 80. That is the last one named, and 25 - 10 = 15 are left for the closing line.
  for (int i = 0; i < 25; ++i) many += " record { }";
  const TempFile empty(BuildFixture(many + " u16 0"));
  const ProgramResult counted = RunProgram(quarn_PATH, {"cards", "-fvcard4", empty.path()});
  // With no contact to write, the output is entirely empty and not a card without content. The
  // status is still 0.
  EXPECT_EQ(counted.out, "");
  EXPECT_NE(counted.err.find("offset 80: the record holds no text"), std::string::npos);
  EXPECT_TRUE(counted.err.ends_with("quarn: " + ShownPath(empty.path()) +
                                    ": 15 more records without text\n"));
  EXPECT_EQ(counted.status, 0);
}

// The damage summary counts as written what the output holds: a record without text is in the
// records of a CSV, but gives no vCard and no contact row.
TEST(ContactsTest, DamageSummaryCountsWhatWasWritten) {
  // The end mark is left out on purpose: the summary line that carries the counts is printed only
  // for a file with an anomaly.
  const TempFile input(BuildFixture("zeros 62 record { item 0x13 \"名\" } record { }"));
  // The first pair fixes the element type, and the braces after it are converted to that. Of the
  // two records one has no text: csv and json write it as an empty record and count 2, while the
  // vCard formats leave it out and count 1.
  for (const auto& [format, written] :
       {std::pair{"csv", "2"}, {"vcard", "1"}, {"vcard4", "1"}, {"json", "2"}}) {
    const ProgramResult result = RunProgram(quarn_PATH, {"cards", "-f", format, input.path()});
    EXPECT_TRUE(result.err.ends_with(": 2 records read, " + std::string(written) +
                                     " written; 1 anomaly: 1 missing end mark\n"))
        << format << ": " << result.err;
    EXPECT_EQ(result.status, 2) << format;
  }
  // A contact layout is CSV as well, but it counts like vCard, so the number depends on the layout
  // and not on the file format alone.
  const ProgramResult contacts = RunProgram(quarn_PATH, {"cards", "--layout=google", input.path()});
  EXPECT_TRUE(
      contacts.err.ends_with(": 2 records read, 1 written; 1 anomaly: 1 missing end mark\n"))
      << contacts.err;
  // convert counts so too: a contact format leaves the record out of every output.
  for (const auto& [formats, written] :
       {std::pair{"json", "2"}, {"vcard", "1"}, {"csv,vcard4", "1"}}) {
    // A new folder for each round, so that files of an earlier round cannot get in the way of the
    // next.
    const TempFile out("");
    const ProgramResult converted =
        RunProgram(quarn_PATH, {"convert", "-f", formats, "-o", out.dir(), input.path()});
    EXPECT_TRUE(converted.err.ends_with(": 2 records read, " + std::string(written) +
                                        " written; 1 anomaly: 1 missing end mark\n"))
        << formats << ": " << converted.err;
    EXPECT_EQ(converted.status, 2) << formats;
  }
}

// Folding must be the sole difference between the two runs: undoing it in the folded output has to
// give the unfolded output to the byte.
TEST(ContactsTest, FoldNoneWritesEachPropertyOnOneLine) {
  const ProgramResult folded =
      RunProgram(quarn_PATH, {"cards", "-f", "vcard", SamplePath("MEISHI.QDM")});
  const ProgramResult unfolded =
      RunProgram(quarn_PATH, {"cards", "-f", "vcard", "--fold=none", SamplePath("MEISHI.QDM")});
  ExpectResult(unfolded, {[&] {
                            std::string out = folded.out;
                            // A fold is a line break followed by one space, and the three
                            // characters are removed together. This joins the parts as a vCard
                            // reader does.
                            for (std::size_t at; (at = out.find("\r\n ")) != std::string::npos;) {
                              out.erase(at, 3);
                            }
                            return out;
                          }(),
                          "", 0});
  // Checked on its own, so that the test would also fail if both outputs still had folds in them.
  EXPECT_EQ(unfolded.out.find("\r\n "), std::string::npos);
}

TEST(ContactsTest, PhonesDialableRewritesOnlyFieldsThatAreOneNumber) {
  // The same number in full-width digits stands in the first telephone field and in the remarks,
  // and the second telephone field has a word before its number. This separates the two
  // conditions: the column must be one for telephones, and its text must be a number and nothing
  // else.
  const std::string file = BuildFixture(
      "zeros 16 datalength { zeros 32 packet 1 11 { item 0 \"\" item 0 \"名\" item 0 \"\" "
      "item 0 \"\" item 0 \"\" item 0 \"０３－３１２３－４５６７\" item 0 \"携帯 090-1234-5678\" "
      "item 0 \"\" item 0 \"\" item 0 \"０３－３１２３－４５６７\" item 0 \"\" } }");
  const std::string header =
      "\"reading\",\"name\",\"company\",\"department_position\",\"honorific\","
      "\"telephone_1\",\"telephone_2\",\"postal_code\",\"address\",\"remarks\",\"joint_names\"\r\n";
  // Only telephone_1 changes, to ASCII digits and hyphens. The word in telephone_2 would be lost
  // by a rewrite, so that field stays as stored, and so do the remarks.
  ExpectResult(RunOnBytes(quarn_PATH, file, {"addresses", "--phones=dialable"}),
               {header + "\"\",\"名\",\"\",\"\",\"\",\"03-3123-4567\",\"携帯 090-1234-5678\",\"\","
                         "\"\",\"０３－３１２３－４５６７\",\"\"\r\n",
                "", 0});
  // Pins "stored" as the default by comparing two runs, with no expected text to maintain.
  ExpectResult(RunOnBytes(quarn_PATH, file, {"addresses", "--phones=stored"}),
               RunOnBytes(quarn_PATH, file, {"addresses"}));
}

// Whatever the system's code page: each name opens as input and as output, and a missing one
// stands in the message as typed, in UTF-8 like the rest of quarn's output.
TEST(CommandLineTest, FilesNamedInAnyScriptOpenAndAreNamedAsTyped) {
  // Names must not influence the content, so one golden file serves for each of them.
  const std::string csv = ReadBinaryFile(testing::GoldenPath("cards.csv"));
  for (const std::string& name : testing::kNamesOfEveryScript) {
    SCOPED_TRACE(name);
    // The second argument sets the file's name within the temporary folder, which brings the
    // script under test into the path.
    const TempFile input(ReadBinaryFile(SamplePath("MEISHI.QDM")), name);
    ExpectResult(RunProgram(quarn_PATH, {"cards", input.path()}), {csv, "", 0});
    const std::string output = input.dir() + "/" + name + ".csv";
    for (int run = 0; run < 2; ++run) {  // the second replaces the file
      ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", output, input.path()}), {"", "", 0});
      EXPECT_EQ(ReadBinaryFile(output), csv);
    }
    // Has a space in it as well, and here the path is attached to its option with an equals sign,
    // which is another way for it to reach the program than the separate argument after -o.
    const std::string folder = input.dir() + "/" + name + " contacts";
    ExpectResult(
        RunProgram(quarn_PATH, {"cards", "--format=vcard", "--output-dir=" + folder, input.path()}),
        {"", "", 0});
    // The sample's three cards give three files. The empty braces stand for the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
    // Lies in an existing folder, so the message is about this name and not about a missing folder
    // on the way to it.
    const std::string missing = input.dir() + "/missing " + name;
    ExpectResult(
        RunProgram(quarn_PATH, {"cards", missing}),
        {"", "quarn: cannot open " + QuotedPath(missing) + ": No such file or directory\n", 1});
  }
}

TEST(CommandLineTest, UnreadableInputAndUnwritableOutputExitWith1) {
  ExpectResult(
      RunProgram(quarn_PATH, {"addresses", "/no/such/file"}),
      {"", "quarn: cannot open " + QuotedPath("/no/such/file") + ": No such file or directory\n",
       1});
  // The third argument names where standard output goes. On Linux each write to /dev/full fails
  // for lack of space, which here stands for a full disk. The program has to notice that its
  // output was lost and end with 1, although the input was read without trouble.
  ExpectResult(RunProgram(quarn_PATH, {"cards", SamplePath("MEISHI.QDM")}, "/dev/full"),
               {"", "quarn: cannot write the output: No space left on device\n", 1});
}

}  // namespace
}  // namespace quarn
