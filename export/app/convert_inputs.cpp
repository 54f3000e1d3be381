#include "app/convert_inputs.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "base/file_messages.h"
#include "base/messages.h"
#include "io/paths.h"

namespace quarn::exporter {
namespace {

namespace fs = std::filesystem;

// An entry of a folder as the walk keeps it while it walks the folders below: its name alone,
// since a path holds each of its parts apart, and the walk of 2,000 nested folders would hold
// millions of them.
struct FolderEntry {
  enum Kind { kFile, kNoFile, kFolder, kLinkToFolder };
  fs::path::string_type name;
  Kind kind;
};

// The entries of `folder` in name order, the output folder left out; false when it cannot be
// read, with `error` saying why.
bool ReadFolder(const fs::path& folder, const std::optional<FileIdentity>& outputFolder,
                std::vector<FolderEntry>& entries, std::error_code& error) {
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    FolderEntry::Kind kind = FolderEntry::kFolder;
    if (!it->is_directory(ignored)) {
      kind = it->is_regular_file(ignored) ? FolderEntry::kFile : FolderEntry::kNoFile;
    } else if (it->is_symlink(ignored)) {
      kind = FolderEntry::kLinkToFolder;
    } else if (outputFolder && IdentityOf(it->path()) == outputFolder) {
      // Left out of the list too, so that a run lists alike before the folder is made and after.
      continue;
    }
    entries.push_back({it->path().filename().native(), kind});
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return !error;
}

// The files of `folder` in name order, so that every run lists and names them alike; with
// `recursive` those of its folders too, but not of a link to a folder, which could lead round
// in a circle, nor the run's output folder, whose earlier exports are no inputs. `folder` is
// the path as one string, which the walk extends and cuts back as it goes down and up.
void CollectFolder(fs::path::string_type& folder, bool recursive,
                   const std::optional<FileIdentity>& outputFolder, std::vector<Input>& inputs) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  if (!ReadFolder(fs::path(folder), outputFolder, entries, error)) {
    Input unread = Input::Named(fs::path(folder));
    unread.failure = Say("cannot read the folder {0}: {1}",
                         {QuotedName(fs::path(folder)), Say(error.message())});
    inputs.push_back(std::move(unread));
    return;
  }
  const std::size_t length = folder.size();
  if (!folder.empty() && folder.back() != fs::path::preferred_separator) {
    folder += fs::path::preferred_separator;
  }
  const std::size_t prefix = folder.size();
  for (const FolderEntry& entry : entries) {
    folder.resize(prefix);
    folder += entry.name;
    switch (entry.kind) {
      case FolderEntry::kFile:
        inputs.push_back(Input::Found(fs::path(folder)));
        break;
      case FolderEntry::kNoFile:
        inputs.push_back(Input::Found(fs::path(folder), "not a regular file"));
        break;
      case FolderEntry::kLinkToFolder:
        inputs.push_back(Input::Found(fs::path(folder), recursive
                                                            ? "a link to a folder, not followed"
                                                            : "a folder (-r looks into it)"));
        break;
      case FolderEntry::kFolder:
        if (recursive) {
          CollectFolder(folder, true, outputFolder, inputs);
        } else {
          inputs.push_back(Input::Found(fs::path(folder), "a folder (-r looks into it)"));
        }
        break;
    }
  }
  folder.resize(length);
}

}  // namespace

std::vector<Input> CollectInputs(const std::vector<fs::path>& paths, bool recursive,
                                 const std::optional<FileIdentity>& outputFolder) {
  std::vector<Input> inputs;
  for (const fs::path& path : paths) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
      const std::size_t before = inputs.size();
      fs::path::string_type folder = path.native();
      CollectFolder(folder, recursive, outputFolder, inputs);
      // Said, so that a folder named by mistake is not taken for a run with nothing to do.
      if (inputs.size() == before) inputs.push_back(Input::Found(path, "an empty folder"));
    } else {
      inputs.push_back(Input::Named(path));
    }
  }
  std::vector<Input> once;
  std::set<fs::path> seen;  // a folder may hold many thousands of files
  std::set<FileIdentity> files;
  for (Input& input : inputs) {
    if (!seen.insert(input.path.lexically_normal()).second) continue;
    // Another name of a file read already (a link, a hard link) would convert it again.
    if (input.skipped.empty() && input.failure.empty()) {
      const std::optional<FileIdentity> file = IdentityOf(input.path);
      if (file && !files.insert(*file).second) continue;
    }
    once.push_back(std::move(input));
  }
  return once;
}

}  // namespace quarn::exporter
