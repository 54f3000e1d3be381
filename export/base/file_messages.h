// The messages about a file: the name it goes by in them and the prefix they begin with.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/quote.h"

namespace quarn::exporter {

// The name that stands for standard input among the files.
inline constexpr std::string_view kStandardInput = "-";

// A path as messages show it and the command line of `shell`'s system would give it: with the
// system's separator between its names, \\ for cmd.
std::string ShownPath(const std::filesystem::path& path, Shell shell = kSystemShell);

// Every file that a message or a report line names is named by one of these two, so that it
// reads the same everywhere: FILE (a path in UTF-8, as the command line gives it) as ShownPath
// shows it; standard input as such.
// At the start of a line or in a list of files, quoted where the shell would need it.
std::string NameInMessages(const std::string& file);
std::string NameInMessages(const std::filesystem::path& file);
// Inside a sentence, always quoted, so that the name stands apart from the words around it.
std::string QuotedName(const std::string& file);
std::string QuotedName(const std::filesystem::path& file);
// "quarn: FILE: ", which begins each message about FILE.
std::string MessagePrefix(const std::string& file);

// "quarn: TEXT" on standard error.
void Complain(std::string_view text);
// A message about FILE: its name first, as NameInMessages gives it.
void Complain(const std::string& file, std::string_view text);

}  // namespace quarn::exporter
