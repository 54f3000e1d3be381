// quarn's files: the paths of the command line and of the folders it walks, loaded as the
// run's input and named in messages. Windows names files in UTF-16; the paths stay wide there
// so that a name outside the code page still opens, and the command line and the messages carry
// them in UTF-8 (see RunTool).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarn/mem_bin_file.h"

namespace quarn::exporter {

// The name that stands for standard input among the files.
inline constexpr std::string_view kStandardInput = "-";

// A path as the command line gives it: FileSystemPath, under the name of what it is for.
std::filesystem::path PathFromArgument(const std::string& argument);

// A path as messages show it and the command line would give it.
std::string ShownPath(const std::filesystem::path& path);

// The path as messages show it with its ASCII letters in lower case: names as a file system
// that ignores their case compares them.
std::string FoldedName(const std::filesystem::path& path);

// What tells a file from every other, whatever the name it is reached by: its device and its
// number there.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
// The identity of the file at `path`, through links; none where no file is.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// The user's documents folder: on Windows the known folder Documents; elsewhere
// XDG_DOCUMENTS_DIR, else ~/Documents where it is a folder, else the home folder. Empty where
// none is known.
std::filesystem::path DocumentsFolder();

// Loads the file at `path` as the run's input.
LoadResult LoadInputAt(const std::filesystem::path& path);

// FILE as messages name it: quoted where it needs it; standard input as such.
std::string NameInMessages(const std::string& file);
// "quarn: FILE: ", which begins each message about FILE.
std::string MessagePrefix(const std::string& file);

// "quarn: TEXT" on standard error.
void Complain(std::string_view text);
// A message about FILE: its name first, as NameInMessages gives it.
void Complain(const std::string& file, std::string_view text);

}  // namespace quarn::exporter
