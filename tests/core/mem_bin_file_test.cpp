#include "quarn/mem_bin_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "capture.h"
#include "run_program.h"

namespace quarn {
namespace {

using testing::CapturedOutput;
using testing::LoadBytes;
using testing::TempFile;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

struct LayoutCase {
  std::size_t size;
  std::vector<std::uint32_t> blockLengths;
};

class BlockLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BlockLayoutTest, HoldsFullBlocksThenTheRestAndDeliversEveryByteOnce) {
  CapturedOutput output;
  const std::string bytes = Pattern(GetParam().size);
  LoadBytes(bytes);
  ASSERT_EQ(InputCursor->BlockCount(), GetParam().blockLengths.size());
  for (std::size_t i = 0; i < GetParam().blockLengths.size(); ++i) {
    EXPECT_EQ(InputCursor->BlockLength(i), GetParam().blockLengths[i]) << "block " << i;
  }
  std::uint32_t size = 0;
  EXPECT_TRUE(InputCursor->GetSize(size));
  EXPECT_EQ(size, bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(ReadByte(InputCursor), static_cast<std::uint8_t>(bytes[i])) << "byte " << i;
    ASSERT_EQ(InputCursor->GetPosition(), i + 1);
  }
  EXPECT_EQ(BytesConsumed, bytes.size());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadByte(InputCursor), -1);
  EXPECT_EQ(BytesConsumed, bytes.size());
  EXPECT_EQ(InputCursor->GetPosition(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlockLayoutTest,
                         ::testing::Values(LayoutCase{0, {0}}, LayoutCase{1, {1}},
                                           LayoutCase{1023, {1023}}, LayoutCase{1024, {1024, 0}},
                                           LayoutCase{1025, {1024, 1}},
                                           LayoutCase{2048, {1024, 1024, 0}},
                                           LayoutCase{3000, {1024, 1024, 952}}));

TEST(ReadByteTest, DeliversByteFfAs255AndCountsIt) {
  CapturedOutput output;
  LoadBytes("\xff");
  EXPECT_EQ(ReadByte(InputCursor), 255);
  EXPECT_EQ(BytesConsumed, 1u);
}

TEST(ReadWordTest, IsLittleEndianAndGivesLargeValuesAtTheEnd) {
  CapturedOutput output;
  LoadBytes("\x34\x12\xab");
  EXPECT_EQ(ReadWord(InputCursor), 0x1234);
  EXPECT_EQ(BytesConsumed, 2u);
  EXPECT_EQ(ReadWord(InputCursor), 0xFFAB);
  EXPECT_EQ(BytesConsumed, 3u);
  EXPECT_EQ(ReadWord(InputCursor), 0xFEFF);
  EXPECT_EQ(BytesConsumed, 3u);
}

TEST(SetPositionTest, AcceptsTheSizeAndRefusesBeyondIt) {
  CapturedOutput output;
  LoadBytes(Pattern(2048));
  EXPECT_TRUE(InputCursor->SetPosition(1500));
  EXPECT_EQ(InputCursor->GetByte(), static_cast<std::uint8_t>(Pattern(2048)[1500]));
  EXPECT_TRUE(InputCursor->SetPosition(2048));
  EXPECT_EQ(InputCursor->GetByte(), -1);
  EXPECT_TRUE(InputCursor->SetPosition(10));
  EXPECT_FALSE(InputCursor->SetPosition(2049));
  EXPECT_EQ(InputCursor->GetPosition(), 10u);
  EXPECT_EQ(InputCursor->GetByte(), static_cast<std::uint8_t>(Pattern(2048)[10]));
}

TEST(MemBinFileTest, LoadsFromTheStartWhereverTheStreamStands) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  std::fputs("abcdef", stream);
  std::fseek(stream, 3, SEEK_SET);
  MemBinFile file(stream);
  std::fclose(stream);
  EXPECT_EQ(file.GetByte(), 'a');
}

TEST(LoadInputTest, LoadsANamedFileAndResetsTheCount) {
  CapturedOutput output;
  BytesConsumed = 99;
  const TempFile file("xyz");
  ASSERT_EQ(LoadInput(file.path().c_str()), 1);
  EXPECT_EQ(BytesConsumed, 0u);
  EXPECT_EQ(ReadByte(InputCursor), 'x');
}

TEST(LoadInputTest, RefusesWhatCannotBeOpenedOrReadWhole) {
  CapturedOutput output;
  const TempFile file("");
  EXPECT_EQ(LoadInput((file.dir() + "/missing").c_str()), 0);
  EXPECT_EQ(LoadInput(file.dir().c_str()), 0) << "a directory opens but cannot be read";
  EXPECT_EQ(InputCursor, nullptr);
}

TEST(LoadInputTest, RefusesFilesOf4GiBOrMoreWithoutReadingThem) {
  CapturedOutput output;
  const TempFile file("");
  for (const off_t size : {off_t{1} << 32, (off_t{1} << 32) + 5}) {
    ASSERT_EQ(truncate(file.path().c_str(), size), 0);
    EXPECT_EQ(LoadInput(file.path().c_str()), 0) << size;
  }
  EXPECT_EQ(InputCursor, nullptr);
}

}  // namespace
}  // namespace quarn
