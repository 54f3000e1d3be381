// quarn where things go wrong around it: a full disk or a file-size limit in the middle of an
// export, the output naming the input, standard streams closed at start, memory running out
// anywhere, names that hold control bytes, files damaged throughout under a memory limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "e2e.h"
#include "fault_cases.h"
#include "fixture.h"
#include "quarn_files.h"

namespace quarn::testing {
namespace {

using fixture::BuildFixture;

constexpr bool kCanLimit = kPosixProgramsUnlimited && sizeof(PRLIMIT_PATH) > 1;
#ifdef QUARN_TEST_WINDOWS_PROGRAMS
constexpr bool kPosixPrograms = false;
#else
constexpr bool kPosixPrograms = true;
#endif

ProgramResult RunLimited(const std::string& limit, const std::vector<std::string>& args) {
  std::vector<std::string> limited = {limit, quarn_PATH};
  limited.insert(limited.end(), args.begin(), args.end());
  return RunProgram(PRLIMIT_PATH, limited);
}

// An export to -o whose writing fails half way: the message with its reason, status 1, the old
// file as it was and no other file left beside it.
void ExpectFailedExportKeepsTheOldFile(const ProgramResult& result, const std::string& target,
                                       const std::string& reason) {
  ExpectResult(result, {"", "quarn: cannot write the output: " + reason + "\n", 1});
  EXPECT_EQ(ReadFileBytes(target), kOldContent);
  EXPECT_EQ(Names(std::filesystem::path(target).parent_path().string()),
            std::vector<std::string>{std::filesystem::path(target).filename().string()});
}

TEST(OutputFileTest, FullDiskInTheMiddleOfTheExportKeepsTheOldFile) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX file systems only";
  const TempFile input(ManyCards());
  const SmallFileSystem disk(input.dir() + "/disk");
  if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here";
  const std::string target = input.dir() + "/disk/cards.csv";
  WriteFile(target, kOldContent);
  ExpectFailedExportKeepsTheOldFile(RunProgram(quarn_PATH, {"cards", "-o", target, input.path()}),
                                    target, "No space left on device");
}

// convert on a full disk says why its files could not be written, and leaves none of them.
TEST(OutputFileTest, FullDiskInTheMiddleOfConvertSaysWhy) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX file systems only";
  const TempFile input(ManyCards());
  const SmallFileSystem disk(input.dir() + "/disk");
  if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here";
  const std::string failure = testing::QuotedPath(input.path());
  for (const auto& [language, message] : std::vector<std::pair<std::string, std::string>>{
           {"LC_MESSAGES=C", "cannot write the files of " + failure + ": No space left on device"},
           {"LC_MESSAGES=ja_JP.UTF-8",
            failure + " のファイルを書けません: ディスクに空きがありません"}}) {
    RunSetup setup;
    setup.environment = {language};
    ExpectResult(
        RunProgram(quarn_PATH, {"convert", "-o", input.dir() + "/disk", input.path()}, setup),
        {message + "\n", "quarn: " + message + "\n", 1});
    EXPECT_EQ(Names(input.dir() + "/disk"), std::vector<std::string>{});
  }
}

TEST(OutputFileTest, FileSizeLimitInTheMiddleOfTheExportKeepsTheOldFile) {
  if (!kCanLimit) GTEST_SKIP() << "no file-size limit here";
  const TempFile input(ManyCards());
  const std::string out = input.dir() + "/out";
  std::filesystem::create_directory(out);
  const std::string target = out + "/cards.csv";
  WriteFile(target, kOldContent);
  ExpectFailedExportKeepsTheOldFile(
      RunLimited("--fsize=100000", {"cards", "-o", target, input.path()}), target,
      "File too large");
}

