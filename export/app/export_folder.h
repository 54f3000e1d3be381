// The folder of `quarn PATH...`, convert without its name and without -o: a new one beside the
// first PATH, where the user finds it, never inside the device's folder and never one that
// exists.
#pragma once

#include <filesystem>

namespace quarn::exporter {

// Makes the folder for the exports of `first`, the first PATH, and returns it. It goes in the
// folder that holds `first`, or above it while that folder holds the device's files (*.QDM);
// in the documents folder where that place cannot be written. It is named after `first`:
// "NAME-quarn", else "NAME-quarn-2" and on. Throws OutputOpenError where neither place takes
// a folder.
std::filesystem::path MakeExportFolder(const std::filesystem::path& first);

}  // namespace quarn::exporter
