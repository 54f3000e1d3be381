// Samples with random bytes changed, through every program and layout: each run ends with
// status 0 and no message but RUMEL's packet failure, writes no more than the bound its rules
// give, and a second run of the same file writes the same. The changes come from a fixed seed,
// so every run of the test sees the same files; a failure names the seed and the file's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>

#include "e2e.h"
#include "fault_cases.h"

namespace quarn::testing {
namespace {

constexpr int kDamagedFiles = 150;
constexpr int kMaxChangedBytes = 8;

// Changes 1 to kMaxChangedBytes bytes of `bytes`, each to a different value. Only the raw
// output of the engine is used, which the standard fixes for every platform.
std::string Damage(std::string bytes, std::mt19937& random) {
  const int changes = 1 + static_cast<int>(random() % kMaxChangedBytes);
  for (int i = 0; i < changes; ++i) {
    const std::size_t at = random() % bytes.size();
    bytes[at] = static_cast<char>(bytes[at] ^ (1 + random() % 255));
  }
  return bytes;
}

class FlipTest : public ::testing::TestWithParam<LayoutAndSample> {};

TEST_P(FlipTest, DamagedFilesEndCleanlyWithinTheBound) {
  const auto& [layout, sample] = GetParam();
  const std::string bytes = ReadFileBytes(SamplePath(sample));
  ASSERT_FALSE(bytes.empty());
  std::uint32_t seed = 17;
  for (const unsigned char c : sample) seed = seed * 31 + c;
  std::mt19937 random(seed);
  const TempFile file("");
  int failures = 0;
  for (int index = 0; index < kDamagedFiles && failures < 5; ++index) {
    const std::string damaged = Damage(bytes, random);
    std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << damaged;
    const ProgramResult first = RunLayout(layout, file.path());
    std::string broken = CheckCleanEnd(layout, first);
    if (broken.empty() && first.out.size() > layout.outputBound(damaged.size())) {
      broken = "the output outgrew its bound";
    }
    if (broken.empty() && RunLayout(layout, file.path()) != first) {
      broken = "a second run wrote otherwise";
    }
    if (!broken.empty()) {
      ADD_FAILURE() << "seed " << seed << ", file " << index << ": " << broken
                    << "\nfile: " << Escaped(damaged);
      ++failures;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, FlipTest, EveryLayoutAndSample(), LayoutAndSampleName);

}  // namespace
}  // namespace quarn::testing
