#include "quarn/mem_bin_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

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

// The kinds of stream a load meets: a file, read through its descriptor; a pipe and a stream in
// memory, read through the stream itself.
enum class Source { kFile, kPipe, kMemory };

struct SourceCase {
  Source source;
  std::size_t size;
};

void PrintTo(const SourceCase& c, std::ostream* os) {
  static constexpr const char* kNames[] = {"file", "pipe", "memory"};
  *os << kNames[static_cast<int>(c.source)] << " of " << c.size << " bytes";
}

// A pipe's writer writes at most `piece` bytes at a time.
std::unique_ptr<MemBinFile> LoadFrom(Source source, const std::string& bytes,
                                     std::size_t piece = SIZE_MAX) {
  if (source == Source::kFile) {
    std::FILE* stream = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    auto file = std::make_unique<MemBinFile>(stream);
    std::fclose(stream);
    return file;
  }
  if (source == Source::kMemory) {
    std::string copy = bytes;
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
    auto file = std::make_unique<MemBinFile>(stream);
    std::fclose(stream);
    return file;
  }
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  std::thread writer([&bytes, piece, fd = ends[1]] {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(fd, bytes.data() + done, std::min(piece, bytes.size() - done));
      std::this_thread::yield();
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  });
  std::FILE* stream = fdopen(ends[0], "rb");
  auto file = std::make_unique<MemBinFile>(stream);
  std::fclose(stream);
  writer.join();
  return file;
}

// Every byte, in order, in full blocks and the rest; at the end only -1.
void ExpectHolds(MemBinFile& file, const std::string& bytes) {
  ASSERT_EQ(file.BlockCount(), bytes.size() / 1024 + 1);
  for (std::size_t i = 0; i + 1 < file.BlockCount(); ++i) ASSERT_EQ(file.BlockLength(i), 1024u);
  EXPECT_EQ(file.BlockLength(file.BlockCount() - 1), bytes.size() % 1024);
  std::uint32_t size = 0;
  file.GetSize(size);
  ASSERT_EQ(size, bytes.size());
  std::string got(bytes.size(), '\0');
  file.GetBytes(reinterpret_cast<std::uint8_t*>(got.data()), size);
  EXPECT_TRUE(got == bytes) << "the content differs";
  EXPECT_EQ(file.GetByte(), -1);
}

class SourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceTest, LoadsEveryByteInTheSameBlocks) {
  const std::string bytes = Pattern(GetParam().size);
  const std::unique_ptr<MemBinFile> file = LoadFrom(GetParam().source, bytes);
  EXPECT_TRUE(file->LoadedWhole());
  ExpectHolds(*file, bytes);
}

// Around the steps of 64 KiB and an eighth by which the buffer grows for a stream that promises
// no size (64, 136 and 217 KiB), and the room of 64 KiB beyond a file's size.
std::vector<SourceCase> SourceCases() {
  std::vector<SourceCase> cases;
  for (const Source source : {Source::kFile, Source::kPipe, Source::kMemory}) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1023}, std::size_t{1024}, std::size_t{3000},
          std::size_t{64} << 10, (std::size_t{64} << 10) + 1, std::size_t{136} << 10,
          (std::size_t{136} << 10) + 1, (std::size_t{217} << 10) + 1500,
          (std::size_t{1} << 20) + 7}) {
      cases.push_back({source, size});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Streams, SourceTest, ::testing::ValuesIn(SourceCases()));

// A pipe that delivers a little at a time: many short reads, and the buffer grown twice between
// them, still give every byte once and in order.
TEST(MemBinFileTest, LoadsAPipeThatDeliversInSmallPieces) {
  const std::string bytes = Pattern(std::size_t{150} << 10);
  const std::unique_ptr<MemBinFile> file = LoadFrom(Source::kPipe, bytes, 1000);
  EXPECT_TRUE(file->LoadedWhole());
  ExpectHolds(*file, bytes);
}

// Files whose size tells less, or more, than they hold: what a read delivers is the content.
// /proc/kallsyms says 0 and holds megabytes, read as the buffer grows.
TEST(MemBinFileTest, LoadsWhatTheFileHoldsWhateverItsSizeSays) {
  int tried = 0;
  for (const char* path : {"/proc/self/environ", "/proc/self/cmdline",
                           "/sys/devices/system/cpu/online", "/proc/kallsyms"}) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::FILE* stream = std::fopen(path, "rb");
    ASSERT_NE(stream, nullptr) << path;
    MemBinFile file(stream);
    std::fclose(stream);
    SCOPED_TRACE(path);
    ExpectHolds(file, bytes);
    ++tried;
  }
  if (tried == 0) GTEST_SKIP() << "no such file here";
}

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

// A bulk read or skip of `count` bytes from `start` in a file of `size` bytes.
struct BulkCase {
  std::size_t size;
  std::uint32_t start;
  std::uint32_t count;
};

