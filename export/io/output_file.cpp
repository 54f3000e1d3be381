#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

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
#include <sys/vfs.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#endif

namespace quarn::exporter {
namespace {

[[noreturn]] void CannotOpen(const std::string& target, int error) {
  throw OutputOpenError(
      Say("cannot open {0} for writing: {1}", {Quote(target), Say(std::strerror(error))}));
}

// The clash of a file that is to be kept, found before the export or in its last step.
[[noreturn]] void RefuseToReplace(const std::string& target) {
  throw OutputOpenError(Say("not replacing {0}: it exists", {Quote(target)}));
}

// Where the export goes: a regular file to replace or to make, or a descriptor already open,
// written as it is.
struct Destination {
  std::string path;     // the file replaced or made: a link's own target
  bool exists = false;  // the file is there to be replaced
  bool shared = false;  // its folder is open to all, where its name may be taken meanwhile
  int opened = -1;      // the descriptor of what is no regular file
};

// Whether anything, a link to nothing included, has the name `target`.
bool NameTaken(const std::string& target) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(FileSystemPath(target), ignored));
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

// The file that `target` names: a link's own target, so that the link stays. Windows knows no
// folder whose links the kernel guards.
Destination Locate(const std::string& target) {
  std::error_code error;
  std::string path = target;
  if (std::filesystem::is_symlink(FileSystemPath(target), error)) {
    const std::filesystem::path resolved =
        std::filesystem::canonical(FileSystemPath(target), error);
    if (!error) path = PathName(resolved);
  }
  const std::filesystem::file_status status = std::filesystem::status(FileSystemPath(path), error);
  if (std::filesystem::is_directory(status)) CannotOpen(target, EISDIR);
  const bool exists = std::filesystem::exists(status);
  if (exists && !std::filesystem::is_regular_file(status)) {
    // A device cannot be replaced, nor need it be.
    const int fd = OpenDirectly(path);
    if (fd < 0) CannotOpen(target, errno);
    return {path, true, false, fd};
  }
  return {path, exists, false, -1};
}

bool Durable(int fd) {
  return _commit(fd) == 0;
}

// Without MOVEFILE_REPLACE_EXISTING the move itself refuses a name that is taken.
bool PutInPlace(const std::string& temporary, const std::string& target, bool keepExisting) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (keepExisting ? 0 : MOVEFILE_REPLACE_EXISTING);
  if (MoveFileExW(FileSystemPath(temporary).c_str(), FileSystemPath(target).c_str(), flags)) {
    return true;
  }
  const DWORD error = GetLastError();
  errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EACCES;
  return false;
}

bool Close(int fd) {
  return _close(fd) == 0;
}

// Windows syncs no folder as a whole: each file is made durable as it is put in place.
constexpr bool kFoldersSync = false;

void SyncFileSystem(const std::string&) {}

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

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// A folder that anyone may write to and whose sticky bit keeps each file to its owner, as /tmp.
bool OpenToAll(const std::string& folder, struct stat& info) {
  return stat(folder.c_str(), &info) == 0 &&
         (info.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// In a folder open to all, what another user owns is theirs: the kernel's protections
// (fs.protected_symlinks, fs.protected_regular) follow no such link and open no such file for
// writing, unless it is the folder owner's. quarn keeps to that whether they are on or not, and
// also as root, whom the sticky bit does not stop from replacing a file.
void RefuseWhatIsAnothersIn(const std::string& path, uid_t owner, const char* refusal) {
  struct stat folder;
  if (OpenToAll(FolderOf(path), folder) && owner != geteuid() && owner != folder.st_uid) {
    throw OutputOpenError(Say(refusal, {Quote(path)}));
  }
}

// Whether `folder` is of /proc, whose links name no path but what a process has open
// (/proc/self/fd/1 is standard output, a pipe as well as a file): such a link is opened, never
// followed by name.
bool OfProcesses(const std::string& folder) {
  constexpr long kProcFileSystem = 0x9fa0;  // PROC_SUPER_MAGIC: not every C library has it
  struct statfs info;
  return statfs(folder.c_str(), &info) == 0 && info.f_type == kProcFileSystem;
}

// The descriptor of this process that `name` in `folder` of /proc stands for: none where the
// folder is not this process's folder of descriptors.
std::optional<int> OwnDescriptor(const std::string& folder, const std::string& name) {
  char real[PATH_MAX];
  if (realpath(folder.c_str(), real) == nullptr ||
      real != "/proc/" + std::to_string(getpid()) + "/fd") {
    return std::nullopt;
  }
  int number = 0;
  const char* end = name.data() + name.size();
  const std::from_chars_result read = std::from_chars(name.data(), end, number);
  if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
  return number;
}

// A copy of `descriptor` that writes where and as it does: at its offset, appending where it
// was opened to append.
int CopyForWriting(const std::string& target, int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) CannotOpen(target, errno);
  if ((flags & O_ACCMODE) == O_RDONLY) CannotOpen(target, EBADF);
  const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) CannotOpen(target, errno);
  return copy;
}

