#include "app/export_folder.h"

#include <optional>
#include <string>
#include <system_error>

#include "app/device_folders.h"
#include "base/messages.h"
#include "base/quote.h"
#include "io/documents_folder.h"
#include "io/output_file.h"
#include "io/output_folder.h"
#include "io/paths.h"

namespace quarn::exporter {
namespace {

namespace fs = std::filesystem;

// The folder that holds `first`, or the nearest above it that is not the device's; the top
// of the file system where every folder on the way is, which is then the device's too.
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

// The system's text for `error`, in the user's language.
std::string Reason(const std::error_code& error) {
  return Say(error.message());
}

}  // namespace

ExportFolder MakeExportFolder(const fs::path& first) {
  std::error_code error;
  std::error_code ignored;
  fs::path path = fs::absolute(first, error).lexically_normal();
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();  // "DEVICE/"
  const fs::path name = FolderName(path);
  const fs::path beside = PlaceBeside(path);
  std::string elsewhere;
  if (HoldsDeviceFiles(beside)) {
    elsewhere =
        Say("{0} is the top of its drive, with no folder beside it", {Quote(ShownPath(beside))});
  } else if (std::optional<fs::path> made = MakeNumbered(beside, name, error)) {
    // Named as the first PATH is: from the working folder where that is.
    return {first.is_relative() ? made->lexically_proximate(fs::current_path(ignored)) : *made, ""};
  } else {
    elsewhere = Say("cannot write in {0}: {1}", {Quote(ShownPath(beside)), Say(error.message())});
  }
  // A named documents folder that takes none (gone, or not writable) is fallen back from as
  // an unnamed one is, and the line says it was tried.
  std::error_code refused;
  if (const fs::path named = NamedDocumentsFolder(); !named.empty()) {
    std::error_code stale;
    if (std::optional<fs::path> made = MakeNumbered(named, name, stale)) {
      return {*made, elsewhere};
    }
    elsewhere = Say("{0}; not in XDG_DOCUMENTS_DIR {1}: {2}",
                    {elsewhere, Quote(ShownPath(named)), Reason(stale)});
  }
  const fs::path documents = DocumentsFolder();
  if (!documents.empty()) {
    if (std::optional<fs::path> made = MakeNumbered(documents, name, refused)) {
      return {*made, elsewhere};
    }
  }
  if (error) CannotMakeFolder(beside / name, error);
  if (refused) CannotMakeFolder(documents / name, refused);
  throw OutputOpenError(elsewhere);
}

}  // namespace quarn::exporter
