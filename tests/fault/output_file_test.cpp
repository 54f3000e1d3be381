// Where quarn writes its files and what it leaves there: links in folders open to all, targets
// that name a descriptor, names taken during the export, signals that end it, a full disk under
// --output-dir.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "fault_cases.h"
#include "fixture.h"
#include "quarn_files.h"

namespace quarn::testing {
namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

// Whether the kernel's protection of the name in /proc/sys/fs is on.
bool KernelProtects(const std::string& name) {
  std::ifstream setting("/proc/sys/fs/" + name);
  int value = 0;
  return setting >> value && value > 0;
}

// A folder of the test, of `folderMode` and `folderOwner`, holding "contacts.csv": a link to the
// 0600 file "secret.conf" beside the folder, or a file of its own, owned by `entryOwner`.
struct SharedFolderCase {
  const char* name;
  bool link;
  mode_t folderMode;
  uid_t folderOwner;
  uid_t entryOwner;
  bool written;  // else refused with `refusal`
  const char* refusal;
};

void PrintTo(const SharedFolderCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr const char* kNotFollowed = "': another user's, in a folder open to all\n";
constexpr const char* kNotReplaced = "': another user's file, in a folder open to all\n";

const SharedFolderCase kRefusedCases[] = {
    {"AnotherUsersLinkInAFolderOpenToAll", true, 01777, 0, kOtherUser, false, kNotFollowed},
    {"AnotherUsersFileInAFolderOpenToAll", false, 01777, 0, kOtherUser, false, kNotReplaced},
};
const SharedFolderCase kWrittenCases[] = {
    {"OwnLinkInAFolderOpenToAll", true, 01777, 0, 0, true, ""},
    {"TheFolderOwnersLink", true, 01777, kOtherUser, kOtherUser, true, ""},
    {"AnotherUsersLinkWithoutTheStickyBit", true, 0777, 0, kOtherUser, true, ""},
    {"AnotherUsersLinkInAFolderNotOpenToAll", true, 01775, 0, kOtherUser, true, ""},
    {"TheFolderOwnersFile", false, 01777, kOtherUser, kOtherUser, true, ""},
    {"AnotherUsersFileWithoutTheStickyBit", false, 0777, 0, kOtherUser, true, ""},
};

class SharedFolderTest : public ::testing::TestWithParam<SharedFolderCase> {
 protected:
  void SetUp() override {
    if (!kPosixPrograms) GTEST_SKIP() << "POSIX owners only";
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const SharedFolderCase& c = GetParam();
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder_.c_str(), c.folderOwner, 0), 0);
    ASSERT_EQ(chmod(folder_.c_str(), c.folderMode), 0);
    WriteFile(secret_, kOldContent);
    ASSERT_EQ(chmod(secret_.c_str(), 0600), 0);
    if (c.link) {
      std::filesystem::create_symlink(secret_, target_);
    } else {
      WriteFile(target_, kOldContent);
    }
    ASSERT_EQ(lchown(target_.c_str(), c.entryOwner, 0), 0);
  }

  const TempFile input_{ReadFileBytes(SamplePath("MEISHI.QDM"))};
  const std::string folder_ = input_.dir() + "/shared";
  const std::string secret_ = input_.dir() + "/secret.conf";
  const std::string target_ = folder_ + "/contacts.csv";
};

// Root writes through another user's link, or over another user's file, in a folder open to
// all only where the kernel's protections would let it (fs.protected_symlinks,
// fs.protected_regular), whether they are on or not; what it writes keeps its owner.
TEST_P(SharedFolderTest, AnotherUsersEntryInAFolderOpenToAllIsLeftAlone) {
  const SharedFolderCase& c = GetParam();
  const ProgramResult result = RunProgram(quarn_PATH, {"cards", "-o", target_, input_.path()});
  const std::string written = c.link ? secret_ : target_;
  if (c.written) {
    ExpectResult(result, {"", "", 0});
    EXPECT_EQ(ReadFileBytes(written), RunProgram(quarn_PATH, {"cards", input_.path()}).out);
    struct stat info;
    ASSERT_EQ(stat(written.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.link ? 0 : c.entryOwner);
  } else {
    const std::string refusal = c.link ? "not following the link '" : "not replacing '";
    ExpectResult(result, {"", "quarn: " + refusal + target_ + c.refusal, 1});
    EXPECT_EQ(ReadFileBytes(written), kOldContent);
  }
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"contacts.csv"});
  EXPECT_TRUE(c.link == std::filesystem::is_symlink(target_));
}