TEST(OutputFileTest, ReplacesTheTargetKeepingItsPermissionsAndANewOneTakesTheUmask) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX permissions only";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string expected = RunProgram(quarn_PATH, {"cards", input.path()}).out;
  const std::string old = input.dir() + "/old.csv";
  WriteFile(old, kOldContent);
  // The set-user-ID, set-group-ID and sticky bits too, as far as this user may set them.
  ASSERT_EQ(chmod(old.c_str(), 07604), 0);
  struct stat info;
  ASSERT_EQ(stat(old.c_str(), &info), 0);
  const mode_t oldMode = info.st_mode & 07777;
  const std::string fresh = input.dir() + "/new.csv";
  for (const std::string& target : {old, fresh}) {
    ExpectResult(RunThroughShell("umask 027; exec \"$0\" \"$@\"", quarn_PATH,
                                 {"cards", "-o", target, input.path()}),
                 {"", "", 0});
    EXPECT_EQ(ReadFileBytes(target), expected);
  }
  ASSERT_EQ(stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, oldMode);
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(input.dir()), (std::vector<std::string>{"input.qdm", "new.csv", "old.csv"}));
}

// A link stays a link: the file it names is replaced. A device is written as it is.
TEST(OutputFileTest, LinkKeepsPointingAtTheReplacedFileAndADeviceIsWrittenDirectly) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX links only";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string expected = RunProgram(quarn_PATH, {"cards", input.path()}).out;
  const std::string file = input.dir() + "/cards.csv";
  const std::string link = input.dir() + "/link.csv";
  WriteFile(file, kOldContent);
  std::filesystem::create_symlink("cards.csv", link);
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", link, input.path()}), {"", "", 0});
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(file), expected);
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", "/dev/null", input.path()}), {"", "", 0});
}

// A target named as long as the file system allows, for -o and for the files of convert.
TEST(OutputFileTest, TargetOfTheLongestNameIsWritten) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX names only";
  const std::string stem(251, 'A');
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")), stem + ".QDM");
  const std::string expected = RunProgram(quarn_PATH, {"cards", input.path()}).out;
  const std::string target = input.dir() + "/" + stem + ".csv";
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", target, input.path()}), {"", "", 0});
  EXPECT_EQ(ReadFileBytes(target), expected);
  const std::string out = input.dir() + "/out";
  ExpectResult(RunProgram(quarn_PATH, {"convert", "-o", out, input.path()}),
               {testing::ShownPath(input.path()) +
                    ": card file, 3 records: " + testing::ShownPath(out + "/" + stem + ".vcf") +
                    ", " + testing::ShownPath(out + "/" + stem + ".csv") + "\n",
                "", 0});
  // convert's CSV begins with a byte order mark.
  EXPECT_EQ(ReadFileBytes(out + "/" + stem + ".csv"), "\xEF\xBB\xBF" + expected);
  EXPECT_EQ(Names(out), (std::vector<std::string>{stem + ".csv", stem + ".vcf"}));
}

// A signal that ends convert while it writes its files leaves none of them behind, nor any of
// their temporary files; one ignored at start, as nohup ignores SIGHUP, stays ignored.
TEST(OutputFileTest, SignalDuringConvertLeavesNoFileAndAnIgnoredOneIsIgnored) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX signals only";
  const TempFile input(ManyCards(40000));  // cards that take a while
  const std::string out = input.dir() + "/out";
  std::filesystem::create_directory(out);
  const std::vector<std::string> convert = {"convert", "-o", out, input.path()};
  pid_t pid = StartQuarnAndAwaitFiles("exec \"$0\" \"$@\"", convert, out, 2);
  ASSERT_GT(pid, 0);
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(Names(out), std::vector<std::string>{});

  pid = StartQuarnAndAwaitFiles("trap '' HUP; exec \"$0\" \"$@\"", convert, out, 2);
  ASSERT_GT(pid, 0);
  kill(pid, SIGHUP);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Names(out), (std::vector<std::string>{"input.csv", "input.vcf"}));
}

