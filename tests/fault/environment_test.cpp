// Faults around the data rather than in it: wrong command lines, unusual paths, an empty file,
// output that cannot be written, memory running out while loading, and a file too large to
// load.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "fault_cases.h"
#include "fixture.h"

namespace quarn::testing {
namespace {

using fixture::BuildFixture;
using fixture::Sjis;

// A name with spaces, UTF-8 and raw Shift-JIS bytes, among them "表", whose second byte is a
// backslash: the path must reach the file system and the messages exactly as typed. Windows
// names are Unicode, which raw Shift-JIS bytes are not, so there the name is UTF-8 alone, which
// a Windows program prints as the same Shift-JIS bytes.
#ifdef QUARN_TEST_WINDOWS_PROGRAMS
const std::string kOddName = "名 前 表ソ.qdm";
#else
const std::string kOddName = "名 前 \x95\x5c\x83\x5c.qdm";
#endif

const std::string kReadFailed = Sjis(" : 読み込みに失敗しました。\n");
const std::string kWriteFailed = Sjis("書き込みに失敗しました。\n");
constexpr std::string_view kUnhandledError = "no handler active to catch thrown object!";
#ifdef QUARN_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Where a program writes its read-failure message: TAVIK on standard output, the others on
// standard error.
ProgramResult ReadFailure(const ProgramLayout& layout, const std::string& path) {
  const std::string message = PathAsPrinted(path) + kReadFailed;
  if (layout.program == std::string(TAVIK_PATH)) return {message, "", 1};
  return {"", message, 1};
}

// A command line that names no file, or more than one: the title and the usage, TAVIK's on
// standard output, the others' on standard error, and status 1.
struct UsageCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  ProgramResult expected;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kBostranUsage =
    Sjis("BOSTRAN.EXE: QDMファイル（FILENAME.QDM）の内容を表示\n使い方: BOSTRAN <input filename>");
const std::string kTavikUsage = Sjis(
    "TAVIK.EXE: QDMファイル（ZT名刺フォーマット）の内容を表示\n"
    "使い方: TAVIK [[-v] <input filename>]\n");
const std::string kRumelUsage = Sjis(
    "RUMEL.EXE: QDMファイル（WPアドレスフォーマット）の内容を表示\n使い方: RUMEL <input filename>");

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, WrongArgumentCountGivesTheUsage) {
  ExpectResult(RunProgram(GetParam().program, GetParam().args), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageTest,
    ::testing::Values(UsageCase{"BostranNoArgument", BOSTRAN_PATH, {}, {"", kBostranUsage, 1}},
                      UsageCase{
                          "BostranTwoArguments", BOSTRAN_PATH, {"a", "b"}, {"", kBostranUsage, 1}},
                      UsageCase{"TavikNoArgument", TAVIK_PATH, {}, {kTavikUsage, "", 1}},
                      UsageCase{"RumelNoArgument", RUMEL_PATH, {}, {"", kRumelUsage, 1}},
                      UsageCase{"RumelTwoArguments", RUMEL_PATH, {"a", "b"}, {"", kRumelUsage, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

class PathTest : public ::testing::TestWithParam<ProgramLayout> {};

TEST_P(PathTest, ShippedSampleListsCleanly) {
  const ProgramResult result = RunLayout(GetParam(), SamplePath(GetParam().ownSample));
  EXPECT_EQ(CheckCleanEnd(GetParam(), result), "");
  EXPECT_NE(result.out, "");
}

TEST_P(PathTest, FileWithAnOddNameReadsLikeAnyOther) {
  const std::string sample = SamplePath(GetParam().ownSample);
  const TempFile file(ReadFileBytes(sample), kOddName);
  ExpectResult(RunLayout(GetParam(), file.path()), RunLayout(GetParam(), sample));
}

// Whatever the system's code page, also one that has none of their characters.
TEST_P(PathTest, FilesNamedInAnyScriptReadLikeAnyOther) {
  const std::string sample = SamplePath(GetParam().ownSample);
  const ProgramResult expected = RunLayout(GetParam(), sample);
  for (const std::string& name : kNamesOfEveryScript) {
    SCOPED_TRACE(name);
    const TempFile file(ReadFileBytes(sample), name);
    ExpectResult(RunLayout(GetParam(), file.path()), expected);
  }
}

// An empty file holds no record: BOSTRAN and RUMEL write their header lines alone, TAVIK, which
// has no header line, nothing.
TEST_P(PathTest, EmptyFileGivesTheListingOfNoRecords) {
  const TempFile file("", kOddName);
  std::string listing;
  if (GetParam().program == std::string(BOSTRAN_PATH)) {
    listing = Sjis("文書の種類,ファイル名      ,パスワード\n");
  } else if (GetParam().program == std::string(RUMEL_PATH)) {
    listing = Sjis("よみ,名前,会社名,所属役職,敬称役職,電話１,電話２,郵便番号,住所,備考,連名\n");
  }
  ExpectResult(RunLayout(GetParam(), file.path()), {listing, "", 0});
}

TEST_P(PathTest, MissingFileAndDirectoryWithOddNamesGiveTheReadFailure) {
  const TempFile file("", kOddName);
  const std::string missing = file.path() + ".missing";
  ExpectResult(RunLayout(GetParam(), missing), ReadFailure(GetParam(), missing));
  const std::string directory = file.dir() + "/" + kOddName + ".d";
  ASSERT_TRUE(std::filesystem::create_directory(directory));
  ExpectResult(RunLayout(GetParam(), directory), ReadFailure(GetParam(), directory));
}

// Runs `layout` on `path` with its address space limited to `limit` bytes.
ProgramResult RunWithAddressSpace(const ProgramLayout& layout, const std::string& path,
                                  std::size_t limit) {
  std::vector<std::string> args = {"--as=" + std::to_string(limit), layout.program};
  args.insert(args.end(), layout.options.begin(), layout.options.end());
  args.push_back(path);
  return RunProgram(PRLIMIT_PATH, args);
}

// Sanitizer builds reserve far more address space than any limit the tests could set, and wine,
// which runs the Windows programs, cannot start under one.
#ifdef QUARN_TEST_WINDOWS_PROGRAMS
constexpr bool kWindowsPrograms = true;
#else
constexpr bool kWindowsPrograms = false;
#endif
constexpr bool kAddressSpaceCanBeLimited =
    !kSanitized && !kWindowsPrograms && sizeof(PRLIMIT_PATH) > 1;

// A sparse file of 4 GiB, or a byte more, is refused before anything is read: under an
// address-space limit far below its size the program gives the read failure, not the
// out-of-memory message.
TEST_P(PathTest, FileOf4GiBOrMoreIsRefusedWithoutLoadingIt) {
  for (const off_t size : {off_t{1} << 32, (off_t{1} << 32) + 1}) {
    const TempFile file("");
    ASSERT_EQ(truncate(file.path().c_str(), size), 0);
    const ProgramResult result = kAddressSpaceCanBeLimited
                                     ? RunWithAddressSpace(GetParam(), file.path(), 256 << 20)
                                     : RunLayout(GetParam(), file.path());
    ExpectResult(result, ReadFailure(GetParam(), file.path()));
  }
}

// Memory runs out while a file much larger than the address-space limit loads: status 1,
// nothing on standard output, and the console message, which reaches standard error only
// where there is no console.
TEST_P(PathTest, MemoryRunningOutWhileLoadingEndsWithTheConsoleMessage) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "the address space cannot be limited here";
  const TempFile file("");
  ASSERT_EQ(truncate(file.path().c_str(), off_t{512} << 20), 0);
  const int console = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (console >= 0) close(console);
  ExpectResult(RunWithAddressSpace(GetParam(), file.path(), 128 << 20),
               {"", console >= 0 ? "" : std::string(kUnhandledError), 1});
}

INSTANTIATE_TEST_SUITE_P(Programs, PathTest, ::testing::ValuesIn(ProgramLayouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard output refusing what it is given fails the run with the write-failure message
// whenever the output is written: a message of TAVIK's, a listing flushed at the end, output
// flushed before RUMEL's packet failure, output larger than the buffer written in the middle of
// the walk.
struct WriteFailureCase {
  const char* name;
  const char* program;
  std::vector<std::string> options;
  std::string description;       // the input file; none when empty
  const char* sample = nullptr;  // or the shipped sample of that name
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

class WriteFailureTest : public ::testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailureTest, EndsWithStatus1AndTheMessage) {
  const TempFile file(BuildFixture(GetParam().description));
  std::vector<std::string> args = GetParam().options;
  if (!GetParam().description.empty()) args.push_back(file.path());
  if (GetParam().sample != nullptr) args.push_back(SamplePath(GetParam().sample));
  ExpectResult(RunProgram(GetParam().program, args, "/dev/full"), {"", kWriteFailed, 1});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WriteFailureTest,
    ::testing::Values(
        WriteFailureCase{"TavikUsage", TAVIK_PATH, {}, ""},
        WriteFailureCase{"TavikReadFailure", TAVIK_PATH, {"/nonexistent/file.qdm"}, ""},
        WriteFailureCase{"TavikSample", TAVIK_PATH, {}, "", "MEISHI.QDM"},
        WriteFailureCase{"RumelSample", RUMEL_PATH, {}, "", "ADDRESS.QDM"},
        WriteFailureCase{"BostranListing", BOSTRAN_PATH, {}, "entry 6 \"a\" \"\""},
        WriteFailureCase{"RumelPacketFailure",
                         RUMEL_PATH,
                         {},
                         "zeros 16 datalength { zeros 32 packet 1 11 len=5 { } }"},
        WriteFailureCase{"RumelListingLargerThanTheBuffer",
                         RUMEL_PATH,
                         {},
                         "zeros 16 u16 0xFFFF zeros 32 u16 0xFFFF u16 0xFFFF u16 11"},
        WriteFailureCase{"BostranListingLargerThanTheBuffer",
                         BOSTRAN_PATH,
                         {},
                         Repeated("entry 6 \"会議報告書会議報\" \"ひみつひみ\" ", 2000)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarn::testing
