// Golden files of the end-to-end tests: tests/export/golden/NAME. With QUARN_UPDATE_GOLDEN set
// in the environment, a test writes what it got instead, for review before committing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_program.h"

namespace quarn::testing {

inline std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(QUARN_SOURCE_DIR) / "tests/export/golden" / name;
}

inline std::string ReadBinaryFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void ExpectGolden(const std::string& actual, const std::string& name) {
  const std::filesystem::path path = GoldenPath(name);
  if (std::getenv("QUARN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(Escaped(actual), Escaped(ReadBinaryFile(path))) << name;
}

}  // namespace quarn::testing