// quarn gives no more than the shell: where the kernel's protection is on, the shell's `>` is
// refused each target that quarn refuses.
class SharedFolderShellTest : public SharedFolderTest {};

TEST_P(SharedFolderShellTest, TheShellIsRefusedWhatQuarnRefuses) {
  const SharedFolderCase& c = GetParam();
  const char* protection = c.link ? "protected_symlinks" : "protected_regular";
  if (!KernelProtects(protection)) {
    GTEST_SKIP() << "fs." << protection
                 << " is off on this machine, and it is no setting of a namespace that a test "
                    "could switch on for itself";
  }
  EXPECT_NE(RunThroughShell("echo > \"$1\"", "sh", {target_}).status, 0);
  EXPECT_EQ(ReadFileBytes(c.link ? secret_ : target_), kOldContent);
}

std::string CaseName(const ::testing::TestParamInfo<SharedFolderCase>& info) {
  return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Refused, SharedFolderTest, ::testing::ValuesIn(kRefusedCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Written, SharedFolderTest, ::testing::ValuesIn(kWrittenCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Refused, SharedFolderShellTest, ::testing::ValuesIn(kRefusedCases),
                         CaseName);

// What is no regular file in a folder of the test, "contacts.csv": a FIFO (with a reader that
// the test holds open, or none), a socket or a device, owned by `owner`.
struct SpecialTargetCase {
  const char* name;
  enum Kind { kFifo, kFifoWithoutReader, kSocket, kDevice } kind;
  mode_t folderMode;
  uid_t folderOwner;
  uid_t owner;
  const char* refusal;  // the message before the quoted target; empty: written
  const char* reason;   // and after it
};

constexpr const char* kNotWrittenTo = "not writing to '";
constexpr const char* kOthers = "': another user's, in a folder open to all\n";

// Another user's FIFO, socket or device in a folder open to all is theirs, as their file is,
// and is refused before it is opened; a FIFO is never waited on for a reader: without one it
// is refused at once.
TEST(OutputSpecialFileTest, AnotherUsersFifoSocketOrDeviceInAFolderOpenToAllIsRefused) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX owners only";
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  using Case = SpecialTargetCase;
  const Case cases[] = {
      {"AnotherUsersFifo", Case::kFifo, 01777, 0, kOtherUser, kNotWrittenTo, kOthers},
      {"AnotherUsersFifoWithoutAReader", Case::kFifoWithoutReader, 01777, 0, kOtherUser,
       kNotWrittenTo, kOthers},
      {"AnotherUsersSocket", Case::kSocket, 01777, 0, kOtherUser, kNotWrittenTo, kOthers},
      {"AnotherUsersDevice", Case::kDevice, 01777, 0, kOtherUser, kNotWrittenTo, kOthers},
      {"OwnFifo", Case::kFifo, 01777, 0, 0, "", ""},
      {"TheFolderOwnersFifo", Case::kFifo, 01777, kOtherUser, kOtherUser, "", ""},
      {"AnotherUsersFifoWithoutTheStickyBit", Case::kFifo, 0777, 0, kOtherUser, "", ""},
      {"OwnFifoWithoutAReader", Case::kFifoWithoutReader, 01777, 0, 0, "cannot open '",
       "' for writing: No such device or address\n"},
  };
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string expected = RunProgram(quarn_PATH, {"cards", input.path()}).out;
  const std::string folder = input.dir() + "/shared";
  const std::string target = folder + "/contacts.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    ASSERT_EQ(chown(folder.c_str(), c.folderOwner, 0), 0);
    int reader = -1;
    switch (c.kind) {
      case Case::kFifo:
      case Case::kFifoWithoutReader:
        ASSERT_EQ(mkfifo(target.c_str(), 0666), 0);
        if (c.kind == Case::kFifo) reader = open(target.c_str(), O_RDONLY | O_NONBLOCK);
        break;
      case Case::kSocket: {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        target.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(socket);
        break;
      }
      case Case::kDevice:
        if (mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
          ADD_FAILURE() << "no device could be made: " << strerror(errno);
          continue;
        }
        break;
    }
    ASSERT_EQ(lchown(target.c_str(), c.owner, c.owner), 0);
    const ProgramResult result = RunProgram(quarn_PATH, {"cards", "-o", target, input.path()});
    std::string received(1 << 16, '\0');
    const ssize_t size = reader >= 0 ? read(reader, received.data(), received.size()) : 0;
    received.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (reader >= 0) close(reader);
    if (*c.refusal == '\0') {
      ExpectResult(result, {"", "", 0});
      EXPECT_EQ(received, expected);
    } else {
      ExpectResult(result, {"", std::string("quarn: ") + c.refusal + target + c.reason, 1});
      EXPECT_EQ(received, "");
    }
    EXPECT_EQ(Names(folder), std::vector<std::string>{"contacts.csv"});
  }
}