// What the link at `path` in `folder` leads to, as a path.
std::string LinkTarget(const std::string& target, const std::string& path,
                       const std::string& folder) {
  char link[PATH_MAX];
  const ssize_t size = readlink(path.c_str(), link, sizeof link);
  if (size < 0) CannotOpen(target, errno);
  if (static_cast<std::size_t>(size) == sizeof link) CannotOpen(target, ENAMETOOLONG);
  const std::string next(link, static_cast<std::size_t>(size));
  return next.front() == '/' ? next : folder + "/" + next;
}

constexpr int kMostLinks = 40;  // the kernel's limit

// The file that `target` names, its links followed one by one as the kernel follows them with
// its protections on; then the kernel opens it as the shell's `>` would, only without
// truncating it, and so has the last word on the links and on the permission to write.
Destination Locate(const std::string& target) {
  std::string path = target;
  struct stat info;
  for (int links = 0;; ++links) {
    if (lstat(path.c_str(), &info) != 0) {
      // A link to nothing makes no file through the link.
      if (errno != ENOENT || links > 0) CannotOpen(target, errno);
      struct stat folder;
      return {path, false, OpenToAll(FolderOf(path), folder), -1};
    }
    if (!S_ISLNK(info.st_mode)) break;
    if (links == kMostLinks) CannotOpen(target, ELOOP);
    const std::string folder = FolderOf(path);
    if (OfProcesses(folder)) {
      const std::optional<int> own =
          OwnDescriptor(folder, std::filesystem::path(path).filename().string());
      const int fd = own ? CopyForWriting(target, *own) : OpenDirectly(target);
      if (fd < 0) CannotOpen(target, errno);
      return {path, true, false, fd};
    }
    RefuseWhatIsAnothersIn(path, info.st_uid,
                           "not following the link {0}: another user's, in a folder open to all");
    path = LinkTarget(target, path, folder);
  }
  if (S_ISDIR(info.st_mode)) CannotOpen(target, EISDIR);
  if (!S_ISREG(info.st_mode)) {
    // A device or a pipe cannot be replaced, nor need it be.
    const int fd = OpenDirectly(target);
    if (fd < 0) CannotOpen(target, errno);
    return {path, true, false, fd};
  }
  RefuseWhatIsAnothersIn(path, info.st_uid,
                         "not replacing {0}: another user's file, in a folder open to all");
  const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) CannotOpen(target, errno);
  struct stat opened;
  const bool same =
      fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino;
  close(fd);
  if (!same) throw OutputOpenError(Say("{0} changed while it was opened", {Quote(target)}));
  return {path, true, false, -1};
}

bool Durable(int fd) {
  return fsync(fd) == 0 || errno == EINVAL;
}

// With `keepExisting` the last step itself refuses a name that is taken (EEXIST), so that no
// file made during the export is replaced: renameat2's RENAME_NOREPLACE; where the file system
// lacks it (some FUSE and network ones), a hard link, which fails on a taken name, then the
// temporary name removed; where it has neither (FAT through FUSE), a look just before the
// rename, which a file made in between would still escape.
bool PutInPlace(const std::string& temporary, const std::string& target, bool keepExisting) {
  const char* from = temporary.c_str();
  const char* to = target.c_str();
  if (!keepExisting) return std::rename(from, to) == 0;
#ifdef RENAME_NOREPLACE  // not in Emscripten's C library
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
#endif
  if (link(from, to) == 0) {
    unlink(from);  // the file is in place, whether or not its temporary name goes
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
  struct stat taken;
  if (lstat(to, &taken) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from, to) == 0;
}

bool Close(int fd) {
  return close(fd) == 0;
}

constexpr bool kFoldersSync = true;

// The whole file system of `folder` synced: syncfs where the C library has it (Linux's, not
// Emscripten's), else sync, which reports no failure.
bool SyncedFileSystem(int folder) {
#ifdef __linux__
  return syncfs(folder) == 0;
#else
  (void)folder;
  sync();
  return true;
#endif
}

void SyncFileSystem(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || !SyncedFileSystem(fd) || fsync(fd) != 0) {
    const OutputError failure;
    if (fd >= 0) close(fd);
    throw failure;
  }
  close(fd);
}

