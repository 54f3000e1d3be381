#include "app/convert_report.h"

#include <algorithm>
#include <system_error>

#include "base/messages.h"
#include "base/quote.h"
#include "io/paths.h"
#include "quarn/output.h"

namespace quarn::exporter {
namespace {

// An error outweighs damage.
int Worse(int status, int other) {
  if (status == kExitFailure || other == kExitFailure) return kExitFailure;
  return std::max(status, other);
}

// Written out at once: a line held in the buffer would die with the run.
void WriteLine(const std::string& line) {
  Out.Write(line + "\n");
  Out.Flush();
}

}  // namespace

void ConvertReport::Add(const Outcome& outcome) {
  WriteLine(outcome.line);
  status_ = Worse(status_, outcome.status);
}

void ConvertReport::AddFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_empty(folder, error) && !error) {
    std::filesystem::remove(folder, error);
    return;
  }
  WriteLine(Say("the exports are in {0}", {QuoteIfNeeded(ShownPath(folder))}));
}

}  // namespace quarn::exporter
