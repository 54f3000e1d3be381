/*
 * Finds the documents folder through the shell on Windows and through environment variables
 * elsewhere, with an empty path where neither gives one.
 */
#include "io/documents_folder.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>
#else
#include <cstdlib>
#include <system_error>
#endif

namespace quarn::exporter {

#ifdef _WIN32

std::filesystem::path DocumentsFolder() {
  PWSTR folder = nullptr;
  std::filesystem::path documents;
  // The shell allocates this string, which must be freed even when the call fails.
  if (::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder) == S_OK) {
    documents = folder;
  }
  ::CoTaskMemFree(folder);
  return documents;
}

std::filesystem::path NamedDocumentsFolder() {
  return {};
}

#else

std::filesystem::path NamedDocumentsFolder() {
  const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
  return documents ? documents : "";
}

std::filesystem::path DocumentsFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  // With this, a failed check counts as no folder instead of throwing: HOME=/home/u without a
  // Documents folder gives /home/u.
  std::error_code error;
  if (std::filesystem::path documents = std::filesystem::path(home) / "Documents";
      std::filesystem::is_directory(documents, error)) {
    return documents;
  }
  return home;
}

#endif

}  // namespace quarn::exporter