// A FIFO opened without waiting for its reader is then written as the shell writes it: an
// export larger than the pipe holds waits for the reader and arrives whole.
TEST(OutputSpecialFileTest, FifoTakesAnExportLargerThanThePipeWhole) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX FIFOs only";
  const TempFile input(ManyCards());
  const std::string expected = RunProgram(quarn_PATH, {"cards", input.path()}).out;
  ASSERT_GT(expected.size(), std::size_t{1} << 16);
  const std::string fifo = input.dir() + "/contacts.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK), 0);
  std::string received;
  std::thread reading([&] {
    char buffer[4096];
    // Until quarn opens the FIFO a read finds its end at once; the end that counts comes once
    // it has written and closed it.
    for (;;) {
      const ssize_t size = read(reader, buffer, sizeof buffer);
      if (size > 0) received.append(buffer, static_cast<std::size_t>(size));
      if (size == 0 && !received.empty()) break;
      if (size <= 0) usleep(1000);
    }
  });
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", fifo, input.path()}), {"", "", 0});
  reading.join();
  close(reader);
  EXPECT_EQ(received, expected);
}

// A folder that anyone may write to, with the sticky bit, as /tmp (the umask left aside).
void MakeFolderOpenToAll(const std::string& folder) {
  ASSERT_EQ(mkdir(folder.c_str(), 01777), 0);
  ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
}

// A link of one's own that leads through another user's link in a folder open to all is
// refused at that link; a link to nothing makes no file through it.
TEST(OutputLinkTest, ChainThroughAnotherUsersLinkIsRefusedThere) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX owners only";
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string shared = input.dir() + "/shared";
  ASSERT_NO_FATAL_FAILURE(MakeFolderOpenToAll(shared));
  const std::string secret = input.dir() + "/secret.conf";
  WriteFile(secret, kOldContent);
  std::filesystem::create_symlink(secret, shared + "/planted");
  ASSERT_EQ(lchown((shared + "/planted").c_str(), kOtherUser, kOtherUser), 0);
  const std::string mine = input.dir() + "/mine.csv";
  std::filesystem::create_symlink("shared/planted", mine);
  ExpectResult(
      RunProgram(quarn_PATH, {"cards", "-o", mine, input.path()}),
      {"", "quarn: not following the link '" + input.dir() + "/shared/planted" + kNotFollowed, 1});
  EXPECT_EQ(ReadFileBytes(secret), kOldContent);
  const std::string dangling = input.dir() + "/dangling.csv";
  std::filesystem::create_symlink("nowhere.csv", dangling);
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", dangling, input.path()}),
               {"",
                "quarn: cannot open " + testing::QuotedPath(dangling) +
                    " for writing: No such file or directory\n",
                1});
  EXPECT_FALSE(std::filesystem::exists(input.dir() + "/nowhere.csv"));
}

