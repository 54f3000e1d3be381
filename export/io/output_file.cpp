#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/messages.h"
#include "base/quote.h"
#include "io/files.h"
#include "quarn/file_path.h"
#include "quarn/output.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <share.h>
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace quarn::exporter {
namespace {

[[noreturn]] void CannotOpen(const std::string& target, int error) {
  throw OutputOpenError(
      Say("cannot open {0} for writing: {1}", {Quote(target), Say(std::strerror(error))}));
}

#ifdef _WIN32

// Names are UTF-8 (see RunTool): files open by their wide-character names.
int OpenDirectly(const std::string& path) {
  int fd = -1;
  _wsopen_s(&fd, FileSystemPath(path).c_str(), _O_WRONLY | _O_BINARY | _O_TRUNC, _SH_DENYNO,
            _S_IWRITE);
  return fd;
}

// A new file of a name not taken, opened for writing.
int CreateTemporary(std::string& name, const std::string& target) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    name = target + ".quarn-" + std::to_string(_getpid()) + "-" + std::to_string(attempt);
    int fd = -1;
    _wsopen_s(&fd, FileSystemPath(name).c_str(), _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL,
              _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void KeepPermissions(int, const std::string&) {}

// Not checked here: the C runtime's fstat gives no file identity on Windows.
bool IsStandardInput(const std::string&) {
  return false;
}

bool Durable(int fd) {
  return _commit(fd) == 0;
}

bool PutInPlace(const std::string& temporary, const std::string& target) {
  return MoveFileExW(FileSystemPath(temporary).c_str(), FileSystemPath(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Close(int fd) {
  return _close(fd) == 0;
}

void RemoveOnSignals(const std::string&) {}
void KeepOnSignals(const std::string&) {}

struct EndingSignalsHeld {};  // no handlers of quarn's to wait for

#else

int OpenDirectly(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
}

// A new file of a name not taken, beside the target and hidden, opened for writing with the
// permissions that the umask leaves of 0666, as for any new file.
int CreateTemporary(std::string& name, const std::string& target) {
  const std::filesystem::path path(target);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // Appended, not "." + name: GCC 12 warns of an overlap (-Wrestrict) in the prepending.
    std::string hidden = std::string(".")
                             .append(path.filename().string())
                             .append(".quarn-")
                             .append(std::to_string(getpid()))
                             .append("-")
                             .append(std::to_string(attempt));
    // A target whose name is about as long as a name may be still gets its temporary: the
    // start of its name gives way.
    if (hidden.size() > NAME_MAX) hidden.erase(1, hidden.size() - NAME_MAX);
    name = (path.parent_path() / hidden).string();
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Whether standard input is redirected from the file at `path`.
bool IsStandardInput(const std::string& path) {
  struct stat input;
  struct stat file;
  return fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) &&
         stat(path.c_str(), &file) == 0 && input.st_dev == file.st_dev &&
         input.st_ino == file.st_ino;
}

// An existing target's owner (where this process may set it) and mode go to its replacement.
void KeepPermissions(int fd, const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) != 0) return;
  [[maybe_unused]] const int owned = fchown(fd, info.st_uid, info.st_gid);
  fchmod(fd, info.st_mode & 07777);
}

bool Durable(int fd) {
  return fsync(fd) == 0 || errno == EINVAL;
}

bool PutInPlace(const std::string& temporary, const std::string& target) {
  return std::rename(temporary.c_str(), target.c_str()) == 0;
}

bool Close(int fd) {
  return close(fd) == 0;
}

// The temporary files of the exports under way are removed when a signal ends the run, as no
// destructor or atexit runs then; convert writes several at once.
constexpr std::size_t kSignalledSlots = 8;
char signalledTemporaries[kSignalledSlots][PATH_MAX + 1];
volatile std::sig_atomic_t signalledInUse[kSignalledSlots];
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

void RemoveTemporariesAndEnd(int signal) {
  for (std::size_t slot = 0; slot < kSignalledSlots; ++slot) {
    if (signalledInUse[slot]) unlink(signalledTemporaries[slot]);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// A signal ignored at start, as nohup ignores SIGHUP, stays ignored.
void SetEndingSignals(void (*handler)(int)) {
  for (const int signal : kEndingSignals) {
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      std::signal(signal, handler);
    }
  }
}

void RemoveOnSignals(const std::string& temporary) {
  if (temporary.size() > PATH_MAX) return;
  std::size_t slot = 0;
  while (slot < kSignalledSlots && signalledInUse[slot]) ++slot;
  if (slot == kSignalledSlots) return;
  temporary.copy(signalledTemporaries[slot], temporary.size());
  signalledTemporaries[slot][temporary.size()] = '\0';
  signalledInUse[slot] = 1;
  SetEndingSignals(RemoveTemporariesAndEnd);
}

void KeepOnSignals(const std::string& temporary) {
  bool anyLeft = false;
  for (std::size_t slot = 0; slot < kSignalledSlots; ++slot) {
    if (signalledInUse[slot] && temporary == signalledTemporaries[slot]) signalledInUse[slot] = 0;
    anyLeft = anyLeft || signalledInUse[slot];
  }
  if (!anyLeft) SetEndingSignals(SIG_DFL);
}

// Holds the ending signals back while a temporary file is made and recorded for removal, so
// that none can end the run between the two; one that comes meanwhile is taken after.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : kEndingSignals) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &before_);
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

#endif

// True when the output `target` is the file `input` names, standard input ("-") being the
// file it is redirected from; false also when either does not exist.
bool SameFile(const std::string& target, const std::string& input) {
  if (input == kStandardInput) return IsStandardInput(target);
  std::error_code ignored;
  return std::filesystem::equivalent(FileSystemPath(target), FileSystemPath(input), ignored);
}

// The file that `target` names: a link's own target, so that the link stays.
std::string Resolved(const std::string& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(FileSystemPath(target), error)) return target;
  const std::filesystem::path resolved = std::filesystem::canonical(FileSystemPath(target), error);
  return error ? target : PathName(resolved);
}

}  // namespace

OutputFile::OutputFile(const std::string& target, const std::vector<std::string>& inputs,
                       bool noClobber)
    : target_(Resolved(target)) {
  if (target.empty()) CannotOpen(target, ENOENT);  // else its temporary would go to "."
  for (const std::string& input : inputs) {
    if (SameFile(target, input)) {
      throw OutputOpenError(Say("not writing over {0}: it is the input file", {Quote(target)}));
    }
  }
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::status(FileSystemPath(target_), error);
  const bool exists = std::filesystem::exists(status);
  if (exists && noClobber) {
    throw OutputOpenError(Say("not replacing {0}: it exists (--no-clobber)", {Quote(target)}));
  }
  if (std::filesystem::is_directory(status)) CannotOpen(target, EISDIR);
  if (exists && !std::filesystem::is_regular_file(status)) {
    // A device or a pipe cannot be replaced, nor need it be.
    fd_ = OpenDirectly(target_);
    if (fd_ < 0) CannotOpen(target, errno);
    return;
  }
  int reason = 0;
  {
    [[maybe_unused]] const EndingSignalsHeld held;
    fd_ = CreateTemporary(temporary_, target_);
    reason = errno;
    if (fd_ >= 0) RemoveOnSignals(temporary_);
  }
  // The directory takes no new file: the target cannot be written there either.
  if (fd_ < 0) CannotOpen(target, reason);
  if (exists) KeepPermissions(fd_, target_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) Close(fd_);
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(FileSystemPath(temporary_), ignored);
    KeepOnSignals(temporary_);
  }
}

void OutputFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (temporary_.empty()) {
    if (!Close(fd)) throw OutputError();
    return;
  }
  if (!Durable(fd)) {
    const OutputError failure;  // keeps the reason before Close can change it
    Close(fd);
    throw failure;
  }
  if (!Close(fd) || !PutInPlace(temporary_, target_)) throw OutputError();
  KeepOnSignals(temporary_);
  temporary_.clear();
}

}  // namespace quarn::exporter
