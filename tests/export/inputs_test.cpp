// quarn end to end on several files in one call and on standard input: the records of each
// file in turn in one document, the anomalies naming their file, nothing written when one of
// them is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "fixture.h"
#include "golden.h"

namespace quarn {
namespace {

using fixture::BuildFixture;
using testing::ExpectResult;
using testing::ProgramResult;
using testing::RunProgram;
using testing::SamplePath;
using testing::TempFile;

const std::string kMeishi = SamplePath("MEISHI.QDM");

// A card whose item, of no card item type, asks for the sixteenth column; a card file without
// its end mark.
const std::string kWideCard = "zeros 62 record { item 0x13 \"甲\" item 0x1F \"外\" } u16 0";
const std::string kCardsCut = "zeros 62 record { item 0x13 \"乙\" }";

std::string Output(const std::vector<std::string>& args) {
  return RunProgram(quarn_PATH, args).out;
}

// What the fixture's anomaly makes quarn write on standard error.
std::string WideCardAnomaly(const std::string& path) {
  return "quarn: " + testing::ShownPath(path) +
         ": offset 70: item type 0x1f is no card item type; its low four bits give it the "
         "column column_15\n"
         "quarn: " +
         testing::ShownPath(path) + ": 1 records read, 1 written; 1 anomaly: 1 unknown item type\n";
}

// The lines of `text` after its first.
std::string AfterFirstLine(const std::string& text) {
  return text.substr(text.find('\n') + 1);
}

// The TSV of the sample has fifteen columns; after a file that needs sixteen, every record has
// them.
TEST(SeveralFilesTest, OneHeaderWithTheColumnsThatEveryFileNeeds) {
  const TempFile wide(BuildFixture(kWideCard));
  const std::string sample = Output({"cards", "-f", "tsv", kMeishi});
  const std::string widened = Output({"cards", "-f", "tsv", wide.path()});
  std::string expected = widened.substr(0, widened.find('\n') + 1);
  const std::string records = AfterFirstLine(sample);
  for (std::size_t start = 0, end; (end = records.find('\n', start)) != std::string::npos;
       start = end + 1) {
    expected += records.substr(start, end - start) + "\t\n";
  }
  expected += AfterFirstLine(widened);
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-f", "tsv", kMeishi, wide.path()}),
               {expected, WideCardAnomaly(wide.path()), 2});
}

TEST(SeveralFilesTest, OneJsonDocumentAndVcardsOneAfterAnother) {
  const TempFile wide(BuildFixture(kWideCard));
  // One record a line: the sample then the fixture, whose column names are the same.
  const std::string jsonl =
      Output({"cards", "-f", "jsonl", kMeishi}) + Output({"cards", "-f", "jsonl", wide.path()});
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-fjsonl", kMeishi, wide.path()}),
               {jsonl, WideCardAnomaly(wide.path()), 2});
  const std::string first = Output({"cards", "-f", "json", kMeishi});
  const std::string second = Output({"cards", "-f", "json", wide.path()});
  const std::string opening = "{\"file_type\":\"cards\",\"records\":[";
  ASSERT_EQ(second.rfind(opening, 0), 0u);
  const std::string json = first.substr(0, first.size() - 4) + "," + second.substr(opening.size());
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-fjson", kMeishi, wide.path()}),
               {json, WideCardAnomaly(wide.path()), 2});
  const std::string vcards =
      Output({"cards", "-f", "vcard", kMeishi}) + Output({"cards", "-f", "vcard", wide.path()});
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-fvcard", kMeishi, wide.path()}),
               {vcards, WideCardAnomaly(wide.path()), 2});
}

TEST(SeveralFilesTest, EachAnomalyNamesItsFile) {
  const TempFile cut(BuildFixture(kCardsCut));
  const std::string sample = Output({"cards", "-f", "tsv", "--no-header", kMeishi});
  const std::string anomaly = "quarn: " + testing::ShownPath(cut.path()) +
                              ": offset 70: the data ends without the record of length 0 that "
                              "ends the cards\n"
                              "quarn: " +
                              testing::ShownPath(cut.path()) +
                              ": 1 records read, 1 written; 1 anomaly: 1 missing end mark\n";
  ExpectResult(
      RunProgram(quarn_PATH, {"cards", "-f", "tsv", "--no-header", kMeishi, cut.path(), kMeishi}),
      {sample + "\t\t\t乙\t\t\t\t\t\t\t\t\t\t\t\n" + sample, anomaly, 2});
}

