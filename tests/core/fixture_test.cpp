#include "fixture.h"

#include <gtest/gtest.h>

#include "run_program.h"

namespace quarn::fixture {
namespace {

using testing::Escaped;

struct FixtureCase {
  const char* name;
  const char* description;
  std::string bytes;
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
  *os << c.name;
}

class FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, BuildsTheDescribedBytes) {
  EXPECT_EQ(Escaped(BuildFixture(GetParam().description)), Escaped(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Statements, FixtureTest,
    ::testing::Values(
        FixtureCase{"Raw", "raw 06 00 ff  # comment", std::string("\x06\x00\xff", 3)},
        FixtureCase{"Numbers", "u8 1 0x41 u16 0x1234 7",
                    std::string("\x01\x41\x34\x12\x07\x00", 6)},
        FixtureCase{"Zeros", "zeros 3", std::string(3, '\0')},
        FixtureCase{"FullWidthText", "text \"あ亜\"", "\x24\x22\x30\x21"},
        FixtureCase{"HalfWidthTextUsesBit15", "text \"Aｱ \"", "\xa3\x41\xa5\x22\xa1\x21"},
        FixtureCase{"TextEscapes", "text \"\\n\\c0DA1\"", "\x0d\x21\x0d\xa1"},
        FixtureCase{"TextWidth", "text \"あ\" 6", std::string("\x24\x22\0\0\0\0", 6)},
        FixtureCase{"Bytes", "bytes \"ｱA\\x7f\" 4", std::string("\xb1\x41\x7f\0", 4)},
        FixtureCase{"Codes", "codes 8041 0000", std::string("\x80\x41\0\0", 4)},
        FixtureCase{"Entry", "entry 6 \"あ\" \"\"",
                    std::string("\x06\x24\x22", 3) + std::string(24, '\0')},
        FixtureCase{"Record", "record { item 0x13 \"あ\" }",
                    std::string("\x08\x00\x06\x00\x13\x00\x24\x22", 8)},
        FixtureCase{"ReadingItemTakesBytes", "item 0x11 \"ｱ\"",
                    std::string("\x05\x00\x11\x00\xb1", 5)},
        FixtureCase{"StatedLengths", "record len=1 { item 5 len=2 { } }",
                    std::string("\x01\x00\x02\x00\x05\x00", 6)},
        FixtureCase{"Packet", "packet 1 11 { u8 9 }",
                    std::string("\x07\x00\x01\x00\x0b\x00\x09", 7)},
        FixtureCase{"DataLength", "datalength { zeros 3 }", std::string("\x03\x00\0\0\0", 5)},
        FixtureCase{"Truncate", "truncate 2 raw 01 02 03", "\x01\x02"}),
    [](const auto& info) { return info.param.name; });

TEST(FixtureErrorTest, NamesTheLineOfAMistake) {
  for (const char* bad : {"raw 01\nbogus", "\ntext \"abc", "\nrecord {", "\n}", "\ntext \"\\q\"",
                          "\ntext \"あい\" 2", "\nu8 x"}) {
    try {
      BuildFixture(bad);
      ADD_FAILURE() << bad;
    } catch (const FixtureError& error) {
      EXPECT_EQ(std::string(error.what()).substr(0, 7), "line 2:") << bad << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace quarn::fixture
