#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace quarn::testing {
namespace {

// Reads both pipes to their ends at once, so that neither side can block the other.
void DrainPipes(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = (outFd >= 0) + 1;
  if (outFd < 0) fds[0].fd = -1;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

enum class Streams { kSeparate, kCombined, kStdoutToPath };

// The test's environment with `changes` made: NAME=value sets, NAME removes.
// A program under test writes its messages in English unless a test asks for another
// language: LC_MESSAGES says C, and an LC_ALL, which would outweigh it, goes to LC_CTYPE, so
// that the character set (the code page of a Windows program under wine) stays.
std::vector<std::string> EnglishMessages() {
  const char* all = std::getenv("LC_ALL");
  std::vector<std::string> changes = {"LC_ALL", "LC_MESSAGES=C", "LANGUAGE"};
  if (all != nullptr && *all != '\0' && std::getenv("LC_CTYPE") == nullptr) {
    changes.push_back(std::string("LC_CTYPE=") + all);
  }
  return changes;
}

std::vector<std::string> ChangedEnvironment(std::vector<std::string> changes) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable)
    variables.emplace_back(*variable);
  const std::vector<std::string> english = EnglishMessages();
  changes.insert(changes.begin(), english.begin(), english.end());
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(variables, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
    if (change.size() > name.size()) variables.push_back(change);
  }
  return variables;
}

ProgramResult Spawn(const std::string& program, const std::vector<std::string>& args,
                    Streams streams, const std::string& stdoutPath, const RunSetup& setup = {}) {
  int outPipe[2] = {-1, -1};
  int errPipe[2];
  const bool outPiped = streams == Streams::kSeparate;
  if ((outPiped && pipe(outPipe) != 0) || pipe(errPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, setup.stdinPath.c_str(), O_RDONLY, 0);
  if (!setup.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, setup.directory.c_str());
  }
  if (outPiped) {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, outPipe[1]);
  } else if (streams == Streams::kCombined) {
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[1]);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> variables = ChangedEnvironment(setup.environment);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t pid;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (outPiped) close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  ProgramResult result;
  DrainPipes(outPipe[0], errPipe[0], result.out, result.err);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdoutPath) {
  return Spawn(program, args, stdoutPath.empty() ? Streams::kSeparate : Streams::kStdoutToPath,
               stdoutPath);
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunSetup& setup) {
  return Spawn(program, args, Streams::kSeparate, "", setup);
}

std::string RunProgramCombined(const std::string& program, const std::vector<std::string>& args) {
  return Spawn(program, args, Streams::kCombined, "").err;
}

TempFile::TempFile(const std::string& content, const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarn-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  path_ = dir_ + "/" + name;
  std::ofstream(path_, std::ios::binary) << content;
}

TempFile::~TempFile() {
  std::filesystem::remove_all(dir_);
}

std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace quarn::testing
