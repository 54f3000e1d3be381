// Anomalies of a file damaged throughout: reported as the walk finds them, bounded on standard
// error, counted by kind; --strict ends the walk at the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "analysis/identify.h"
#include "base/anomalies.h"
#include "capture.h"
#include "e2e.h"
#include "fixture.h"
#include "golden.h"
#include "read/records.h"

namespace quarn::exporter {
namespace {

using fixture::BuildFixture;
using testing::ProgramResult;
using testing::RunProgram;
using testing::TempFile;

constexpr int kItems = 25;
constexpr std::uint32_t kFirstItem = 64;  // after the file header and the record length
constexpr std::uint32_t kItemSize = 6;    // a header and one code

// One card of 25 items of type 0x05, no card item type, each holding a code that is no
// character: 25 anomalies of that kind, 25 of the type and 24 of its repeated column.
std::string DamagedThroughout() {
  std::string items;
  for (int i = 0; i < kItems; ++i) items += "item 0x05 { codes 0041 } ";
  return BuildFixture("zeros 62 record { " + items + "} u16 0");
}

std::string ItemOffset(int item) {
  return std::to_string(kFirstItem + kItemSize * static_cast<std::uint32_t>(item));
}

// What standard error says of item `item`: its code, its type, its column after the first.
std::string ItemWarnings(const std::string& prefix, int item, bool code, bool type, bool column) {
  const std::string at = prefix + "offset " + ItemOffset(item) + ": ";
  std::string text;
  if (code) {
    text += at +
            "1 code written as U+FFFD; the first: code 0x0041 (attribute bits cleared) is no JIS "
            "X 0208 character\n";
  }
  if (type) {
    text += at +
            "item type 0x05 is no card item type; its low four bits give it the column "
            "department\n";
  }
  if (column && item > 0) {
    text += at +
            "item type 0x05 repeats the column department; the texts are joined with a "
            "line break\n";
  }
  return text;
}

// What standard error says of the file with `shown` anomalies of each kind shown (none: all).
std::string ExpectedReport(const std::string& path, std::optional<int> shown) {
  const std::string prefix = "quarn: " + testing::ShownPath(path) + ": ";
  const int n = shown.value_or(kItems);
  std::string err;
  // The repeated column begins with the second item, so its share runs one item further.
  for (int item = 0; item < kItems; ++item) {
    err += ItemWarnings(prefix, item, item < n, item < n, item <= n);
  }
  err += prefix +
         "1 records read, 1 written; 74 anomalies: 25 unknown item types, 24 repeated columns, "
         "25 fields with codes that are no character";
  if (shown) {
    err +=
        "; the first " + std::to_string(n) + " of each kind shown (--all-anomalies shows them all)";
  }
  return err + "\n";
}

struct ShownCase {
  std::vector<std::string> options;
  std::optional<int> shown;
};

TEST(AnomalyReportTest, ShowsTheFirstOfEachKindThenCountsThemAll) {
  const TempFile file(DamagedThroughout());
  for (const ShownCase& c :
       {ShownCase{{}, 10}, ShownCase{{"--max-anomalies=2"}, 2},
        ShownCase{{"--max-anomalies", "0"}, 0}, ShownCase{{"--all-anomalies"}, std::nullopt}}) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options.front());
    // Damaged throughout, the file reads as none of the formats: --force reads it as cards.
    std::vector<std::string> args = {"cards", "--force", "-f", "tsv", "--no-header"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(file.path());
    const ProgramResult result = RunProgram(quarn_PATH, args);
    EXPECT_EQ(testing::Escaped(result.err), testing::Escaped(ExpectedReport(file.path(), c.shown)));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
  }
}

// The first anomaly stops the walk where it was found, whatever follows it.
TEST(StrictWalkTest, StopsAtTheFirstAnomaly) {
  testing::CapturedOutput program;
  testing::LoadBytes(DamagedThroughout());
  class Count final : public RecordSink {
   public:
    void OnRecord(Record&&) override { ++records; }
    int records = 0;
  } sink;
  Diagnostics diagnostics(nullptr, true);
  EXPECT_THROW(WalkRecords(FileType::kCards, diagnostics, sink), StopAtAnomaly);
  EXPECT_EQ(diagnostics.Count(), 1u);
  EXPECT_EQ(diagnostics.First().offset, kFirstItem);
  EXPECT_EQ(sink.records, 0);
  EXPECT_EQ(BytesConsumed, kFirstItem + kItemSize);
}

}  // namespace
}  // namespace quarn::exporter

namespace quarn::exporter {
namespace {

// The export's own walk of cards says what identify says of the file, wherever it finds no
// anomaly: a card file intact, or not; and the address reading, which identify tries first,
// takes a file that it reads intact.
TEST(CardFileTestTest, TellsWhatIdentifyFindsWhereTheWalkFindsNoAnomaly) {
  struct Case {
    std::string file;  // a fixture description or a sample
    bool intact;       // read by the walk as an intact card file
    bool earlier;      // the address reading finds it intact
  };
  const Case cases[] = {
      {"zeros 62 record { item 0x13 \"甲\" } u16 0", true, false},
      {"zeros 62 u16 0", true, false},
      {"zeros 62 u16 0 raw 41 42", false, false},
      {"zeros 60 u16 0", false, false},
      {"zeros 62 record { item 0x13 \"甲\" } u16 0 raw 41", true, false},
      {"MEISHI.QDM", true, false},
      {"ADDRESS.QDM", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::CapturedOutput program;
    testing::LoadBytes(c.file.ends_with(".QDM")
                           ? testing::ReadBinaryFile(testing::SamplePath(c.file))
                           : BuildFixture(c.file));
    EXPECT_EQ(AnEarlierReadingIsIntact(FileType::kCards), c.earlier);
    EXPECT_FALSE(AnEarlierReadingIsIntact(FileType::kAddresses));
    EXPECT_EQ(AnEarlierReadingIsIntact(FileType::kDirectory),
              c.earlier || IdentifyLoadedInput().type == FileType::kCards);
    const Identification found = IdentifyLoadedInput();
    class Count final : public RecordSink {
     public:
      void OnRecord(Record&&) override { ++records; }
      TextForm Form() const override { return TextForm::kUtf8; }
      int records = 0;
    } sink;
    CardFileTest test(sink);
    Diagnostics diagnostics;
    const WalkSummary summary = WalkRecords(FileType::kCards, diagnostics, test);
    EXPECT_EQ(sink.records, static_cast<int>(summary.recordsHandedOn));
    if (diagnostics.Any()) {
      EXPECT_FALSE(c.intact);
      continue;
    }
    EXPECT_EQ(test.Intact(summary), c.intact);
    EXPECT_EQ(!c.earlier && c.intact, found.type == FileType::kCards && found.intact);
  }
}

}  // namespace
}  // namespace quarn::exporter
