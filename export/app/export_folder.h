// The folder of `quarn PATH...`, convert without its name and without -o: a new one beside the
// first PATH, where the user finds it, never inside the device's folder and never one that
// exists.
#pragma once

#include <filesystem>
#include <string>

namespace quarn::exporter {

// The folder made for the exports, and why it is in the documents folder where it is (empty
// where it is beside the first PATH).
struct ExportFolder {
  std::filesystem::path path;
  std::string elsewhere;
};

// Makes the folder for the exports of `first`, the first PATH, and returns it. It goes in the
// folder that holds `first`, or above it while that folder holds the device's files (*.QDM);
// in the documents folder where that place cannot be written, or where the device's files are
// at the top of their drive (E:\, a card reader's), which has no folder beside it. It is named
// after `first`: "NAME-quarn", else "NAME-quarn-2" and on, NAME cut short (at a character)
// where the whole would be longer than a folder's name may be. Throws OutputOpenError where no
// place takes a folder.
ExportFolder MakeExportFolder(const std::filesystem::path& first);

}  // namespace quarn::exporter
