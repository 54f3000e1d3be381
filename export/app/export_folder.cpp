#include "app/export_folder.h"

#include <optional>
#include <string>
#include <system_error>

#include "app/device_folders.h"
#include "base/file_messages.h"
#include "base/messages.h"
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

// NAME, that of the folder or the file without its extension; empty at the top of a drive.
fs::path FolderName(const fs::path& first) {
  std::error_code error;
  return fs::is_directory(first, error) ? first.filename() : first.stem();
}

// The longest name a folder may have: 255 bytes on the file systems of Linux and macOS, 255
// UTF-16 units on Windows', which 255 bytes of UTF-8 never exceed.
constexpr std::size_t kLongestName = 255;

// "NAME-quarn" with `number` after it where it is above 1 ("NAME-quarn-2"); "quarn" for an
// empty NAME. NAME is cut short where the whole would be longer than a folder's name may be,
// at the start of a character of UTF-8, never inside one.
fs::path NumberedName(const fs::path& name, int number) {
  std::u8string suffix = name.empty() ? u8"quarn" : u8"-quarn";
  // Appended piece by piece: GCC 12 at -O3 takes "-" + the number for an overlapping copy.
  if (number > 1) suffix.append(u8"-").append(fs::path(std::to_string(number)).u8string());
  std::u8string kept = name.u8string();
  if (kept.size() + suffix.size() > kLongestName) {
    std::size_t cut = kLongestName - suffix.size();
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
    kept.resize(cut);
  }
  return fs::path(kept + suffix);
}

// Makes the first of NAME-quarn, NAME-quarn-2, NAME-quarn-3... that nothing in `place` is named;
// none where `place` takes no folder, with the reason in `error`.
std::optional<fs::path> MakeNumbered(const fs::path& place, const fs::path& name,
                                     std::error_code& error) {
  for (int number = 1;; ++number) {
    const fs::path folder = place / NumberedName(name, number);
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
    elsewhere = Say("{0} is the top of its drive, with no folder beside it", {QuotedName(beside)});
  } else if (std::optional<fs::path> made = MakeNumbered(beside, name, error)) {
    // Named as the first PATH is: from the working folder where that is.
    return {first.is_relative() ? made->lexically_proximate(fs::current_path(ignored)) : *made, ""};
  } else {
    elsewhere = Say("cannot write in {0}: {1}", {QuotedName(beside), Say(error.message())});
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
                    {elsewhere, QuotedName(named), Reason(stale)});
  }
  const fs::path documents = DocumentsFolder();
  if (!documents.empty()) {
    if (std::optional<fs::path> made = MakeNumbered(documents, name, refused)) {
      return {*made, elsewhere};
    }
  }
  if (error) CannotMakeFolder(beside / NumberedName(name, 1), error);
  if (refused) CannotMakeFolder(documents / NumberedName(name, 1), refused);
  throw OutputOpenError(elsewhere);
}

}  // namespace quarn::exporter