TEST(OutputFileTest, InputAsOutputIsRefusedAlsoThroughALink) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX links only";
  const std::string sample = ReadFileBytes(SamplePath("MEISHI.QDM"));
  const TempFile input(sample);
  const std::string hard = input.dir() + "/hard.qdm";
  const std::string soft = input.dir() + "/soft.qdm";
  std::filesystem::create_hard_link(input.path(), hard);
  std::filesystem::create_symlink("input.qdm", soft);
  for (const std::string& target : {input.path(), hard, soft}) {
    ExpectResult(
        RunProgram(quarn_PATH, {"cards", "-o", target, input.path()}),
        {"", "quarn: not writing over " + testing::QuotedPath(target) + ": it is the input file\n",
         1});
  }
  // Standard input redirected from the file reads that file.
  RunSetup fromInput;
  fromInput.stdinPath = input.path();
  for (const std::string& target : {input.path(), hard}) {
    ExpectResult(
        RunProgram(quarn_PATH, {"cards", "-o", target, "-"}, fromInput),
        {"", "quarn: not writing over " + testing::QuotedPath(target) + ": it is the input file\n",
         1});
  }
  EXPECT_EQ(ReadFileBytes(input.path()), sample);
}

// An empty name is refused before the export, and no file is made anywhere.
TEST(OutputFileTest, EmptyTargetIsRefusedAtOnce) {
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  RunSetup inTheFolder;
  inTheFolder.directory = input.dir();
  ExpectResult(
      RunProgram(quarn_PATH, {"cards", "-o", "", "input.qdm"}, inTheFolder),
      {"",
       "quarn: cannot open " + testing::Quoted("") + " for writing: No such file or directory\n",
       1});
  EXPECT_EQ(Names(input.dir()), std::vector<std::string>{"input.qdm"});
}

// On every kind of file system: one with renameat2's RENAME_NOREPLACE, one with hard links
// only, and one with neither, where quarn looks before it renames.
TEST(OutputFileTest, NoClobberRefusesAnExistingFileOnly) {
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string preload = "LD_PRELOAD=" FILE_SYSTEM_SHIM_PATH;
  const char* sanitizer = std::getenv("ASAN_OPTIONS");  // the shim comes before its runtime
  const std::string asan = "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                           (sanitizer ? ":" : "") + "verify_asan_link_order=0";
  for (const std::vector<std::string>& fileSystem :
       {std::vector<std::string>{},
        {preload, asan, "QUARN_TEST_NO_NOREPLACE=1"},
        {preload, asan, "QUARN_TEST_NO_NOREPLACE=1", "QUARN_TEST_NO_LINKS=1"}}) {
    SCOPED_TRACE(fileSystem.size());
    RunSetup setup;
    setup.environment = fileSystem;
    const std::string old = input.dir() + "/old.csv";
    WriteFile(old, kOldContent);
    ExpectResult(RunProgram(quarn_PATH, {"cards", "--no-clobber", "-o", old, input.path()}, setup),
                 {"", "quarn: not replacing " + testing::QuotedPath(old) + ": it exists\n", 1});
    EXPECT_EQ(ReadFileBytes(old), kOldContent);
    const std::string fresh = input.dir() + "/new.csv";
    ExpectResult(
        RunProgram(quarn_PATH, {"cards", "--no-clobber", "-o", fresh, input.path()}, setup),
        {"", "", 0});
    EXPECT_EQ(ReadFileBytes(fresh), RunProgram(quarn_PATH, {"cards", input.path()}).out);
    EXPECT_EQ(Names(input.dir()), (std::vector<std::string>{"input.qdm", "new.csv", "old.csv"}));
    std::filesystem::remove(fresh);
  }
}

