// One file's export, which the export commands and convert share: the walk that hands the
// records on and reports the damage.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/anomalies.h"
#include "contacts/contact_merge.h"
#include "read/file_types.h"
#include "read/records.h"
#include "writers/record_writer.h"

namespace quarn::exporter {

// One file's walk: its anomalies on standard error as the walk finds them, as many of each
// kind as `anomaliesShown` says (none: all), each naming the file.
class FileExport {
 public:
  FileExport(const std::string& file, std::optional<std::size_t> anomaliesShown);
  FileExport(const FileExport&) = delete;
  FileExport& operator=(const FileExport&) = delete;

  // Walks the loaded input as `type`, handing each record to `sink`.
  void Walk(FileType type, RecordSink& sink);
  // The records that the walk handed on.
  std::size_t records() const { return summary_.recordsHandedOn; }
  std::size_t anomalies() const { return diagnostics_.Count(); }
  // The summary line of a file with anomalies: the records read, those written (all that were
  // handed on but `unwritten`, which gave no output), the anomalies of each kind.
  void ReportDamage(std::size_t unwritten) const;

 private:
  std::string name_;
  AnomalyReport report_;
  Diagnostics diagnostics_;
  WalkSummary summary_;
};

// One warning for each record that held no text and so gave no contact, the first few by
// offset and the rest counted.
void WarnOfEmptyRecords(const std::string& file, const EmptyRecords& empty);

// Hands each record to each of several writers, and to a collector of contacts: one walk for
// every output.
class RecordFanOut final : public RecordSink {
 public:
  void Add(RecordWriter& writer) { writers_.push_back(&writer); }
  void Add(ContactCollector& collector) { collector_ = &collector; }
  void OnRecord(Record&& record) override {
    for (RecordWriter* writer : writers_) writer->Write(record);
    if (collector_ != nullptr && !collector_->Add(record)) empty_.Add(record.offset);
  }
  // The records that the collector found without text.
  EmptyRecords TakeEmpty() { return std::exchange(empty_, {}); }
  // The one form that every writer takes, or Unicode, which they all do and the contacts are
  // made of.
  TextForm Form() const override {
    if (collector_ != nullptr) return TextForm::kUnicode;
    for (const RecordWriter* writer : writers_) {
      if (writer->Form() != TextForm::kUtf8) return TextForm::kUnicode;
    }
    return TextForm::kUtf8;
  }

 private:
  std::vector<RecordWriter*> writers_;
  ContactCollector* collector_ = nullptr;
  EmptyRecords empty_;
};

}  // namespace quarn::exporter
