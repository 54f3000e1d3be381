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

}  // namespace

void ConvertReport::Add(const Outcome& outcome) {
  lines_ += outcome.line + "\n";
  status_ = Worse(status_, outcome.status);
}

void ConvertReport::AddFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_empty(folder, error) && !error) {
    std::filesystem::remove(folder, error);
    return;
  }
  lines_ += Say("the exports are in {0}", {QuoteIfNeeded(ShownPath(folder))}) + "\n";
}

int ConvertReport::End() {
  Out.Write(lines_);
  return status_;
}

}  // namespace quarn::exporter
