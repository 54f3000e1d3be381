#include "base/file_messages.h"

#include "base/messages.h"
#include "base/quote.h"
#include "quarn/output.h"

namespace quarn::exporter {

std::string NameInMessages(const std::string& file) {
  return file == kStandardInput ? Say("(standard input)") : QuoteIfNeeded(file);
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