// --no-clobber refuses what `set -C` refuses, a file, a folder or a link to nothing, and
// writes where it writes: a device, or a descriptor that is no file.
TEST(OutputFileTest, NoClobberWritesADeviceAsTheShellDoes) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX devices only";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string expected = RunProgram(quarn_PATH, {"cards", input.path()}).out;
  std::filesystem::create_symlink("nowhere.csv", input.dir() + "/dangling.csv");
  struct Case {
    std::string target;
    bool refused;
  };
  for (const Case& c : {Case{"/dev/null", false}, Case{"/dev/stdout", false},
                        Case{input.dir() + "/dangling.csv", true}, Case{input.dir(), true}}) {
    SCOPED_TRACE(c.target);
    const ProgramResult result =
        RunProgram(quarn_PATH, {"cards", "--no-clobber", "-o", c.target, input.path()});
    const ProgramResult shell = RunThroughShell("set -C; echo > \"$1\"", "sh", {c.target});
    EXPECT_EQ(shell.status != 0, c.refused) << shell.err;
    if (c.refused) {
      ExpectResult(
          result,
          {"", "quarn: not replacing " + testing::QuotedPath(c.target) + ": it exists\n", 1});
    } else {
      ExpectResult(result, {c.target == "/dev/stdout" ? expected : "", "", 0});
    }
  }
  EXPECT_FALSE(std::filesystem::exists(input.dir() + "/nowhere.csv"));
}

// A file that convert reaches by two names, through a link or a hard link, in the folder or
// on the command line, is converted once, under the first of them.
TEST(OutputFileTest, ConvertTakesAFileOfTwoNamesOnce) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX links only";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")), "A.QDM");
  std::filesystem::create_symlink("A.QDM", input.dir() + "/B.QDM");
  std::filesystem::create_hard_link(input.path(), input.dir() + "/C.QDM");
  const std::string out = input.dir() + "/out";
  const ProgramResult result =
      RunProgram(quarn_PATH, {"convert", input.dir(), input.dir() + "/C.QDM", "-o", out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Names(out), (std::vector<std::string>{"A.csv", "A.vcf"})) << result.out;
}

// A standard stream closed at start gets the null device: no file opened later takes its
// number, so no message lands in the export.
TEST(StandardStreamTest, ClosedStreamsNeverReceiveTheExport) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX descriptors only";
  const TempFile input(BuildFixture("zeros 62 record { item 0x05 \"五\" } u16 0"));
  const std::string target = input.dir() + "/cards.csv";
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", target, input.path()}),
               {"", RunProgram(quarn_PATH, {"cards", input.path()}).err, 2});
  const std::string expected = ReadFileBytes(target);
  for (const char* closing : {"0<&-", "1>&-", "2>&-", "0<&- 1>&- 2>&-"}) {
    SCOPED_TRACE(closing);
    std::filesystem::remove(target);
    const ProgramResult result = RunThroughShell(std::string("exec \"$0\" \"$@\" ") + closing,
                                                 quarn_PATH, {"cards", "-o", target, input.path()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(Escaped(ReadFileBytes(target)), Escaped(expected));
  }
}

// The three programs get the same guard, which changes none of their output.
TEST(StandardStreamTest, ProgramsListAsEverWithTheirOtherStreamsClosed) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX descriptors only";
  for (const ProgramLayout& layout : ProgramLayouts()) {
    SCOPED_TRACE(layout.name);
    std::vector<std::string> args = layout.options;
    args.push_back(SamplePath(layout.ownSample));
    const ProgramResult open = RunProgram(layout.program, args);
    const ProgramResult closed =
        RunThroughShell("exec \"$0\" \"$@\" 0<&- 2>&-", layout.program, args);
    ExpectResult(closed, {open.out, "", open.status});
    // With its output closed a program still says that it could not write.
    const ProgramResult noOutput = RunThroughShell("exec \"$0\" \"$@\" 1>&-", layout.program, args);
    ExpectResult(noOutput, {"", fixture::Sjis("書き込みに失敗しました。\n"), 1});
  }
}

TEST(StandardStreamTest, QuarnWithItsOutputClosedSaysItCannotWrite) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX descriptors only";
  const ProgramResult result = RunThroughShell("exec \"$0\" \"$@\" 1>&-", quarn_PATH,
                                               {"identify", SamplePath("MEISHI.QDM")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("quarn: cannot write the output: ", 0), 0u) << result.err;
}

