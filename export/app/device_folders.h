// Where the device's files are: the folder a drop names, or the folders a level or two below it
// (a drop of a backup folder, or of a whole drive, that holds the device's folder).
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace quarn::exporter {

// The device names its files *.QDM, in capitals or not where copies have renamed them.
bool IsDeviceFile(const std::filesystem::path& path);

// Whether `folder` holds a file of the device.
bool HoldsDeviceFiles(const std::filesystem::path& folder);

// The entries the search reads at most, so that a drop of a large drive is answered at once.
inline constexpr std::size_t kMostEntriesSearched = 10000;

struct DeviceFolders {
  std::vector<std::filesystem::path> folders;
  bool cutShort = false;  // the search read kMostEntriesSearched entries and looked no further
};

// `top` where it holds the device's files, else the folders one and two levels below it that
// do, in name order: none below a folder found, and none through a link to a folder.
DeviceFolders FindDeviceFolders(const std::filesystem::path& top);

}  // namespace quarn::exporter
