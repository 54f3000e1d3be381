#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "io/output_platform.h"
#include "quarn/file_path.h"

namespace quarn::exporter {
namespace {

// Names are UTF-8 (see RunTool): files open by their wide-character names.
int OpenDirectly(const std::string& path) {
  int fd = -1;
  _wsopen_s(&fd, FileSystemPath(path).c_str(), _O_WRONLY | _O_BINARY | _O_TRUNC, _SH_DENYNO,
            _S_IWRITE);
  return fd;
}

}  // namespace

// A new file of a name not taken, opened for writing. No handler of quarn's removes it on a
// signal.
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

namespace {

// The id of the run whose temporary file `name` is ("NAME.quarn-PID-N"), or 0 where it is no
// temporary file's name.
DWORD RunOfTemporary(const std::wstring& name) {
  const std::wstring::size_type mark = name.rfind(L".quarn-");
  if (mark == 0 || mark == std::wstring::npos) return 0;
  const std::wstring rest = name.substr(mark + 7);
  const std::wstring::size_type dash = rest.find(L'-');
  if (dash == 0 || dash == std::wstring::npos || dash + 1 == rest.size() ||
      rest.find_first_not_of(L"0123456789-") != std::wstring::npos ||
      rest.find(L'-', dash + 1) != std::wstring::npos || dash > 9) {
    return 0;
  }
  return static_cast<DWORD>(std::stoul(rest.substr(0, dash)));
}

// Whether no process of the id `run` is there: the run of that id has ended.
bool Gone(DWORD run) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, run);
  if (process != nullptr) {
    CloseHandle(process);
    return false;
  }
  return GetLastError() == ERROR_INVALID_PARAMETER;
}

}  // namespace

// A temporary file open in a live run cannot be deleted (it is open without delete sharing);
// one whose run is still there, or whose id another process has taken since, is left too, as
// the run may be between closing it and moving it into place. No link is followed.
void RemoveStaleTemporaries(const std::string& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(FileSystemPath(folder), error), end;
       !error && entry != end; entry.increment(error)) {
    const DWORD run = RunOfTemporary(entry->path().filename().wstring());
    if (run != 0 && entry->symlink_status(error).type() == std::filesystem::file_type::regular &&
        Gone(run)) {
      DeleteFileW(entry->path().c_str());
    }
  }
}

// The run's own id, alive, keeps the file: a second handle would keep it from being moved.
int HoldTemporary(int) {
  return kNothingHeld;
}

// The permissions of Windows are not carried over: the moved file keeps its own.
bool CarriesOver(int, const std::string&) {
  return true;
}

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

// Windows syncs no folder as a whole: each file is made durable as it is put in place.
bool MadeDurable(int fd, bool) {
  return _commit(fd) == 0;
}

// Without MOVEFILE_REPLACE_EXISTING the move itself refuses a name that is taken.
bool PutInPlace(const std::string& temporary, const std::string& target, bool keepExisting, bool) {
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

// Windows knows no folder whose links the kernel guards.
void RefuseLinksOfOthersOnTheWay(const std::string&) {}

void SyncFileSystem(const std::string&) {}

void KeepOnSignals(const std::string&) {}

}  // namespace quarn::exporter