// The folder of convert -o and of --output-dir is not reached through another user's link in
// a folder open to all, also with --force: the folder it leads to keeps its files. One's own
// link there is followed.
TEST(OutputLinkTest, FolderThroughAnotherUsersLinkIsRefused) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX owners only";
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string shared = input.dir() + "/shared";
  ASSERT_NO_FATAL_FAILURE(MakeFolderOpenToAll(shared));
  const std::string victim = input.dir() + "/victim";
  ASSERT_EQ(mkdir(victim.c_str(), 0755), 0);
  const std::string planted = shared + "/out";
  std::filesystem::create_symlink(victim, planted);
  struct Case {
    std::vector<std::string> args;
    const char* kept;  // a file of the victim's folder
  };
  for (const Case& c :
       {Case{{"convert", "--force", "-o", planted, input.path()}, "input.csv"},
        Case{{"convert", "--force", "-o", planted + "/deeper", input.path()}, "input.csv"},
        Case{{"cards", "-f", "vcard", "--output-dir", planted, input.path()}, "input.csv"}}) {
    SCOPED_TRACE(c.args.front() + " " + c.args[c.args.size() - 2]);
    WriteFile(victim + "/" + c.kept, kOldContent);
    ASSERT_EQ(lchown(planted.c_str(), kOtherUser, kOtherUser), 0);
    ExpectResult(RunProgram(quarn_PATH, c.args),
                 {"", "quarn: not following the link '" + planted + kNotFollowed, 1});
    EXPECT_EQ(Names(victim), std::vector<std::string>{c.kept});
    EXPECT_EQ(ReadFileBytes(victim + "/" + c.kept), kOldContent);
    // One's own link is followed.
    ASSERT_EQ(lchown(planted.c_str(), 0, 0), 0);
    std::filesystem::remove(victim + "/" + c.kept);
    EXPECT_EQ(RunProgram(quarn_PATH, c.args).status, 0);
    EXPECT_GT(Names(victim).size(), 0u);
    for (const std::string& name : Names(victim)) std::filesystem::remove_all(victim + "/" + name);
  }
}

// Run as a user other than root, quarn is refused a file that the user may not write, as the
// shell is, though the folder would let it rename another file over it.
TEST(OutputLinkTest, FileTheUserMayNotWriteIsRefusedAsTheShellRefusesIt) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX owners only";
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a program as another user";
  const char* setpriv = "/usr/bin/setpriv";
  if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to run quarn as another user";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  ASSERT_EQ(chmod(input.dir().c_str(), 0755), 0);
  ASSERT_EQ(chmod(input.path().c_str(), 0644), 0);
  const std::string folder = input.dir() + "/theirs";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0);
  const std::string target = folder + "/read-only.csv";
  WriteFile(target, kOldContent);
  ASSERT_EQ(chown(target.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  const std::vector<std::string> asOther = {"--reuid=65534", "--regid=65534", "--clear-groups"};
  std::vector<std::string> quarn = asOther;
  quarn.insert(quarn.end(), {quarn_PATH, "cards", "-o", target, input.path()});
  ExpectResult(RunProgram(setpriv, quarn), {"",
                                            "quarn: cannot open " + testing::QuotedPath(target) +
                                                " for writing: Permission denied\n",
                                            1});
  std::vector<std::string> shell = asOther;
  shell.insert(shell.end(), {"/bin/sh", "-c", "echo > \"$0\"", target});
  EXPECT_NE(RunProgram(setpriv, shell).status, 0);
  EXPECT_EQ(ReadFileBytes(target), kOldContent);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"read-only.csv"});
}

