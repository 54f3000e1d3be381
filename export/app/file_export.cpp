/*
 * Walks one loaded file and words its messages; ReportDamage counts from the summary that Walk
 * stores, so it has to come after Walk.
 */
#include "app/file_export.h"

#include <cstdint>
#include <string>

#include "base/file_messages.h"
#include "base/messages.h"
#include "quarn/output.h"

namespace quarn::exporter {

// diagnostics_ points at report_, which must therefore be declared, and so constructed, before it.
FileExport::FileExport(const std::string& file, std::optional<std::size_t> anomaliesShown)
    : name_(NameInMessages(file)),
      report_(MessagePrefix(file), anomaliesShown),
      diagnostics_(&report_) {}

void FileExport::Walk(FileType type, RecordSink& sink) {
  summary_ = WalkRecords(type, diagnostics_, sink);
}

void FileExport::ReportDamage(std::size_t unwritten) const {
  if (!diagnostics_.Any()) return;
  // Of 10 records handed on, 2 unwritten, the line says 8 written.
  Complain(
      Say("{0}: {1} records read, {2} written; {3}",
          {name_, std::to_string(summary_.recordsRead),
           std::to_string(summary_.recordsHandedOn - unwritten), report_.Summary(diagnostics_)}));
}

void WarnOfEmptyRecords(const std::string& file, const EmptyRecords& empty) {
  const std::string prefix = MessagePrefix(file);
  std::string text;
  for (const std::uint32_t offset : empty.offsets) {
    text += prefix + AtOffset(offset, Say("the record holds no text; no contact written")) + "\n";
  }
  // A count of 12 with 5 offsets kept gives five lines, then "7 more".
  if (empty.count > empty.offsets.size()) {
    text +=
        prefix +
        Say("{0} more records without text", {std::to_string(empty.count - empty.offsets.size())}) +
        "\n";
  }
  WriteErrorMessage(text);
}

}  // namespace quarn::exporter