class BulkReadTest : public ::testing::TestWithParam<BulkCase> {
 protected:
  // Two copies of the same file: one read in bulk, one byte by byte.
  void SetUp() override {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    const std::string bytes = Pattern(GetParam().size);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    bulk_ = std::make_unique<MemBinFile>(stream);
    single_ = std::make_unique<MemBinFile>(stream);
    std::fclose(stream);
    ASSERT_TRUE(bulk_->SetPosition(GetParam().start));
    ASSERT_TRUE(single_->SetPosition(GetParam().start));
  }

  // The bytes that `count` GetByte calls deliver, up to the end of the data.
  std::string ByteByByte(std::uint32_t count) {
    std::string out;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::int16_t byte = single_->GetByte();
      if (byte < 0) break;
      out += static_cast<char>(byte);
    }
    return out;
  }

  // After the bulk operation both copies stand at the same place and go on alike to the end.
  void ExpectSameStateAfterwards() {
    EXPECT_EQ(bulk_->GetPosition(), single_->GetPosition());
    for (std::size_t i = 0; i <= GetParam().size; ++i) {
      const std::int16_t expected = single_->GetByte();
      ASSERT_EQ(bulk_->GetByte(), expected) << "byte " << i << " after the bulk operation";
      if (expected < 0) break;
    }
    EXPECT_EQ(bulk_->GetByte(), -1);
  }

  std::unique_ptr<MemBinFile> bulk_;
  std::unique_ptr<MemBinFile> single_;
};

TEST_P(BulkReadTest, GetBytesDeliversWhatByteReadsWould) {
  const std::string expected = ByteByByte(GetParam().count);
  std::string got(GetParam().count, '\0');
  const std::uint32_t delivered =
      bulk_->GetBytes(reinterpret_cast<std::uint8_t*>(got.data()), GetParam().count);
  got.resize(delivered);
  EXPECT_EQ(got, expected);
  ExpectSameStateAfterwards();
}

TEST_P(BulkReadTest, SkipBytesPassesOverWhatByteReadsWould) {
  const std::string expected = ByteByByte(GetParam().count);
  EXPECT_EQ(bulk_->SkipBytes(GetParam().count), expected.size());
  ExpectSameStateAfterwards();
}

INSTANTIATE_TEST_SUITE_P(Spans, BulkReadTest,
                         ::testing::Values(BulkCase{0, 0, 1},           // nothing to deliver
                                           BulkCase{1000, 0, 1000},     // the whole of a last block
                                           BulkCase{1024, 0, 1024},     // up to an empty last block
                                           BulkCase{2048, 1000, 1048},  // across a block to the end
                                           BulkCase{3000, 1000, 100},   // across a block boundary
                                           BulkCase{3000, 1024, 1024},  // one whole block
                                           BulkCase{3000, 5, 5000},     // beyond the end
                                           BulkCase{3000, 3000, 10},    // at the end
                                           BulkCase{3000, 7, 0}));      // nothing asked

// Every count a field can have past its moves of 16: the bytes asked for and not one beyond.
TEST(CopyShortTest, CopiesExactlyTheCountAndNothingAfterIt) {
  const std::string source = Pattern(64);
  for (std::uint32_t count = 0; count <= 40; ++count) {
    std::string out(64, '\xEE');
    MemBinFile::CopyShort(reinterpret_cast<std::uint8_t*>(out.data()),
                          reinterpret_cast<const std::uint8_t*>(source.data()), count);
    EXPECT_EQ(out.substr(0, count), source.substr(0, count)) << count;
    EXPECT_EQ(out.substr(count), std::string(64 - count, '\xEE')) << count;
  }
}

TEST(ReadBytesTest, CountsWhatIsDeliveredAndNothingAtTheEnd) {
  CapturedOutput output;
  LoadBytes("abcde");
  std::uint8_t out[8] = {};
  EXPECT_EQ(ReadBytes(InputCursor, out, 3), 3u);
  EXPECT_EQ(BytesConsumed, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "abc");
  EXPECT_EQ(SkipBytes(InputCursor, 8), 2u);
  EXPECT_EQ(BytesConsumed, 5u);
  EXPECT_EQ(ReadBytes(InputCursor, out, 8), 0u);
  EXPECT_EQ(SkipBytes(InputCursor, 8), 0u);
  EXPECT_EQ(BytesConsumed, 5u);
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
  EXPECT_EQ(LoadInputFile((file.dir() + "/missing").c_str()), LoadResult::kCannotOpen);
  EXPECT_EQ(LoadInputFile(file.dir().c_str()), LoadResult::kCannotRead);
  EXPECT_EQ(InputCursor, nullptr);
}

TEST(LoadInputTest, RefusesFilesOf4GiBOrMoreWithoutReadingThem) {
  CapturedOutput output;
  const TempFile file("");
  for (const off_t size : {off_t{1} << 32, (off_t{1} << 32) + 5}) {
    ASSERT_EQ(truncate(file.path().c_str(), size), 0);
    EXPECT_EQ(LoadInput(file.path().c_str()), 0) << size;
    EXPECT_EQ(LoadInputFile(file.path().c_str()), LoadResult::kTooLarge) << size;
  }
  EXPECT_EQ(InputCursor, nullptr);
}

}  // namespace
}  // namespace quarn