// A target that names a descriptor of quarn is written through it, where and as it was opened:
// appended to a log opened to append, never renamed over.
TEST(OutputDescriptorTest, TargetNamingADescriptorIsWrittenThroughIt) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX descriptors only";
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  const std::string expected = RunProgram(quarn_PATH, {"cards", input.path()}).out;
  const std::string log = input.dir() + "/app.log";
  std::filesystem::create_symlink("/dev/stdout", input.dir() + "/to-stdout.csv");
  struct Case {
    const char* target;
    const char* redirection;
  };
  for (const Case& c : {Case{"/dev/stdout", ">>"}, Case{"/dev/stderr", "2>>"},
                        Case{"/dev/fd/3", "3>>"}, Case{"/proc/self/fd/1", ">>"},
                        Case{"/proc/thread-self/fd/1", ">>"}, Case{"to-stdout.csv", ">>"}}) {
    SCOPED_TRACE(c.target);
    WriteFile(log, kOldContent);
    struct stat before;
    ASSERT_EQ(stat(log.c_str(), &before), 0);
    const std::string script =
        std::string("cd \"$1\"; shift; exec \"$0\" \"$@\" ") + c.redirection + " app.log";
    ExpectResult(
        RunThroughShell(script, quarn_PATH, {input.dir(), "cards", "-o", c.target, input.path()}),
        {"", "", 0});
    EXPECT_EQ(ReadFileBytes(log), std::string(kOldContent) + expected);
    struct stat after;
    ASSERT_EQ(stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  EXPECT_EQ(Names(input.dir()),
            (std::vector<std::string>{"app.log", "input.qdm", "to-stdout.csv"}));
  // A pipe, as the test reads standard output.
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", "/dev/stdout", input.path()}),
               {expected, "", 0});
  // A descriptor open for reading only, and one not open at all.
  ExpectResult(RunThroughShell("exec \"$0\" \"$@\" 3< \"$0\"", quarn_PATH,
                               {"cards", "-o", "/dev/fd/3", input.path()}),
               {"", "quarn: cannot open '/dev/fd/3' for writing: Bad file descriptor\n", 1});
  // The reading end of a pipe, whose flags are O_RDONLY alone, 0.
  ExpectResult(RunThroughShell("true | { exec \"$0\" \"$@\" 3<&0; }", quarn_PATH,
                               {"cards", "-o", "/dev/fd/3", input.path()}),
               {"", "quarn: cannot open '/dev/fd/3' for writing: Bad file descriptor\n", 1});
  ExpectResult(RunProgram(quarn_PATH, {"cards", "-o", "/dev/fd/9", input.path()}),
               {"", "quarn: cannot open '/dev/fd/9' for writing: No such file or directory\n", 1});
}

// A file that is to be kept and that appears while the export runs is kept: the last step
// refuses its name, says so, and leaves no temporary file. For --no-clobber, and for convert
// without --force.
TEST(OutputClashTest, FileMadeDuringTheExportIsKept) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX processes only";
  const TempFile input(ManyCards(40000));  // cards that take a while
  const std::string errors = input.dir() + "/errors";
  struct Case {
    std::vector<std::string> args;
    const char* made;
  };
  const std::string out = input.dir() + "/out";
  for (const Case& c :
       {Case{{"cards", "--no-clobber", "-o", out + "/new.csv", input.path()}, "new.csv"},
        Case{{"convert", "-o", out, input.path()}, "input.csv"}}) {
    SCOPED_TRACE(c.args.front());
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    const std::size_t temporaries = c.args.front() == "convert" ? 2 : 1;
    const pid_t pid =
        StartQuarnAndAwaitFiles("exec \"$0\" \"$@\"", c.args, out, temporaries, errors);
    ASSERT_GT(pid, 0);
    WriteFile(out + "/" + c.made, kOldContent);
    const int status = AwaitEnd(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    // convert names the output whose writing failed before the reason.
    const std::string clash =
        "not replacing " + testing::QuotedPath(out + "/" + c.made) + ": it exists\n";
    EXPECT_NE(ReadFileBytes(errors).find(clash), std::string::npos) << ReadFileBytes(errors);
    EXPECT_EQ(ReadFileBytes(out + "/" + c.made), kOldContent);
    for (const std::string& name : Names(out)) EXPECT_NE(name.front(), '.') << name;
  }
}

// Every signal whose default ends the run removes the temporary file and then ends it, the old
// export as it was; SIGXFSZ, which quarn ignores so that a size limit fails the write, does not
// end it.
TEST(OutputSignalTest, EverySignalThatEndsTheRunRemovesTheTemporary) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX signals only";
  const TempFile input(ManyCards(40000));
  const std::string out = input.dir() + "/out";
  std::filesystem::create_directory(out);
  const std::string target = out + "/cards.csv";
  const std::vector<std::string> args = {"cards", "-o", target, input.path()};
  // No core dump of SIGQUIT and SIGABRT in the test's folder.
  const std::string script = "ulimit -c 0; exec \"$0\" \"$@\"";
  for (const int signal :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGXCPU, SIGUSR1, SIGUSR2, SIGVTALRM,
        SIGPROF, SIGABRT, SIGPOLL, SIGPWR, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(target, kOldContent);
    const pid_t pid = StartQuarnAndAwaitFiles(script, args, out, 2);
    ASSERT_GT(pid, 0);
    kill(pid, signal);
    const int status = AwaitEnd(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(Names(out), std::vector<std::string>{"cards.csv"});
    EXPECT_EQ(ReadFileBytes(target), kOldContent);
  }
  const pid_t pid = StartQuarnAndAwaitFiles(script, args, out, 2);
  ASSERT_GT(pid, 0);
  kill(pid, SIGXFSZ);
  const int status = AwaitEnd(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFileBytes(target), RunProgram(quarn_PATH, {"cards", input.path()}).out);
}