// quarn's own messages are quarn's, in its own words, whatever it was writing.
TEST(MessageTest, FullOutputGivesQuarnsMessageForEveryCommand) {
  const std::string sample = SamplePath("MEISHI.QDM");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"--version"},
                                               {"identify", sample},
                                               {"inspect", sample},
                                               {"cards", sample}}) {
    SCOPED_TRACE(args.front());
    ExpectResult(RunProgram(quarn_PATH, args, "/dev/full"),
                 {"", "quarn: cannot write the output: No space left on device\n", 1});
  }
}

TEST(MessageTest, DirectoryArgumentIsADirectory) {
  const TempFile file("");
  ExpectResult(
      RunProgram(quarn_PATH, {"cards", file.dir()}),
      {"", "quarn: cannot read " + testing::QuotedPath(file.dir()) + ": Is a directory\n", 1});
  if (!kPosixProgramsUnlimited) return;  // a folder for standard input: POSIX shells only
  RunSetup fromTheFolder;
  fromTheFolder.stdinPath = file.dir();
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-"}, fromTheFolder),
               {"", "quarn: cannot read the standard input: Is a directory\n", 1});
}

// A folder of what is no file is listed, each skipped, without waiting on a pipe or a socket,
// and without following a loop of links.
TEST(ConvertFolderTest, WhatIsNoFileIsSkippedWithoutWaiting) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX special files only";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")), "MEISHI.QDM");
  const std::string dir = input.dir();
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("pipe", dir + "/link-to-pipe");
  std::filesystem::create_symlink("loop-b", dir + "/loop-a");
  std::filesystem::create_symlink("loop-a", dir + "/loop-b");
  std::filesystem::create_symlink("nowhere", dir + "/dangling");
  std::filesystem::create_symlink("/dev/zero", dir + "/device");
  const std::string out = dir + "/out";
  std::string skipped;
  for (const char* name : {"dangling", "device", "link-to-pipe", "loop-a", "loop-b", "pipe"}) {
    skipped += dir + "/" + name + ": skipped: not a regular file\n";
  }
  ExpectResult(RunProgram(quarn_PATH, {"convert", "-r", "-o", out, dir}),
               {dir + "/MEISHI.QDM: card file, 3 records: " + out + "/MEISHI.vcf, " + out +
                    "/MEISHI.csv\n" + skipped,
                "", 0});
}

// A folder of many thousands of files is walked through: comparing each file with every other
// would take minutes here, past the test's time limit.
TEST(ConvertFolderTest, FolderOfEightyThousandFilesIsListedWhole) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "too slow a start for a launcher";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")), "MEISHI.QDM");
  constexpr int kFiles = 80000;
  for (int i = 0; i < kFiles; ++i) WriteFile(input.dir() + "/" + std::to_string(i), "");
  const std::string out = input.dir() + "/out";
  const ProgramResult result = RunProgram(quarn_PATH, {"convert", "-o", out, input.dir()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), kFiles + 1);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"MEISHI.csv", "MEISHI.vcf"}));
}

// A name or value with control bytes is quoted, the bytes escaped; the three programs echo their
// argument as it stands.
TEST(MessageTest, ControlBytesInNamesAndValuesNeverReachTheTerminalRaw) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "POSIX file names only";
  const TempFile file("", "in\x1b[31mred.qdm");
  const std::string missing = file.dir() + "/no\x1b]0;title\x07.qdm";
  const std::string quoted = "'" + file.dir() + "/no'$'\\033'']0;title'$'\\a''.qdm'";
  ExpectResult(RunProgram(quarn_PATH, {"cards", missing}),
               {"", "quarn: cannot open " + quoted + ": No such file or directory\n", 1});
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-f", "c\x1b[2Jsv", "f"}),
               {"",
                "quarn: invalid argument 'c'$'\\033''[2Jsv' for '--format' (choose csv, tsv, json, "
                "jsonl, vcard, "
                "vcard4)\nTry 'quarn --help' for more information.\n",
                1});
  // A damaged file's name starts each of its message lines.
  const ProgramResult damaged = RunProgram(quarn_PATH, {"cards", file.path()});
  EXPECT_EQ(damaged.err.find('\x1b'), std::string::npos) << Escaped(damaged.err);
  EXPECT_EQ(damaged.err.rfind("quarn: '" + file.dir() + "/in'$'\\033''[31mred.qdm': ", 0), 0u)
      << Escaped(damaged.err);
  const ProgramResult legacy = RunProgram(BOSTRAN_PATH, {missing});
  EXPECT_EQ(legacy.err.rfind(missing + " : ", 0), 0u) << Escaped(legacy.err);
}

