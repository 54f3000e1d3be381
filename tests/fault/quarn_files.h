// The pieces of the fault tests of the files quarn writes: a card file of many cards, an old
// export to keep, a small file system to fill, and runs to interrupt.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"
#include "run_program.h"

extern char** environ;

namespace quarn::testing {

#if defined(QUARN_SANITIZED) || defined(QUARN_TEST_WINDOWS_PROGRAMS)
// Sanitizer builds reserve far more address space than a limit could allow; wine cannot start
// under one, and the POSIX file-system faults do not apply to the Windows programs.
inline constexpr bool kPosixProgramsUnlimited = false;
#else
inline constexpr bool kPosixProgramsUnlimited = true;
#endif
#ifdef QUARN_TEST_WINDOWS_PROGRAMS
inline constexpr bool kPosixPrograms = false;
#else
inline constexpr bool kPosixPrograms = true;
#endif

inline constexpr std::string_view kOldContent = "the old export\n";

// Cards enough for an export of about 300 KiB, more than the output buffer holds.
inline std::string ManyCards(int count = 2500) {
  std::string description = "zeros 62 ";
  for (int i = 0; i < count; ++i) {
    description += "record { item 0x13 \"山田　太郎\" item 0x18 \"東京都千代田区丸の内一丁目\" } ";
  }
  return fixture::BuildFixture(description + "u16 0");
}

inline void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `program` with `args` through the shell command `script`, which gets them as "$@".
inline ProgramResult RunThroughShell(const std::string& script, const std::string& program,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> shellArgs = {"-c", script, program};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return RunProgram("/bin/sh", shellArgs);
}

// A small file system of its own, where the tests may mount one; unmounted at the end.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& dir) : dir_(dir) {
    std::filesystem::create_directory(dir_);
    mounted_ =
        RunProgram("/bin/mount", {"-t", "tmpfs", "-o", "size=128k", "tmpfs", dir_}).status == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) RunProgram("/bin/umount", {dir_});
  }
  bool mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

// Starts quarn with `args` through the shell command `script`, which gets them as "$@", its
// standard output on /dev/null and its standard error on `errPath` (or the descriptor `errFd`),
// no signal blocked and every one at its default; returns its process once the folder `dir`
// holds `files` files (its temporary files among them), or 0 when it ended before.
inline pid_t StartQuarnAndAwaitFiles(const std::string& script,
                                     const std::vector<std::string>& quarnArgs,
                                     const std::string& dir, std::size_t files,
                                     const std::string& errPath = "/dev/null", int errFd = -1) {
  std::vector<std::string> args = {"/bin/sh", "-c", script, quarn_PATH};
  args.insert(args.end(), quarnArgs.begin(), quarnArgs.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  int status = 0;
  while (pid > 0 && Names(dir).size() < files) {
    if (waitpid(pid, &status, WNOHANG) != 0) {
      ADD_FAILURE() << "quarn ended before its files were there: " << status;
      return 0;
    }
    usleep(100);
  }
  return pid;
}

// The status of the process `pid` once it has ended.
inline int AwaitEnd(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return status;
}

}  // namespace quarn::testing
