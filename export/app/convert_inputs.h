// The files that convert looks at: those the PATHs name and those of the folders among them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/file_identity.h"

namespace quarn::exporter {

// A file that convert looks at: named on the command line, or found in a folder.
struct Input {
  std::filesystem::path path;
  bool named = false;
  std::string skipped;  // why it is not read, for what is no file; empty: it is read
  std::string failure;  // the message of a folder that could not be read

  static Input Named(std::filesystem::path path) { return {std::move(path), true, "", ""}; }
  static Input Found(std::filesystem::path path, std::string skipped = "") {
    return {std::move(path), false, std::move(skipped), ""};
  }
};

// The files the PATHs name, each once (the first of its names, where a link or a hard link
// gives it another), those of a folder in name order, so that every run lists
// and names them alike; with `recursive` those of its folders too, but not of a link to a
// folder, which could lead round in a circle, nor of `outputFolder`, whose earlier exports are
// no inputs.
std::vector<Input> CollectInputs(const std::vector<std::filesystem::path>& paths, bool recursive,
                                 const std::optional<FileIdentity>& outputFolder);

}  // namespace quarn::exporter