// The smallest address space in which quarn starts at all, found by halving.
std::size_t StartingAddressSpace() {
  std::size_t low = 1 << 20;
  std::size_t high = std::size_t{1} << 30;
  while (high - low > (256 << 10)) {
    const std::size_t middle = low + (high - low) / 2;
    (RunLimited("--as=" + std::to_string(middle), {"--version"}).status == 0 ? high : low) = middle;
  }
  return high;
}

// The card file of the benchmark, 4 MiB: every item of an unknown type or holding a code that
// is no character.
std::string DamagedThroughout() {
  std::string file(62, '\0');
  std::string record;
  while (record.size() + 10 <= 65533)
    record += std::string("\x04\x00\x2f\x00\x06\x00\x13\x00\x00\x41", 10);
  const std::size_t length = record.size() + 2;
  record = std::string{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)} + record;
  while (file.size() + record.size() < (4 << 20)) file += record;
  return file + std::string(2, '\0');
}

// Each of `runs` on the file at `path` under an address space of `limit` bytes: the status of
// damage, never that of memory running out, and a bounded standard error.
void ExpectEachRunFits(std::size_t limit, const std::string& path,
                       const std::vector<std::vector<std::string>>& runs) {
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.front() + " " + args.back());
    std::vector<std::string> run = args;
    run.push_back(path);
    const ProgramResult result = RunLimited("--as=" + std::to_string(limit), run);
    EXPECT_EQ(result.status, 2) << Escaped(
        result.err.substr(result.err.size() > 200 ? result.err.size() - 200 : 0));
    EXPECT_LT(result.err.size(), 16u << 10);
  }
}

// Memory for anomalies is constant: every command and format on a file damaged throughout runs
// in little more address space than the file itself, and writes a bounded standard error. The
// file reads as none of the formats, so the exports are told to read it with --force.
TEST(MemoryTest, FileDamagedThroughoutNeedsLittleMoreThanItsSize) {
  if (!kCanLimit) GTEST_SKIP() << "the address space cannot be limited here";
  const std::string bytes = DamagedThroughout();
  const TempFile file(bytes);
  ExpectEachRunFits(StartingAddressSpace() + bytes.size() * 11 / 10 + (8 << 20), file.path(),
                    {{"cards", "--force", "-f", "csv"},
                     {"cards", "--force", "-f", "json"},
                     {"cards", "--force", "-f", "vcard4"},
                     {"cards", "--force", "--strict"},
                     {"identify"},
                     {"inspect"},
                     {"inspect", "-t", "cards"}});
}

// Random bytes after a card file's header, 8 MiB from a fixed seed: records of every length
// whose items join many texts in one cell, the most the card collector holds at once.
std::string RandomCards() {
  std::mt19937 random(23);
  std::string file(62, '\0');
  while (file.size() < (8 << 20)) file += static_cast<char>(random() & 0xFF);
  return file;
}

// The card collector keeps the room of its texts for the next records only up to a bound: on
// random records its walk fits within 1.1 x the file + 4 MiB of address space beyond where
// quarn starts.
TEST(MemoryTest, RandomCardsNeedLittleMoreThanTheirSize) {
  if (!kCanLimit) GTEST_SKIP() << "the address space cannot be limited here";
  const std::string bytes = RandomCards();
  const TempFile file(bytes);
  ExpectEachRunFits(StartingAddressSpace() + bytes.size() * 11 / 10 + (4 << 20), file.path(),
                    {{"cards", "--force", "-f", "csv"},
                     {"cards", "--force", "-f", "vcard4"},
                     {"inspect", "-t", "cards"}});
}

