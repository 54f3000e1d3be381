// benchrun: runs a command several times, its standard output to /dev/null, and prints, one
// line per run, its wall time in nanoseconds, its peak resident memory in bytes, the processor
// time it used (user and system) in nanoseconds and its minor page faults.
//
//   benchrun RUNS null|errors COMMAND [ARGUMENT...]
//
// "errors" also sends standard error through a pipe whose bytes are counted, accepts any exit
// status, and adds two columns to each line: the bytes of standard error and the status. The
// peak memory is the command's own (getrusage of the child). A process inherits the peak of the one
// that started it, so this runner stays small: a child of a large interpreter would report the
// interpreter's memory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(2);
}

pid_t Spawn(char** argv, int out, int err = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) != 0) Fail(argv[0]);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

struct Usage {
  long peakRss;       // bytes
  long long cpuTime;  // user and system, nanoseconds
  long minorFaults;
};

// Waits for `pid`; fails the run unless it exited with status 0, or with any status when
// `exitStatus` is given to receive it.
Usage Wait(pid_t pid, int* exitStatus = nullptr) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) Fail("wait4");
  if (exitStatus != nullptr) {
    *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "benchrun: the command ended with status %d\n", status);
    std::exit(1);
  }
  const auto nanoseconds = [](const timeval& t) {
    return t.tv_sec * 1000000000LL + t.tv_usec * 1000LL;
  };
  return {usage.ru_maxrss * 1024L, nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime),
          usage.ru_minflt};
}

// Reads `fd` to its end and returns the byte count.
long long CountBytes(int fd) {
  char buffer[65536];
  long long total = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return total;
    total += n;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool countErrors = argc >= 4 && std::strcmp(argv[2], "errors") == 0;
  if (argc < 4 || (std::strcmp(argv[2], "null") != 0 && !countErrors)) {
    std::fputs("usage: benchrun RUNS null|errors COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  char** command = argv + 3;
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) Fail("/dev/null");
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    Usage usage{};
    long long errorBytes = 0;
    int status = 0;
    if (countErrors) {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe");
      const pid_t pid = Spawn(command, devNull, ends[1]);
      close(ends[1]);
      errorBytes = CountBytes(ends[0]);
      close(ends[0]);
      usage = Wait(pid, &status);
    } else {
      usage = Wait(Spawn(command, devNull));
    }
    const auto wall = std::chrono::steady_clock::now() - start;
    std::printf(
        "%lld %ld %lld %ld",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()),
        usage.peakRss, usage.cpuTime, usage.minorFaults);
    if (countErrors) std::printf(" %lld %d", errorBytes, status);
    std::printf("\n");
  }
  return 0;
}
