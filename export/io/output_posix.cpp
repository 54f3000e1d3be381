#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#ifdef __linux__  // Emscripten's C library has no extended attributes
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file_messages.h"
#include "base/messages.h"
#include "io/ending_signals.h"
#include "io/output_file.h"
#include "io/output_platform.h"
#include "quarn/output.h"

namespace quarn::exporter {
namespace {

// What is no regular file, written as it is: a FIFO without a reader is refused (ENXIO) rather
// than waited for, and once open is written as the shell's `>` writes it, waiting for room.
int OpenDirectly(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fd;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int reason = errno;
    close(fd);
    errno = reason;
    return -1;
  }
  return fd;
}

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The temporary file `fd` locked for as long as it is open, which tells a later run that its
// writer is still there (RemoveStaleTemporaries), and still at its name: a run that took it
// for a stale one in the moment before the lock has removed it, and another name is to be
// taken. A file system without locks (ENOLCK) lets no run remove it either.
bool HeldAtItsName(int fd, const std::string& name) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  struct stat opened;
  struct stat named;
  return fstat(fd, &opened) == 0 && lstat(name.c_str(), &named) == 0 && SameFile(opened, named);
}

// A new file of a name not taken, beside the target and hidden, opened for writing with the
// permissions that the umask leaves of 0666, as for any new file.
int NewTemporary(std::string& name, const std::string& target) {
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
    if (fd < 0 && errno != EEXIST) return fd;
    if (fd >= 0 && HeldAtItsName(fd, name)) return fd;
    if (fd >= 0) close(fd);
  }
  return -1;
}

}  // namespace

bool IsStandardInput(const std::string& path) {
  struct stat input;
  struct stat file;
  return fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) &&
         stat(path.c_str(), &file) == 0 && input.st_dev == file.st_dev &&
         input.st_ino == file.st_ino;
}

namespace {

// The extended attributes of `target` given to `fd`: the ACL (system.posix_acl_access), the
// security labels and the user's own. False where one cannot be read or set.
bool CopyAttributes(int fd, const std::string& target) {
#ifndef __linux__
  (void)fd;
  (void)target;
  return true;
#else
  const ssize_t size = listxattr(target.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;  // a file system without them
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t listed = listxattr(target.c_str(), names.data(), names.size());
  if (listed < 0) return false;
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + listed;
       name += std::strlen(name) + 1) {
    const ssize_t length = getxattr(target.c_str(), name, nullptr, 0);
    if (length < 0) return false;
    value.resize(static_cast<std::size_t>(length));
    const ssize_t read = getxattr(target.c_str(), name, value.data(), value.size());
    if (read < 0 || fsetxattr(fd, name, value.data(), static_cast<std::size_t>(read), 0) != 0) {
      return false;
    }
  }
  return true;
#endif
}

}  // namespace

// The owner and group, the mode, then the ACL and the other attributes, which set the group's
// bits of the mode to the ACL's mask. A file of other names (hard links), one whose owner this
// process may not give, or whose attributes it cannot copy, is written in place.
bool CarriesOver(int fd, const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) != 0) return true;  // gone: the rename makes it anew
  if (info.st_nlink > 1) return false;
  if (fchown(fd, info.st_uid, info.st_gid) != 0) return false;
  return fchmod(fd, info.st_mode & 07777) == 0 && CopyAttributes(fd, target);
}

