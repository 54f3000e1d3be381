// The shipped samples are built from their descriptions; each must still match its
// description, so that the readable text stays the truth about the binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e.h"
#include "fixture.h"

namespace quarn {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(SamplesTest, EveryBinaryMatchesItsDescription) {
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testing::SamplePath(""))) {
    if (entry.path().extension() != ".desc") continue;
    std::filesystem::path binary = entry.path();
    binary.replace_extension(".QDM");
    ASSERT_TRUE(std::filesystem::exists(binary)) << binary;
    EXPECT_EQ(fixture::BuildFixture(ReadFile(entry.path())), ReadFile(binary)) << binary;
    ++checked;
  }
  EXPECT_GE(checked, 3);
}

}  // namespace
}  // namespace quarn