// Memory running out anywhere, in the load or in the walk, ends the run with quarn's message and
// status 1, the old output file untouched; with enough memory the export is whole. Limits from
// below the file's size to well above it meet every allocation of the run.
TEST(MemoryTest, RunningOutAnywhereEndsCleanlyAndKeepsTheOldFile) {
  if (!kCanLimit) GTEST_SKIP() << "the address space cannot be limited here";
  const std::string bytes = DamagedThroughout();
  const TempFile input(bytes);
  const std::string out = input.dir() + "/out";
  std::filesystem::create_directory(out);
  const std::string target = out + "/cards.csv";
  // Damaged throughout, the file reads as none of the formats: --force reads it as cards.
  const std::vector<std::string> args = {"cards", "--force", "-o", target, input.path()};
  ASSERT_EQ(RunProgram(quarn_PATH, args).status, 2);
  const std::string whole = ReadFileBytes(target);
  ASSERT_GT(whole.size(), bytes.size() / 4);
  const std::size_t start = StartingAddressSpace();
  int ranOut = 0;
  int finished = 0;
  for (std::size_t extra = 0; extra <= 3 * bytes.size(); extra += bytes.size() / 8) {
    SCOPED_TRACE(extra);
    WriteFile(target, kOldContent);
    const ProgramResult result = RunLimited("--as=" + std::to_string(start + extra), args);
    if (result.status == 1) {
      ++ranOut;
      EXPECT_TRUE(result.err.ends_with("quarn: out of memory\n")) << Escaped(result.err);
      EXPECT_EQ(ReadFileBytes(target), kOldContent);
    } else {
      ++finished;
      EXPECT_EQ(result.status, 2) << Escaped(result.err);
      EXPECT_EQ(ReadFileBytes(target), whole);
    }
    EXPECT_EQ(Names(out), std::vector<std::string>{"cards.csv"});
  }
  EXPECT_GT(ranOut, 0);
  EXPECT_GT(finished, 0);
}

// The message that memory ran out needs none to be said, in Japanese as in English.
TEST(MemoryTest, RunningOutIsSaidInTheUsersLanguage) {
  if (!kCanLimit) GTEST_SKIP() << "the address space cannot be limited here";
  const std::string bytes = DamagedThroughout();
  const TempFile input(bytes);
  RunSetup japanese;
  japanese.environment = {"LC_MESSAGES=ja_JP.UTF-8"};
  const std::size_t start = StartingAddressSpace();
  int ranOut = 0;
  for (std::size_t extra = 0; extra <= bytes.size(); extra += bytes.size() / 4) {
    SCOPED_TRACE(extra);
    const ProgramResult result = RunProgram(
        PRLIMIT_PATH,
        {"--as=" + std::to_string(start + extra), quarn_PATH, "cards", "--force", input.path()},
        japanese);
    if (result.status != 1) continue;
    ++ranOut;
    EXPECT_TRUE(result.err.ends_with("quarn: メモリが足りません\n")) << Escaped(result.err);
  }
  EXPECT_GT(ranOut, 0);
}

}  // namespace
}  // namespace quarn::testing

