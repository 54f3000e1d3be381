// The prefix rules that the fault tests and the fuzz targets apply: each must accept the
// listings the programs give for a file cut short and reject the faults it is there to catch.
#include "output_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace quarn::rules {
namespace {

// One call of a prefix rule: `check` gets the listing of a whole file and that of its cut form,
// and `holds` says whether it must accept the pair.
struct RuleCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // Returns an empty string when the rule holds, otherwise a text that tells what broke it.
  std::string (*check)(std::string_view whole, std::string_view cut);
  // Owned strings, not views: some cases build theirs by concatenation, and a view of that
  // temporary would dangle by the time the test runs.
  std::string whole;
  std::string cut;
  bool holds;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase; without it a failure would show the case as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

class PrefixRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PrefixRuleTest, AcceptsWhatTheRulesGiveAndNothingElse) {
  // Only emptiness is compared, so a case with `holds` false passes whichever fault the rule
  // reports.
  EXPECT_EQ(GetParam().check(GetParam().whole, GetParam().cut).empty(), GetParam().holds);
}

const std::string kLine1 = "\"a\",\"b\",\"\"\n";
// The newline is a literal of its own because a raw string would keep \n as a backslash and an n.
const std::string kEmptyAddressLine = R"("","","","","","","","","","","")"
                                      "\n";

// Accepted and rejected cuts stand side by side to pin each rule's edge. From "a","b","" a cut
// card may end as "a","" but not as "a" alone, and two cut cards in a row are refused. An address
// entry keeps its column count, as in "a",,"" for three columns; a further empty entry passes only
// as the full kEmptyAddressLine, not as "","".
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefixRuleTest,
    ::testing::Values(
        RuleCase{"DirectoryLabelAndSeparatorLeft", CheckDirectoryPrefix, "H\nlabel_10b ,x,y\n",
                 "H\nlabel_10b ,", false},
        RuleCase{"DirectoryLabelAlone", CheckDirectoryPrefix, "H\nlabel_10b ,x,y\n",
                 "H\nlabel_10b ", true},
        RuleCase{"DirectoryOtherText", CheckDirectoryPrefix, "H\nA\n", "H\nB", false},
        RuleCase{"CsvCutCardCompleted", CheckCsvCardPrefix, kLine1, "\"a\",\"\"\n", true},
        RuleCase{"CsvCutCardNotCompleted", CheckCsvCardPrefix, kLine1, "\"a\",\n\"\"\n", false},
        RuleCase{"CsvCutInsideAField", CheckCsvCardPrefix, kLine1, "\"a\"\n", false},
        RuleCase{"CsvOtherText", CheckCsvCardPrefix, kLine1, "\"x\",\"\"\n", false},
        RuleCase{"CsvEmptyLine", CheckCsvCardPrefix, kLine1, "\n", false},
        RuleCase{"CsvTwoCutCards", CheckCsvCardPrefix, kLine1 + "X\n", kLine1 + "\"\"\n\"\"\n",
                 false},
        RuleCase{"LabelledWholeItemsThenEmptyLine", CheckLabelledCardPrefix, "L1\nL2\n\n", "L1\n\n",
                 true},
        RuleCase{"LabelledNoEmptyLine", CheckLabelledCardPrefix, "L1\nL2\n\n", "L1\nL2", false},
        RuleCase{"LabelledItemSkipped", CheckLabelledCardPrefix, "L1\nL2\n\n", "L2\n\n", false},
        RuleCase{"LabelledTwoEmptyLines", CheckLabelledCardPrefix, "L1\nL2\n\n", "L1\n\n\n", false},
        RuleCase{"AddressCutColumnLeftOut", CheckAddressPrefix, "H\n\"a\",\"b\",\"c\"\n",
                 "H\n\"a\",,\"\"\n", true},
        RuleCase{"AddressRemainingEntry", CheckAddressPrefix, "H\n\"a\",\"b\",\"c\"\n",
                 "H\n\"a\",\"\",\"\"\n" + kEmptyAddressLine, true},
        RuleCase{"AddressShortRemainingEntry", CheckAddressPrefix, "H\n\"a\",\"b\",\"c\"\n",
                 "H\n\"a\",\"\",\"\"\n\"\",\"\"\n", false},
        RuleCase{"AddressOtherText", CheckAddressPrefix, "H\n\"a\",\"b\",\"c\"\n",
                 "H\n\"x\",\"\",\"\"\n", false},
        RuleCase{"AddressLineAfterTheCut", CheckAddressPrefix, "H\n\"a\",\"b\",\"c\"\n",
                 "H\n\"a\",\"\",\"\"\nX\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarn::rules