namespace {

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
    throw OutputOpenError(Say(refusal, {QuotedName(path)}));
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

// The folder of this thread's descriptors, /proc/PID/task/TID/fd, on Linux.
std::string OwnTaskDescriptors(const std::string& own) {
#ifdef __linux__
  return own + "/task/" + std::to_string(gettid()) + "/fd";
#else
  return own + "/fd";
#endif
}

// The descriptor of this process that `name` in `folder` of /proc stands for: none where the
// folder is not this process's folder of descriptors.
std::optional<int> OwnDescriptor(const std::string& folder, const std::string& name) {
  // /proc/self/fd and /proc/thread-self/fd, which is the folder of this thread's task.
  const std::string own = "/proc/" + std::to_string(getpid());
  char real[PATH_MAX];
  if (realpath(folder.c_str(), real) == nullptr ||
      (real != own + "/fd" && real != OwnTaskDescriptors(own))) {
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

constexpr const char* kNotFollowing =
    "not following the link {0}: another user's, in a folder open to all";

// Whether the file opened as `fd` is the one `found` describes, not another given its name in
// between; closed where it is not.
bool StillTheOneFound(int fd, const struct stat& found) {
  struct stat opened;
  if (fstat(fd, &opened) == 0 && opened.st_dev == found.st_dev && opened.st_ino == found.st_ino) {
    return true;
  }
  close(fd);
  return false;
}

// How often a target whose file is replaced between the look and the open is looked at again.
constexpr int kMostLooks = 8;

// The file that `target` names, its links followed one by one as the kernel follows them with
// its protections on; then the kernel opens it as the shell's `>` would, only without
// truncating it, and so has the last word on the links and on the permission to write. None
// where the file opened is not the one found.
std::optional<Destination> LocateOnce(const std::string& target) {
  std::string path = target;
  struct stat info;
  for (int links = 0;; ++links) {
    if (lstat(path.c_str(), &info) != 0) {
      // A link to nothing makes no file through the link.
      if (errno != ENOENT || links > 0) CannotOpen(target, errno);
      struct stat folder;
      return Destination{path, false, OpenToAll(FolderOf(path), folder), -1};
    }
    if (!S_ISLNK(info.st_mode)) break;
    if (links == kMostLinks) CannotOpen(target, ELOOP);
    const std::string folder = FolderOf(path);
    if (OfProcesses(folder)) {
      const std::optional<int> own =
          OwnDescriptor(folder, std::filesystem::path(path).filename().string());
      const int fd = own ? CopyForWriting(target, *own) : OpenDirectly(target);
      if (fd < 0) CannotOpen(target, errno);
      return Destination{path, true, false, fd};
    }
    RefuseWhatIsAnothersIn(path, info.st_uid, kNotFollowing);
    path = LinkTarget(target, path, folder);
  }
  if (S_ISDIR(info.st_mode)) CannotOpen(target, EISDIR);
  if (!S_ISREG(info.st_mode)) {
    // A device or a pipe cannot be replaced, nor need it be; another's in a folder open to all
    // is theirs, as their file is (fs.protected_fifos rules so of FIFOs).
    RefuseWhatIsAnothersIn(path, info.st_uid,
                           "not writing to {0}: another user's, in a folder open to all");
    const int fd = OpenDirectly(target);
    if (fd < 0) CannotOpen(target, errno);
    if (!StillTheOneFound(fd, info)) return std::nullopt;
    return Destination{path, true, false, fd};
  }
  RefuseWhatIsAnothersIn(path, info.st_uid,
                         "not replacing {0}: another user's file, in a folder open to all");
  const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) CannotOpen(target, errno);
  if (!StillTheOneFound(fd, info)) return std::nullopt;
  close(fd);
  return Destination{path, true, false, -1};
}

}  // namespace

// A file replaced between the look and the open, as by another run putting the same output
// in place, is looked at again; a name that keeps changing is refused.
Destination Locate(const std::string& target) {
  for (int look = 0; look < kMostLooks; ++look) {
    if (std::optional<Destination> found = LocateOnce(target)) return *found;
  }
  throw OutputOpenError(Say("{0} changed while it was opened", {QuotedName(target)}));
}

// The files put in a folder are synced with it (SyncFileSystem) where `now` is false.
bool MadeDurable(int fd, bool now) {
  return !now || fsync(fd) == 0 || errno == EINVAL;
}

// With `keepExisting` the last step itself refuses a name that is taken (EEXIST), so that no
// file made during the export is replaced: renameat2's RENAME_NOREPLACE; where the file system
// lacks it (some FUSE and network ones), a hard link, which fails on a taken name, then the
// temporary name removed; where it has neither (FAT through FUSE), a look just before the
// rename, which a file made in between would still escape.
namespace {

// The bytes of the finished `temporary` written into `target` itself, which keeps its inode
// and so its other names, its mount, owner, ACL and attributes, as the shell's `>` does; then
// the temporary removed. The target is cut short while this runs.
bool WriteInPlace(const std::string& temporary, const std::string& target) {
  const int from = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  const int to = open(target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  bool written = to >= 0;
  std::vector<char> buffer(written ? 1 << 16 : 0);
  while (written) {
    const ssize_t size = read(from, buffer.data(), buffer.size());
    if (size <= 0) {
      written = size == 0 && fsync(to) == 0;
      break;
    }
    for (ssize_t done = 0; written && done < size;) {
      const ssize_t part = write(to, buffer.data() + done, static_cast<std::size_t>(size - done));
      written = part > 0;
      done += part;
    }
  }
  const int reason = errno;
  close(from);
  if (to >= 0 && close(to) != 0 && written) return false;
  if (!written) {
    errno = reason;
    return false;
  }
  unlink(temporary.c_str());
  return true;
}

}  // namespace

// A target that a rename cannot replace, as a file bind-mounted over (EBUSY), is written in
// place too.
bool PutInPlace(const std::string& temporary, const std::string& target, bool keepExisting,
                bool inPlace) {
  const char* from = temporary.c_str();
  const char* to = target.c_str();
  if (inPlace) return WriteInPlace(temporary, target);
  if (!keepExisting) {
    if (std::rename(from, to) == 0) return true;
    return errno == EBUSY && WriteInPlace(temporary, target);
  }
#ifdef RENAME_NOREPLACE  // not in Emscripten's C library
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
#endif
  if (link(from, to) == 0) {
    unlink(from);  // the file is in place, whether or not its temporary name goes
    return true;
  }
  // A file system without hard links: Emscripten's in-memory one says EMLINK.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return false;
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

// Each name on the way is looked at in the folder the names before it lead to, through their
// links, so that a link of the path's own folders is checked where it stands.
void RefuseLinksOfOthersOnTheWay(const std::string& path) {
  std::filesystem::path prefix;
  for (const std::filesystem::path& name : std::filesystem::path(path)) {
    prefix /= name;
    struct stat info;
    if (lstat(prefix.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      RefuseWhatIsAnothersIn(prefix.string(), info.st_uid, kNotFollowing);
    }
  }
}

namespace {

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

}  // namespace

void SyncFileSystem(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || !SyncedFileSystem(fd) || fsync(fd) != 0) {
    const OutputError failure;
    if (fd >= 0) close(fd);
    throw failure;
  }
  close(fd);
}

namespace {

// Whether `name` is one quarn gives its temporary files: "." and the target's name (or its
// end), then ".quarn-PID-N".
bool NamedAsTemporary(std::string_view name) {
  constexpr std::string_view kMark = ".quarn-";
  std::size_t at = name.size();
  const auto digitsBefore = [&name, &at] {
    const std::size_t end = at;
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
    return at < end;
  };
  if (name.empty() || name.front() != '.' || !digitsBefore() || name[--at] != '-' ||
      !digitsBefore() || at <= kMark.size()) {
    return false;
  }
  return name.substr(at - kMark.size(), kMark.size()) == kMark;
}

// Removes the temporary file `name` of `folder` where its writer has gone: it is this user's
// regular file, not reached through a link, and its lock (HeldAtItsName) can be taken, which
// no process id can tell, as the id of a run ended by SIGKILL may be another's now. The lock
// is taken on the file found at the name, and the name is removed only while it still holds
// that file.
void RemoveIfStale(int folder, const char* name) {
  struct stat found;
  if (fstatat(folder, name, &found, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(found.st_mode) ||
      found.st_uid != geteuid()) {
    return;
  }
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = openat(folder, name, O_RDONLY | kFlags);
  if (fd < 0 && errno == EACCES) fd = openat(folder, name, O_WRONLY | kFlags);  // mode 0200
  if (fd < 0) return;
  struct stat opened;
  struct stat named;
  if (fstat(fd, &opened) == 0 && SameFile(opened, found) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, opened)) {
    unlinkat(folder, name, 0);
  }
  close(fd);
}

}  // namespace

// A run ended by SIGKILL, or by a fault of its own, leaves its temporary files behind.
void RemoveStaleTemporaries(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* entries = fdopendir(fd);
  if (entries == nullptr) {
    close(fd);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    if (NamedAsTemporary(entry->d_name)) RemoveIfStale(fd, entry->d_name);
  }
  closedir(entries);
}

// The lock of the temporary file goes with its last descriptor.
int HoldTemporary(int fd) {
  return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

int CreateTemporary(std::string& name, const std::string& target) {
  [[maybe_unused]] const EndingSignalsHeld held;
  const int fd = NewTemporary(name, target);
  const int reason = errno;
  if (fd >= 0) RemoveOnSignals(name);
  errno = reason;
  return fd;
}

}  // namespace quarn::exporter
