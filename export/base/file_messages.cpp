#include "base/file_messages.h"

#include <algorithm>

#include "base/messages.h"
#include "quarn/file_path.h"
#include "quarn/output.h"

namespace quarn::exporter {

// Windows takes / between the names too, but Explorer's address bar does not.
std::string ShownPath(const std::filesystem::path& path, Shell shell) {
  // UTF-8 on Windows as the arguments come; elsewhere the bytes as they stand.
  const std::u8string text = path.generic_u8string();
  std::string shown(text.begin(), text.end());
  if (shell == Shell::kCmd) std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

std::string NameInMessages(const std::string& file) {
  return file == kStandardInput ? Say("(standard input)") : NameInMessages(FileSystemPath(file));
}

std::string NameInMessages(const std::filesystem::path& file) {
  return QuoteIfNeeded(ShownPath(file));
}

std::string QuotedName(const std::string& file) {
  return file == kStandardInput ? Say("(standard input)") : QuotedName(FileSystemPath(file));
}

std::string QuotedName(const std::filesystem::path& file) {
  return Quote(ShownPath(file));
}

std::string MessagePrefix(const std::string& file) {
  return "quarn: " + NameInMessages(file) + ": ";
}

void Complain(std::string_view text) {
  WriteErrorMessage(std::string("quarn: ").append(text).append("\n"));
}

void Complain(const std::string& file, std::string_view text) {
  Complain(NameInMessages(file).append(": ").append(text));
}

}  // namespace quarn::exporter
