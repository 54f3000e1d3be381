#include "io/files.h"

#include "base/messages.h"
#include "base/quote.h"
#include "quarn/file_path.h"
#include "quarn/output.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>
#else
#include <sys/stat.h>

#include <cstdlib>
#endif

namespace quarn::exporter {

std::filesystem::path PathFromArgument(const std::string& argument) {
  return FileSystemPath(argument);
}

// With / between the names on Windows, as the command line may give them too: a backslash would
// have the name quoted in every message.
std::string ShownPath(const std::filesystem::path& path) {
  // UTF-8 on Windows as the arguments come; elsewhere the bytes as they stand.
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  // Opened for no access, and as a folder may be (backup semantics).
  const HANDLE file =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

std::filesystem::path DocumentsFolder() {
  PWSTR folder = nullptr;
  std::filesystem::path documents;
  if (::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder) == S_OK) {
    documents = folder;
  }
  ::CoTaskMemFree(folder);
  return documents;
}

#else

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

std::filesystem::path DocumentsFolder() {
  if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents) {
    return documents;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  std::error_code error;
  if (std::filesystem::path documents = std::filesystem::path(home) / "Documents";
      std::filesystem::is_directory(documents, error)) {
    return documents;
  }
  return home;
}

#endif

// The core opens a UTF-8 name as wide on Windows, so that a name outside the code page opens.
LoadResult LoadInputAt(const std::filesystem::path& path) {
  return LoadInputFile(PathName(path).c_str());
}

std::string FoldedName(const std::filesystem::path& path) {
  std::string folded = ShownPath(path);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

std::string NameInMessages(const std::string& file) {
  return file == kStandardInput ? Say("(standard input)") : QuoteIfNeeded(file);
}

std::string MessagePrefix(const std::string& file) {
  return "quarn: " + NameInMessages(file) + ": ";
}

void Complain(std::string_view text) {
  WriteErrorMessage(std::string("quarn: ").append(text).append("\n"));
}

void Complain(const std::string& file, std::string_view text) {
  Complain(NameInMessages(file).append(": ").append(text));
}

}  // namespace quarn::exporter