namespace quarn::testing {
namespace {

// The opens of `path` in a run of quarn with `args`, as strace sees them.
int OpensOf(const std::string& path, const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> traced = {"-f", "-qq", "-e", "trace=open,openat", "-o", log, quarn_PATH};
  traced.insert(traced.end(), args.begin(), args.end());
  RunProgram("/usr/bin/strace", traced);
  const std::string calls = ReadFileBytes(log);
  int opens = 0;
  for (std::size_t at = calls.find('"' + path + '"'); at != std::string::npos;
       at = calls.find('"' + path + '"', at + 1)) {
    ++opens;
  }
  return opens;
}

// Each input is read once: its check (its kind, --strict, the refusal of a document list) and
// its export walk the same bytes, so that a file changed after its check is never exported.
TEST(ReadOnceTest, EachInputIsOpenedOnceForItsCheckAndItsExport) {
  if (!kPosixPrograms || !std::filesystem::exists("/usr/bin/strace")) {
    GTEST_SKIP() << "strace is needed to count the opens";
  }
  const TempFile cards(ReadFileBytes(SamplePath("MEISHI.QDM")), "MEISHI.QDM");
  const std::string other = cards.dir() + "/OTHER.QDM";
  WriteFile(other, ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string log = cards.dir() + "/calls";
  const std::string out = cards.dir() + "/out.csv";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"cards", cards.path()},
        {"cards", "--strict", cards.path(), other},
        {"cards", "--force", "-f", "vcard", cards.path(), other, "-o", out},
        {"cards", "-f", "vcard", "--output-dir", cards.dir() + "/cards", other, cards.path()},
        {"convert", cards.path(), other, "-o", cards.dir() + "/converted"}}) {
    SCOPED_TRACE(args.front() + " " + args[1]);
    for (const std::string& input : {cards.path(), other}) {
      EXPECT_EQ(OpensOf(input, args, log), std::count(args.begin(), args.end(), input)) << input;
    }
  }
}

// A stream without end stops at the 4 GiB limit and is said to be too large, as a regular file
// of that size is, named or on standard input.
TEST(ReadOnceTest, EndlessStreamIsSaidToBeLargerThan4GiB) {
  if (!kPosixProgramsUnlimited) GTEST_SKIP() << "needs 4 GiB of memory outside the sanitizers";
  const std::string tooLarge = ": it holds 4 GiB or more, more than any of the formats\n";
  ExpectResult(RunProgram(quarn_PATH, {"cards", "/dev/zero"}),
               {"", "quarn: cannot read '/dev/zero'" + tooLarge, 1});
  ExpectResult(RunThroughShell("cat /dev/zero | \"$0\" cards -", quarn_PATH, {}),
               {"", "quarn: cannot read the standard input" + tooLarge, 1});
}

// convert that runs out of memory on one file says so in that file's line and goes on: the
// report of what exists always ends the run.
TEST(MemoryTest, ConvertRunningOutReportsEveryFile) {
  if (!kCanLimit) GTEST_SKIP() << "the address space cannot be limited here";
  const TempFile damaged(DamagedThroughout(), "a.qdm");
  const std::string small = damaged.dir() + "/b.qdm";
  WriteFile(small, ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string out = damaged.dir() + "/out";
  const ProgramResult result =
      RunLimited("--as=" + std::to_string(StartingAddressSpace() + (2 << 20)),
                 {"convert", "-f", "csv", damaged.path(), small, "-o", out});
  ExpectResult(
      result,
      {testing::ShownPath(damaged.path()) + ": not converted: out of memory\n" +
           testing::ShownPath(small) +
           ": card file, 3 records: " + testing::ShownPath(out + "/b.csv") + "\n",
       "quarn: " + testing::ShownPath(damaged.path()) + ": not converted: out of memory\n", 1});
  EXPECT_EQ(Names(out), std::vector<std::string>{"b.csv"});
}

// A target that exists in a folder that takes no new file is said to be so, not missing; the
// system's reasons read in Japanese too.
TEST(MessageTest, TargetInAFolderThatTakesNoFileIsSaidToExist) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX paths only";
  RunSetup japanese;
  japanese.environment = {"LC_MESSAGES=ja_JP.UTF-8"};
  ExpectResult(
      RunProgram(quarn_PATH, {"cards", SamplePath("MEISHI.QDM"), "-o", "/proc/version"}),
      {"",
       "quarn: cannot open '/proc/version' for writing: its folder takes no new file (No such "
       "file or directory)\n",
       1});
  ExpectResult(
      RunProgram(quarn_PATH, {"cards", SamplePath("MEISHI.QDM"), "-o", "/proc/version"}, japanese),
      {"",
       "quarn: '/proc/version' を書き込み用に開けません: "
       "そのフォルダーには新しいファイルを作れません "
       "(そのようなファイルやフォルダーはありません)\n",
       1});
}

}  // namespace
}  // namespace quarn::testing