// The signals whose default ends the process, but for the faults of quarn itself (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS), after which nothing it holds is to be trusted and
// which the core dump and the sanitizers want as they came. SIGKILL cannot be caught.
const sigset_t& EndingSignals() {
  static const sigset_t ending = [] {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {
             SIGHUP,
             SIGINT,
             SIGQUIT,
             SIGABRT,
             SIGPIPE,
             SIGALRM,
             SIGTERM,
             SIGUSR1,
             SIGUSR2,
             SIGPROF,
             SIGVTALRM,
             SIGXCPU,
             SIGXFSZ,
#ifdef SIGPOLL
             SIGPOLL,
#endif
#ifdef SIGPWR
             SIGPWR,
#endif
#ifdef SIGSTKFLT
             SIGSTKFLT,
#endif
         }) {
      sigaddset(&set, signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
    return set;
  }();
  return ending;
}

// The temporary files of the exports under way are removed when a signal ends the run, as no
// destructor or atexit runs then; convert writes several at once. The handler touches only
// these arrays and calls only unlink, sigaction and raise, which are safe in a handler.
constexpr std::size_t kSignalledSlots = 8;
char signalledTemporaries[kSignalledSlots][PATH_MAX + 1];
volatile std::sig_atomic_t signalledInUse[kSignalledSlots];
struct sigaction actionsBefore[NSIG];  // of the signals whose handler is quarn's

// Removes the temporary files, then ends the run as the signal would have without quarn.
void RemoveTemporariesAndEnd(int signal) {
  for (std::size_t slot = 0; slot < kSignalledSlots; ++slot) {
    if (signalledInUse[slot]) unlink(signalledTemporaries[slot]);
  }
  sigaction(signal, &actionsBefore[signal], nullptr);
  raise(signal);
}

// Set once, with the first temporary file, and kept: with none under way the handler does what
// the signal did before. A signal ignored at start, as nohup ignores SIGHUP and quarn SIGXFSZ,
// stays ignored.
void HandleEndingSignals() {
  static bool handled = false;
  if (std::exchange(handled, true)) return;
  struct sigaction removing = {};
  removing.sa_handler = RemoveTemporariesAndEnd;
  removing.sa_mask = EndingSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction& before = actionsBefore[signal];
    if (sigismember(&EndingSignals(), signal) == 1 && sigaction(signal, nullptr, &before) == 0 &&
        ((before.sa_flags & SA_SIGINFO) || before.sa_handler != SIG_IGN)) {
      sigaction(signal, &removing, nullptr);
    }
  }
}

void RemoveOnSignals(const std::string& temporary) {
  if (temporary.size() > PATH_MAX) return;
  std::size_t slot = 0;
  while (slot < kSignalledSlots && signalledInUse[slot]) ++slot;
  if (slot == kSignalledSlots) return;
  HandleEndingSignals();
  temporary.copy(signalledTemporaries[slot], temporary.size());
  signalledTemporaries[slot][temporary.size()] = '\0';
  signalledInUse[slot] = 1;
}

void KeepOnSignals(const std::string& temporary) {
  for (std::size_t slot = 0; slot < kSignalledSlots; ++slot) {
    if (signalledInUse[slot] && temporary == signalledTemporaries[slot]) signalledInUse[slot] = 0;
  }
}

// Holds the ending signals back while a temporary file is made and recorded for removal, so
// that none can end the run between the two; one that comes meanwhile is taken after.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() { sigprocmask(SIG_BLOCK, &EndingSignals(), &before_); }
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

}  // namespace

OutputFile::OutputFile(const std::string& target, const std::vector<std::string>& inputs,
                       bool keepExisting)
    : shown_(target) {
  if (target.empty()) CannotOpen(target, ENOENT);  // else its temporary would go to "."
  for (const std::string& input : inputs) {
    if (SameFile(target, input)) {
      throw OutputOpenError(Say("not writing over {0}: it is the input file", {Quote(target)}));
    }
  }
  if (keepExisting && NameTaken(target)) RefuseToReplace(target);
  const Destination destination = Locate(target);
  if (destination.opened >= 0) {
    fd_ = destination.opened;
    return;
  }
  target_ = destination.path;
  keepExisting_ = keepExisting || (destination.shared && !destination.exists);
  int reason = 0;
  {
    [[maybe_unused]] const EndingSignalsHeld held;
    fd_ = CreateTemporary(temporary_, target_);
    reason = errno;
    if (fd_ >= 0) RemoveOnSignals(temporary_);
  }
  // The directory takes no new file: the target cannot be written there either. The reason
  // is the temporary's, not the target's, which exists.
  if (fd_ < 0 && destination.exists) {
    throw OutputOpenError(Say("cannot open {0} for writing: its folder takes no new file ({1})",
                              {Quote(target), Say(std::strerror(reason))}));
  }
  if (fd_ < 0) CannotOpen(target, reason);
  if (destination.exists) KeepPermissions(fd_, target_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) Close(fd_);
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(FileSystemPath(temporary_), ignored);
    KeepOnSignals(temporary_);
  }
}

void OutputFile::Commit(bool syncNow) {
  const int fd = fd_;
  fd_ = -1;
  if (temporary_.empty()) {
    if (!Close(fd)) throw OutputError();
    return;
  }
  if ((syncNow || !kFoldersSync) && !Durable(fd)) {
    const OutputError failure;  // keeps the reason before Close can change it
    Close(fd);
    throw failure;
  }
  if (!Close(fd)) throw OutputError();
  if (!PutInPlace(temporary_, target_, keepExisting_)) {
    if (keepExisting_ && errno == EEXIST) RefuseToReplace(shown_);
    throw OutputError();
  }
  KeepOnSignals(temporary_);
  temporary_.clear();
}

void SyncFolder(const std::string& folder) {
  SyncFileSystem(folder);
}

}  // namespace quarn::exporter
