// The messages about a file: the name it goes by in them and the prefix they begin with.
#pragma once

#include <string>
#include <string_view>

namespace quarn::exporter {

// The name that stands for standard input among the files.
inline constexpr std::string_view kStandardInput = "-";

// FILE as messages name it: quoted where it needs it; standard input as such.
std::string NameInMessages(const std::string& file);
// "quarn: FILE: ", which begins each message about FILE.
std::string MessagePrefix(const std::string& file);

// "quarn: TEXT" on standard error.
void Complain(std::string_view text);
// A message about FILE: its name first, as NameInMessages gives it.
void Complain(const std::string& file, std::string_view text);

}  // namespace quarn::exporter
