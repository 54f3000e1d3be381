// The temporary files a run leaves when it cannot remove them (SIGKILL, a fault of its own): a
// later run into the same folder removes them once their writer has gone, and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "fault_cases.h"
#include "fixture.h"
#include "quarn_files.h"

namespace quarn::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

// A run into `out` ended by SIGKILL once its temporary file is there; returns that file's name.
std::string KilledRunsTemporary(const std::string& input, const std::string& out) {
  const std::string target = out + "/cards.csv";
  const pid_t pid = StartQuarnAndAwaitFiles("exec \"$0\" \"$@\"", {"cards", "-o", target, input},
                                            out, Names(out).size() + 1);
  if (pid <= 0) return "";
  kill(pid, SIGKILL);
  const int status = AwaitEnd(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  for (const std::string& name : Names(out)) {
    if (name.rfind(".cards.csv.quarn-", 0) == 0) return name;
  }
  ADD_FAILURE() << "no temporary file left by SIGKILL";
  return "";
}

// A run killed mid-write leaves its temporary file; a run into another folder leaves it too;
// the next run into its folder removes it, and of the files beside it named as quarn names its
// temporaries, only the unlocked regular files of this user: not a run's that is still
// writing (its lock held here), another user's, a link (nor what it leads to), a FIFO or a
// folder; nor a file whose name is only close to such a name.
TEST(StaleTemporaryTest, NextRunIntoTheFolderRemovesOnlyItsOwnKindWhoseWriterIsGone) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX locks and signals only";
  const TempFile input(ManyCards(40000));
  const std::string out = input.dir() + "/out";
  const std::string elsewhere = input.dir() + "/elsewhere";
  fs::create_directory(out);
  fs::create_directory(elsewhere);
  const std::string stale = KilledRunsTemporary(input.path(), out);
  ASSERT_FALSE(stale.empty());
  const std::string unlocked = ".list.csv.quarn-4194304-0";  // no process has such an id

  std::vector<std::string> kept = {
      "cards.csv.quarn-1-0", ".cards.csv.quarn-1-",  ".cards.csv.quarn--0", ".cards.csv.quarn-1-0x",
      ".cards.csv-1-0",      ".quarn-1-0",           ".held.csv.quarn-1-0", ".link.csv.quarn-1-0",
      ".fifo.csv.quarn-1-0", ".folder.csv.quarn-1-0"};
  for (const std::string& name : kept) WriteFile(out + "/" + name, kOldContent);
  WriteFile(out + "/" + unlocked, kOldContent);
  fs::remove(out + "/.link.csv.quarn-1-0");
  fs::create_symlink(out + "/cards.csv.quarn-1-0", out + "/.link.csv.quarn-1-0");
  fs::remove(out + "/.fifo.csv.quarn-1-0");
  ASSERT_EQ(mkfifo((out + "/.fifo.csv.quarn-1-0").c_str(), 0600), 0);
  fs::remove(out + "/.folder.csv.quarn-1-0");
  fs::create_directory(out + "/.folder.csv.quarn-1-0");
  if (geteuid() == 0) {
    const std::string theirs = out + "/.theirs.csv.quarn-1-0";
    WriteFile(theirs, kOldContent);
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    kept.push_back(".theirs.csv.quarn-1-0");
  }
  const int held = open((out + "/.held.csv.quarn-1-0").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", elsewhere + "/cards.csv", input.path()}),
               {"", "", 0});
  EXPECT_TRUE(fs::exists(out + "/" + stale));

  const ProgramResult export_ = RunProgram(quarn_PATH, {"cards", input.path()});
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", out + "/cards.csv", input.path()}),
               {"", "", 0});
  close(held);
  kept.push_back("cards.csv");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(out), kept);
  EXPECT_EQ(ReadFileBytes(out + "/cards.csv"), export_.out);
  for (const char* name : {"cards.csv.quarn-1-0", ".held.csv.quarn-1-0"}) {
    EXPECT_EQ(ReadFileBytes(out + "/" + name), kOldContent) << name;
  }
}

// A run that is still writing (stopped there) keeps its temporary file when another run into
// the folder starts, ends and clears the folder meanwhile, and then puts it in place as ever.
// Waits until a file in `dir` holds bytes: a run's temporary is locked before its first byte,
// while a file that is there but empty may not be locked yet.
void AwaitBytesIn(const std::string& dir) {
  for (int tries = 0; tries < 100000; ++tries) {
    for (const std::string& name : Names(dir)) {
      std::error_code error;
      const std::uintmax_t size = fs::file_size(dir + "/" + name, error);
      if (!error && size > 0) return;
    }
    usleep(100);
  }
  ADD_FAILURE() << "no file in " << dir << " came to hold bytes";
}

TEST(StaleTemporaryTest, LiveRunsTemporaryIsKeptByAnotherRunIntoTheFolder) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX locks only";
  const TempFile input(ManyCards(40000));
  const std::string out = input.dir() + "/out";
  fs::create_directory(out);
  const pid_t pid = StartQuarnAndAwaitFiles(
      "exec \"$0\" \"$@\"", {"cards", "-o", out + "/cards.csv", input.path()}, out, 1);
  ASSERT_GT(pid, 0);
  AwaitBytesIn(out);
  kill(pid, SIGSTOP);
  const TempFile small(ManyCards(1), "small.qdm");
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", out + "/small.csv", small.path()}),
               {"", "", 0});
  EXPECT_EQ(Names(out).size(), 2u);
  kill(pid, SIGCONT);
  const int status = AwaitEnd(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Names(out), (std::vector<std::string>{"cards.csv", "small.csv"}));
  EXPECT_EQ(ReadFileBytes(out + "/cards.csv"), RunProgram(quarn_PATH, {"cards", input.path()}).out);
}

}  // namespace
}  // namespace quarn::testing
