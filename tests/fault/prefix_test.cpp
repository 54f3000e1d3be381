// Every prefix of every sample, cut at every byte, through every program and layout: each run
// ends with status 0, and its listing relates to the listing of the whole file as the rules
// give: the records wholly inside the prefix list as before, the record cut short is ended as
// its program ends it, and nothing else follows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include "e2e.h"
#include "fault_cases.h"

namespace quarn::testing {
namespace {

class PrefixTest : public ::testing::TestWithParam<LayoutAndSample> {};

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

TEST_P(PrefixTest, EveryCutEndsCleanlyWithTheListingOfTheWholeRecords) {
  const auto& [layout, sample] = GetParam();
  const std::string bytes = ReadFileBytes(SamplePath(sample));
  ASSERT_FALSE(bytes.empty());
  const ProgramResult whole = RunLayout(layout, SamplePath(sample));
  ASSERT_EQ(CheckCleanEnd(layout, whole), "");
  const TempFile file("");
  int failures = 0;
  for (std::size_t size = 0; size < bytes.size() && failures < 5; ++size) {
    WriteFile(file.path(), std::string_view(bytes).substr(0, size));
    const ProgramResult cut = RunLayout(layout, file.path());
    std::string broken = CheckCleanEnd(layout, cut);
    if (broken.empty()) broken = layout.checkPrefix(whole.out, cut.out);
    // The position only grows as more of the file is read, so a packet that fails in the
    // prefix fails in the whole file too.
    if (broken.empty() && !cut.err.empty() && whole.err != cut.err) {
      broken = "the prefix failed where the whole file did not";
    }
    if (!broken.empty()) {
      ADD_FAILURE() << "cut after " << size << " bytes: " << broken
                    << "\nwhole: " << Escaped(whole.out) << "\ncut:   " << Escaped(cut.out);
      ++failures;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, PrefixTest, EveryLayoutAndSample(), LayoutAndSampleName);

}  // namespace
}  // namespace quarn::testing
