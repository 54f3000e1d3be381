#include "app/convert_report.h"

#include <system_error>

#include "base/file_messages.h"
#include "base/messages.h"
#include "io/paths.h"
#include "quarn/output.h"

namespace quarn::exporter {
namespace {

// Written out at once: a line held in the buffer would die with the run.
void WriteLine(const std::string& line) {
  Out.Write(line + "\n");
  Out.Flush();
}

}  // namespace

void ConvertReport::Add(const Outcome& outcome) {
  if (!outcome.line.empty()) WriteLine(outcome.line);
  status_ = Worse(status_, outcome.status);
  converted_ = converted_ || outcome.dataFile;
}

void ConvertReport::AddFolder(const ExportFolder& folder) {
  std::error_code error;
  if (std::filesystem::is_empty(folder.path, error) && !error) {
    std::filesystem::remove(folder.path, error);
    return;
  }
  const std::string shown = QuotedName(folder.path);
  WriteLine(folder.elsewhere.empty() ? Say("the exports are in {0}", {shown})
                                     : Say("the exports are in {0}, in the documents folder: {1}",
                                           {shown, folder.elsewhere}));
}

int ConvertReport::End() const {
  // A file that could not be read has been said to be, with a reason of its own.
  if (converted_ || status_ == kExitFailure) return status_;
  Complain(
      Say("nothing was converted: no card file, address file or document list was found "
          "(on the device: MEISHI.QDM, ADDRESS.QDM, FILENAME.QDM)"));
  return Worse(status_, kExitDamaged);
}

}  // namespace quarn::exporter