// Every file is checked before the first record is written.
TEST(SeveralFilesTest, OneFileOfAnotherFormatStopsTheWholeCall) {
  const TempFile place("");
  const std::string target = place.dir() + "/out.csv";
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", target, kMeishi, SamplePath("ADDRESS.QDM"),
                                       "/no/such/file"}),
               {"",
                "quarn: " + testing::ShownPath(SamplePath("ADDRESS.QDM")) +
                    ": this reads as an address file; nothing written: try 'quarn addresses', "
                    "or --force reads it as a card file\n"
                    "quarn: cannot open " +
                    testing::QuotedPath("/no/such/file") + ": No such file or directory\n",
                1});
  EXPECT_FALSE(std::filesystem::exists(target));
  ExpectResult(RunProgram(quarn_PATH, {"cards", kMeishi, SamplePath("ADDRESS.QDM")}),
               {"",
                "quarn: " + testing::ShownPath(SamplePath("ADDRESS.QDM")) +
                    ": this reads as an address file; nothing written: try 'quarn addresses', "
                    "or --force reads it as a card file\n",
                2});
}

// Standard input is read whole like a file, by every command, once in a call.
TEST(StandardInputTest, ReadsLikeTheFileItHolds) {
  testing::RunSetup fromSample;
  fromSample.stdinPath = kMeishi;
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"cards", "-f", "vcard4"}, {"identify"}, {"inspect"}, {"inspect", "-t", "cards"}}) {
    std::vector<std::string> fromFile = command;
    fromFile.push_back(kMeishi);
    std::vector<std::string> fromInput = command;
    fromInput.push_back("-");
    ExpectResult(RunProgram(quarn_PATH, fromInput, fromSample), RunProgram(quarn_PATH, fromFile));
  }
}

#ifndef QUARN_TEST_WINDOWS_PROGRAMS
// Files that are pipes, as a shell's <(...) gives them, are read once, as standard input is,
// though every file is read for its check before any is written.
TEST(StandardInputTest, PipesAmongFilesAreReadOnce) {
  const std::string sample = Output({"cards", "-f", "jsonl", kMeishi});
  ExpectResult(RunProgram("/bin/bash", {"-c",
                                        "exec \"$0\" cards -f jsonl <(cat \"$1\") \"$1\" "
                                        "<(cat \"$1\")",
                                        quarn_PATH, kMeishi}),
               {sample + sample + sample, "", 0});
}
#endif

TEST(StandardInputTest, AmongFilesItIsNamedAsStandardInput) {
  const TempFile cut(BuildFixture(kCardsCut));
  testing::RunSetup fromCut;
  fromCut.stdinPath = cut.path();
  const std::string sample = Output({"cards", "-f", "jsonl", kMeishi});
  const ProgramResult result =
      RunProgram(quarn_PATH, {"cards", "-f", "jsonl", "-", kMeishi, "--", "-x"}, fromCut);
  EXPECT_EQ(result.err,
            "quarn: cannot open " + testing::QuotedPath("-x") + ": No such file or directory\n");
  EXPECT_EQ(result.status, 1);
  ExpectResult(
      RunProgram(quarn_PATH, {"cards", "-f", "jsonl", kMeishi, "-", kMeishi}, fromCut),
      {sample + RunProgram(quarn_PATH, {"cards", "-f", "jsonl", cut.path()}).out + sample,
       "quarn: (standard input): offset 70: the data ends without the record of length 0 "
       "that ends the cards\n"
       "quarn: (standard input): 1 records read, 1 written; 1 anomaly: 1 missing end mark\n",
       2});
}

}  // namespace
}  // namespace quarn
