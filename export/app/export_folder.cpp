#include "app/export_folder.h"

#include <optional>
#include <string>
#include <system_error>

#include "io/documents_folder.h"
#include "io/output_folder.h"
#include "io/paths.h"

namespace quarn::exporter {
namespace {

namespace fs = std::filesystem;

// The device names its files *.QDM, in capitals or not where copies have renamed them.
bool HoldsDeviceFiles(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (FoldedName(it->path().extension()) == ".qdm") return true;
  }
  return false;
}

// The folder that holds `first`, or the nearest above it that is not the device's; the top
// of the file system where every folder on the way is.
fs::path PlaceBeside(const fs::path& first) {
  fs::path place = first.parent_path();
  while (place.has_relative_path() && HoldsDeviceFiles(place)) place = place.parent_path();
  return place;
}

// "NAME-quarn", NAME that of the folder or the file without its extension.
fs::path FolderName(const fs::path& first) {
  std::error_code error;
  fs::path name = fs::is_directory(first, error) ? first.filename() : first.stem();
  if (name.empty()) return "quarn";  // the top of a drive
  return name += "-quarn";
}

// Makes the first of NAME, NAME-2, NAME-3... that nothing in `place` is named; none where
// `place` takes no folder, with the reason in `error`.
std::optional<fs::path> MakeNumbered(const fs::path& place, const fs::path& name,
                                     std::error_code& error) {
  for (int number = 1;; ++number) {
    fs::path folder = place / name;
    if (number > 1) folder += std::string("-").append(std::to_string(number));
    if (MakeFolder(folder, false, error)) return folder;
    if (error && error != std::errc::file_exists) return std::nullopt;
    error.clear();
  }
}

}  // namespace

fs::path MakeExportFolder(const fs::path& first) {
  std::error_code error;
  std::error_code ignored;
  fs::path path = fs::absolute(first, error).lexically_normal();
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();  // "DEVICE/"
  const fs::path name = FolderName(path);
  const fs::path beside = PlaceBeside(path);
  if (std::optional<fs::path> made = MakeNumbered(beside, name, error)) {
    // Named as the first PATH is: from the working folder where that is.
    return first.is_relative() ? made->lexically_proximate(fs::current_path(ignored)) : *made;
  }
  const fs::path documents = DocumentsFolder();
  if (!documents.empty()) {
    if (std::optional<fs::path> made = MakeNumbered(documents, name, ignored)) return *made;
  }
  CannotMakeFolder(beside / name, error);
}

}  // namespace quarn::exporter
