// Runs ended from outside: by a signal at a random moment, or by standard error going away.
// What was done is said, what was not is left as it was, and a second run completes the first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e.h"
#include "fault_cases.h"
#include "fixture.h"
#include "quarn_files.h"

namespace quarn::testing {
namespace {

namespace fs = std::filesystem;

// Standard error on a pipe that nobody reads, as `2>&1 | head -1` leaves it once head is done,
// where the first message comes after the walk (the damage summary alone, with
// --max-anomalies=0): the message ends the run by SIGPIPE before any output is put in place, so
// the old files stay as they were, as the run was not told in full of what it wrote.
TEST(InterruptedRunTest, BrokenPipeOnStandardErrorKeepsTheOldOutputs) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX pipes only";
  const TempFile input(
      fixture::BuildFixture("zeros 62 record { item 0x13 \"山田\" } record { item 0x05 \"五\" } "
                            "u16 0"),
      "damaged.qdm");
  const std::string out = input.dir() + "/out";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> outputs;
  };
  for (const Case& c :
       {Case{{"cards", "--max-anomalies=0", "-o", out + "/cards.csv", input.path()}, {"cards.csv"}},
        Case{{"convert", "--force", "--max-anomalies=0", "-o", out, input.path()},
             {"damaged.csv", "damaged.vcf"}}}) {
    SCOPED_TRACE(c.args.front());
    fs::remove_all(out);
    fs::create_directory(out);
    for (const std::string& name : c.outputs) WriteFile(out + "/" + name, kOldContent);
    int broken[2];
    ASSERT_EQ(pipe2(broken, O_CLOEXEC), 0);
    close(broken[0]);
    const pid_t pid = StartQuarnAndAwaitFiles("exec \"$0\" \"$@\"", c.args, out, 0, "", broken[1]);
    close(broken[1]);
    ASSERT_GT(pid, 0);
    const int status = AwaitEnd(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    EXPECT_EQ(Names(out), c.outputs);
    for (const std::string& name : c.outputs) {
      EXPECT_EQ(ReadFileBytes(out + "/" + name), kOldContent) << name;
    }
  }
}

// A folder of card files, C1.QDM to C6.QDM, and what convert makes of them in a run that
// nothing interrupts.
class InterruptedConvertTest : public ::testing::Test {
 protected:
  static constexpr int kInputs = 6;

  void SetUp() override {
    if (!kPosixPrograms) GTEST_SKIP() << "POSIX signals only";
    fs::create_directory(device_);
    const std::string cards = ManyCards(4000);
    for (int i = 1; i <= kInputs; ++i) WriteFile(Input(i), cards);
    ASSERT_EQ(RunProgram(quarn_PATH, {"convert", device_, "-o", finished_}).status, 0);
  }

  std::string Input(int i) const { return device_ + "/C" + std::to_string(i) + ".QDM"; }
  std::vector<std::string> OutputsOf(int i) const {
    const std::string stem = "C" + std::to_string(i);
    return {stem + ".csv", stem + ".vcf"};
  }
  // The line of input `i` in `report`, empty where it has none.
  static std::string LineOf(const std::string& report, const std::string& input) {
    const std::size_t start = report.starts_with(input + ":") ? 0 : report.find("\n" + input + ":");
    if (start == std::string::npos) return "";
    const std::size_t begin = start == 0 ? 0 : start + 1;
    return report.substr(begin, report.find('\n', begin) - begin);
  }

  const TempFile place_{""};
  const std::string device_ = place_.dir() + "/device";
  const std::string finished_ = place_.dir() + "/finished";
  const std::string out_ = place_.dir() + "/out";
  const std::string report_ = place_.dir() + "/report";
};

// SIGTERM at random moments of a convert: every file done has its line in the report, whole,
// and every line names only outputs that are there and whole; outputs without a line are those
// of the one file the signal came in, if any. A second run without --force then writes what
// is missing and keeps the rest, so that every input ends with all its outputs.
TEST_F(InterruptedConvertTest, EachFileDoneIsReportedAndASecondRunCompletesTheFirst) {
  std::mt19937 random(33);
  const std::string script = "exec \"$0\" \"$@\" > \"$QUARN_REPORT\"";
  setenv("QUARN_REPORT", report_.c_str(), 1);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(out_);
    fs::create_directory(out_);
    const std::size_t files = std::uniform_int_distribution<std::size_t>(1, 2 * kInputs)(random);
    const pid_t pid =
        StartQuarnAndAwaitFiles(script, {"convert", device_, "-o", out_}, out_, files);
    ASSERT_GT(pid, 0);
    usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(random));
    kill(pid, SIGTERM);
    const int status = AwaitEnd(pid);
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << status;
    const std::string report = ReadFileBytes(report_);
    EXPECT_TRUE(report.empty() || report.ends_with("\n")) << report;
    const std::vector<std::string> names = Names(out_);
    const std::set<std::string> present(names.begin(), names.end());
    for (const std::string& name : names) EXPECT_NE(name.front(), '.') << name;
    int unreported = 0;  // inputs with outputs and no line
    for (int i = 1; i <= kInputs; ++i) {
      const std::string line = LineOf(report, Input(i));
      bool any = false;
      for (const std::string& output : OutputsOf(i)) {
        if (!present.contains(output)) {
          EXPECT_TRUE(line.empty()) << line;
          continue;
        }
        any = true;
        EXPECT_EQ(ReadFileBytes(out_ + "/" + output), ReadFileBytes(finished_ + "/" + output));
      }
      if (any && line.empty()) ++unreported;
    }
    EXPECT_LE(unreported, 1) << report;
    const ProgramResult again = RunProgram(quarn_PATH, {"convert", device_, "-o", out_});
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(Names(out_), Names(finished_));
    for (const std::string& name : Names(finished_)) {
      EXPECT_EQ(ReadFileBytes(out_ + "/" + name), ReadFileBytes(finished_ + "/" + name)) << name;
    }
  }
  unsetenv("QUARN_REPORT");
}

// Eight runs of convert --force into one folder at once write each input's outputs under its
// own name: an output that another run replaced meanwhile is the same output, not a clash
// that would number the next (the file system gives the replaced file's number to another).
TEST_F(InterruptedConvertTest, ParallelRunsWithForceNumberNothing) {
  for (int round = 0; round < 7; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(out_);
    const ProgramResult runs = RunThroughShell(
        "for run in 1 2 3 4 5 6 7 8; do \"$0\" convert --force -o \"$1\" \"$2\" > /dev/null & "
        "done; wait",
        quarn_PATH, {out_, device_});
    EXPECT_EQ(runs.err, "");
    EXPECT_EQ(Names(out_), Names(finished_));
  }
}

}  // namespace
}  // namespace quarn::testing