// Standard error on a pipe that nobody reads, as `2>&1 | head -1` leaves it once head is done:
// the first message ends the run by SIGPIPE, as it ends any program, and the export with it;
// the old file stays and no temporary file is left.
TEST(OutputSignalTest, BrokenPipeOnStandardErrorEndsTheExportAndKeepsTheOldFile) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX pipes only";
  const TempFile input(fixture::BuildFixture("zeros 62 record { item 0x05 \"五\" } u16 0"));
  const std::string out = input.dir() + "/out";
  std::filesystem::create_directory(out);
  const std::string target = out + "/cards.csv";
  WriteFile(target, kOldContent);
  int broken[2];
  ASSERT_EQ(pipe2(broken, O_CLOEXEC), 0);
  close(broken[0]);
  const pid_t pid = StartQuarnAndAwaitFiles(
      "exec \"$0\" \"$@\"", {"cards", "-o", target, input.path()}, out, 0, "", broken[1]);
  close(broken[1]);
  ASSERT_GT(pid, 0);
  const int status = AwaitEnd(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
  EXPECT_EQ(Names(out), std::vector<std::string>{"cards.csv"});
  EXPECT_EQ(ReadFileBytes(target), kOldContent);
}

// --output-dir writes each card as -o writes its file: on a full disk the cards written are
// whole, and no empty or temporary file is left.
TEST(OutputFolderTest, FullDiskLeavesOnlyWholeCards) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX file systems only";
  const TempFile input(ManyCards());
  const SmallFileSystem disk(input.dir() + "/disk");
  if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here";
  const std::string folder = input.dir() + "/disk/cards";
  ExpectResult(
      RunProgram(quarn_PATH, {"cards", "-f", "vcard", "--output-dir", folder, input.path()}),
      {"", "quarn: cannot write the output: No space left on device\n", 1});
  const std::vector<std::string> names = Names(folder);
  EXPECT_GT(names.size(), 0u);
  for (const std::string& name : names) {
    const std::string card = ReadFileBytes(folder + "/" + name);
    EXPECT_TRUE(card.starts_with("BEGIN:VCARD\r\n") && card.ends_with("END:VCARD\r\n")) << name;
  }
}

// A link planted in the folder after quarn found it empty, under the name of a later card, is
// neither followed nor replaced: the run stops there and says so.
TEST(OutputFolderTest, LinkPlantedDuringTheExportIsLeftAlone) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX links only";
  const TempFile input(ManyCards(5000));  // a file each: a second or so
  const std::string folder = input.dir() + "/cards";
  ASSERT_EQ(
      RunProgram(quarn_PATH, {"cards", "-f", "vcard", "--output-dir", folder, input.path()}).status,
      0);
  const std::string last = Names(folder).back();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);  // empty: quarn takes it
  const std::string victim = input.dir() + "/victim";
  WriteFile(victim, kOldContent);
  const std::string errors = input.dir() + "/errors";
  const pid_t pid = StartQuarnAndAwaitFiles(
      "exec \"$0\" \"$@\"", {"cards", "-f", "vcard", "--output-dir", folder, input.path()}, folder,
      1, errors);
  ASSERT_GT(pid, 0);
  std::filesystem::create_symlink(victim, folder + "/" + last);
  const int status = AwaitEnd(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadFileBytes(errors),
            "quarn: not replacing " + testing::QuotedPath(folder + "/" + last) + ": it exists\n");
  EXPECT_EQ(ReadFileBytes(victim), kOldContent);
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/" + last));
}

}  // namespace
}  // namespace quarn::testing
