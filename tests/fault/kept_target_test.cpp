// What the shell's `>` keeps of a file it writes over, quarn's -o keeps too: the owner and
// mode, an ACL and extended attributes, the file's other names, a mount over it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e.h"
#include "fault_cases.h"
#include "quarn_files.h"

namespace quarn::testing {
namespace {

// A target made by `prepare` in a folder of its own ("target", and whatever else it needs),
// written by `writer` (the command in $WRITE, as the test's user), and described by `describe`
// after; run through /bin/sh in that folder, as root.
struct KeptCase {
  const char* name;
  const char* prepare;
  const char* writer;
  const char* describe;
  bool renamed;  // quarn puts a new file in its place, whole or not at all, as a rename does
};

constexpr const char* kAsNobody =
    "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c \"$WRITE\"";
constexpr const char* kAsRoot = "sh -c \"$WRITE\"";
// What a user sees of a file: owner, group, mode, links, its ACL, every attribute, its bytes,
// and whether the one it was made for may still read it.
constexpr const char* kDescribeTarget =
    "stat -c '%u %g %a %h' target; getfacl -cp target; getfattr -d -m - target; cat target; "
    "setpriv --reuid=65534 --regid=65534 --clear-groups cat target >/dev/null && echo readable";

const KeptCase kKeptCases[] = {
    {"AclAndAttributes",
     "echo old > target; chmod 600 target; setfacl -m u:nobody:rw target; "
     "setfattr -n user.note -v kept target",
     kAsRoot, kDescribeTarget, true},
    {"OtherNames", "echo old > target; ln target other", kAsRoot, "stat -c '%h' target; cat other",
     false},
    {"AnotherUsersFileTheUserMayWrite", "echo old > target; chmod 666 target; chmod 777 .",
     kAsNobody, kDescribeTarget, false},
    {"MountedOver", "echo old > source; echo old > target",
     "unshare -m sh -c 'mount --bind source target && sh -c \"$WRITE\"'", "cat source; cat target",
     false},
};

void PrintTo(const KeptCase& c, std::ostream* os) {
  *os << c.name;
}

class KeptTargetTest : public ::testing::TestWithParam<KeptCase> {};

// The same target written by the shell and by quarn is described alike after, and holds the
// export.
TEST_P(KeptTargetTest, QuarnKeepsWhatTheShellKeeps) {
  if (!kPosixPrograms) GTEST_SKIP() << "POSIX files only";
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files to another user and mount";
  const KeptCase& c = GetParam();
  const TempFile input(ReadFileBytes(SamplePath("MEISHI.QDM")));
  ASSERT_EQ(chmod(input.dir().c_str(), 0755), 0);
  ASSERT_EQ(chmod(input.path().c_str(), 0644), 0);
  const std::string exported = input.dir() + "/export.csv";
  WriteFile(exported, RunProgram(quarn_PATH, {"cards", input.path()}).out);
  ASSERT_EQ(chmod(exported.c_str(), 0644), 0);
  const auto run = [&](const std::string& folder, const std::string& write) {
    std::filesystem::create_directory(folder);
    // The target's inode once made goes beside the folder, to tell a rename from a write in place.
    const std::string script = std::string("cd \"$1\" && { ") + c.prepare +
                               "; } && stat -c %i target > \"$1.inode\" && WRITE=\"$2\" " +
                               "&& export WRITE && " + c.writer + " && { " + c.describe + "; }";
    return RunThroughShell(script, "sh", {folder, write});
  };
  const ProgramResult shell = run(input.dir() + "/shell", "cat \"" + exported + "\" > target");
  if (shell.status != 0) GTEST_SKIP() << "the shell could not write it here: " << shell.err;
  const ProgramResult quarn =
      run(input.dir() + "/quarn",
          std::string("\"") + quarn_PATH + "\" cards -o target \"" + input.path() + "\"");
  ExpectResult(quarn, shell);
  EXPECT_NE(quarn.out.find(ReadFileBytes(exported)), std::string::npos) << quarn.out;
  EXPECT_EQ(Names(input.dir() + "/quarn"), Names(input.dir() + "/shell"));
  struct stat after;
  ASSERT_EQ(stat((input.dir() + "/quarn/target").c_str(), &after), 0);
  EXPECT_EQ(ReadFileBytes(input.dir() + "/quarn.inode") != std::to_string(after.st_ino) + "\n",
            c.renamed);
}

std::string CaseName(const ::testing::TestParamInfo<KeptCase>& info) {
  return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Kept, KeptTargetTest, ::testing::ValuesIn(kKeptCases), CaseName);

}  // namespace
}  // namespace quarn::testing
