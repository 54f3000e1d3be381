// convert's progress line, seen as a user sees it: on a terminal it shows while a long run goes
// on and is gone when the run ends, the report alone left on the screen; on a pipe or in a file
// it never appears. A file of 16 MiB shows it whatever the time the run takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture.h"
#include "golden.h"

namespace quarn {
namespace {

// A terminal's program under wine writes to the Windows console, not to the terminal's bytes.
#ifndef QUARN_TEST_WINDOWS_PROGRAMS

namespace fs = std::filesystem;

using testing::ProgramResult;
using testing::RunProgram;
using testing::RunSetup;
using testing::SamplePath;
using testing::TempFile;

struct TerminalRun {
  std::string screen;  // every byte that reached the terminal
  int status = -1;
};

// Where a run's standard output and standard error go: the terminal, or the file named.
struct Streams {
  std::string outputTo;
  std::string errorsTo;
};

// Opens `file` for a stream of the run, or hands on the terminal for none.
int StreamTo(const std::string& file, int terminal) {
  return file.empty() ? terminal : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

// Runs quarn in `directory` on a pseudo-terminal, with `environment` as RunSetup's.
TerminalRun RunOnATerminal(const std::vector<std::string>& args, const std::string& directory,
                           const std::vector<std::string>& environment,
                           const Streams& streams = {}) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(::grantpt(master), 0);
  EXPECT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int slave = ::open(terminal.c_str(), O_RDWR);
    const int output = StreamTo(streams.outputTo, slave);
    const int errors = StreamTo(streams.errorsTo, slave);
    const int input = ::open("/dev/null", O_RDONLY);
    if (slave < 0 || output < 0 || errors < 0 || input < 0 || ::chdir(directory.c_str()) != 0) {
      ::_exit(127);
    }
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(errors, 2);
    ::unsetenv("LC_ALL");
    ::unsetenv("LANGUAGE");
    ::setenv("LC_MESSAGES", "C", 1);
    for (const std::string& variable : environment) {
      const std::size_t equals = variable.find('=');
      ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    std::vector<char*> argv = {const_cast<char*>(quarn_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(quarn_PATH, argv.data());
    ::_exit(127);
  }
  TerminalRun run;
  char buffer[4096];
  // The master reads until every holder of the terminal has closed it (EIO).
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    run.screen.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The bytes of the UTF-8 character that begins with `byte`, and the cells it takes: two outside
// ASCII, as the Japanese of the messages takes.
std::size_t CharLength(unsigned char byte) {
  return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}
std::size_t CharWidth(unsigned char byte) {
  return byte < 0x80 ? 1 : 2;
}

// The cells that `text`, of no line ends, takes on a terminal.
std::size_t Columns(const std::string& text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size(); i += CharLength(static_cast<unsigned char>(text[i]))) {
    columns += CharWidth(static_cast<unsigned char>(text[i]));
  }
  return columns;
}

// The lines a terminal shows once `bytes` have been written to it: a carriage return goes back
// to the start of the line, a character overwrites the cells under it, and blanks at the end
// of a line do not show.
std::vector<std::string> Shown(const std::string& bytes) {
  std::vector<std::vector<std::string>> rows(1);
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\r' || byte == '\n') {
      if (byte == '\n') rows.emplace_back();
      column = 0;
      ++i;
      continue;
    }
    const std::size_t length = CharLength(byte);
    const std::size_t width = CharWidth(byte);
    std::vector<std::string>& row = rows.back();
    if (row.size() < column + width) row.resize(column + width, " ");
    row[column] = bytes.substr(i, length);
    if (width == 2) row[column + 1] = "";
    column += width;
    i += length;
  }
  std::vector<std::string> lines;
  for (const std::vector<std::string>& row : rows) {
    std::string line;
    for (const std::string& cell : row) line += cell;
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// A folder of a card file, a file of 16 MiB that is none of the formats and, if `damaged`, a
// damaged card file, in that order, converted into out/.
class LongRun {
 public:
  explicit LongRun(bool damaged) : place_("") {
    fs::create_directory(Folder());
    fs::copy_file(SamplePath("MEISHI.QDM"), Folder() + "/MEISHI.QDM");
    { std::ofstream(Folder() + "/big.QDM"); }
    fs::resize_file(Folder() + "/big.QDM", 16 << 20);
    if (!damaged) return;
    std::ofstream(Folder() + "/damaged.QDM", std::ios::binary)
        << fixture::BuildFixture("zeros 62 record { item 0x13 \"甲\" }");
  }
  const std::string& dir() const { return place_.dir(); }
  const std::vector<std::string>& args() const { return args_; }
  void ClearOutput() const { fs::remove_all(place_.dir() + "/out"); }

 private:
  std::string Folder() const { return place_.dir() + "/device"; }

  TempFile place_;
  std::vector<std::string> args_ = {"convert", "device", "-o", "out"};
};

// The line for the file of 16 MiB, of however many files, in English and in Japanese.
const std::vector<std::pair<std::vector<std::string>, std::string>> kProgressLines = {
    {{}, "quarn: converting file 2 of "},
    {{"LC_MESSAGES=ja_JP.UTF-8"}, " 個のうち 2 個目のファイルを変換しています..."}};

TEST(ProgressTest, ShowsOnATerminalAndLeavesOnlyTheReport) {
  const LongRun run(true);
  for (const auto& [environment, progress] : kProgressLines) {
    SCOPED_TRACE(progress);
    RunSetup setup;
    setup.directory = run.dir();
    setup.environment = environment;
    const ProgramResult piped = RunProgram(quarn_PATH, run.args(), setup);
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.err.find(progress), std::string::npos);
    run.ClearOutput();
    // Both streams on one pipe, in the order they were written.
    std::vector<std::string> merged = {"-c", "exec \"$0\" \"$@\" 2>&1", quarn_PATH};
    merged.insert(merged.end(), run.args().begin(), run.args().end());
    const ProgramResult together = RunProgram("/bin/sh", merged, setup);
    run.ClearOutput();
    const TerminalRun shown = RunOnATerminal(run.args(), run.dir(), environment);
    run.ClearOutput();
    EXPECT_EQ(shown.status, 2);
    EXPECT_NE(shown.screen.find(progress), std::string::npos) << shown.screen;
    // Each file's anomalies as they are found and its line as it is done, and nothing of the
    // progress line.
    EXPECT_EQ(Shown(shown.screen), Shown(together.out)) << shown.screen;
    EXPECT_EQ(Shown(together.out).size(), Shown(piped.err + piped.out).size());
  }
}

// With the report going to a file, nothing is left on the screen: the line is erased whole.
TEST(ProgressTest, ErasedWhole) {
  const LongRun run(false);
  for (const auto& [environment, progress] : kProgressLines) {
    SCOPED_TRACE(progress);
    const TerminalRun shown =
        RunOnATerminal(run.args(), run.dir(), environment, {run.dir() + "/report.txt", ""});
    run.ClearOutput();
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.screen.find(progress), std::string::npos) << shown.screen;
    EXPECT_EQ(Shown(shown.screen), std::vector<std::string>()) << shown.screen;
    // Erased by as many blanks as the line takes columns, and no more: a wider erase wraps
    // onto the next line of a terminal that the line just fits.
    const std::size_t text = shown.screen.rfind("\rquarn: ") + 1;
    const std::size_t erase = shown.screen.find('\r', text);
    ASSERT_NE(erase, std::string::npos) << shown.screen;
    EXPECT_EQ(shown.screen.substr(erase),
              "\r" + std::string(Columns(shown.screen.substr(text, erase - text)), ' ') + "\r")
        << shown.screen;
  }
}

TEST(ProgressTest, NeverInAFileOfMessages) {
  const LongRun run(true);
  const std::string errors = run.dir() + "/errors.txt";
  const TerminalRun shown = RunOnATerminal(run.args(), run.dir(), {}, {"", errors});
  EXPECT_EQ(shown.status, 2);
  const std::string written = testing::ReadBinaryFile(errors);
  EXPECT_EQ(written.find("converting"), std::string::npos) << written;
  EXPECT_NE(written, "");
  EXPECT_EQ(shown.screen.find("converting"), std::string::npos) << shown.screen;
}

#endif

}  // namespace
}  // namespace quarn
