// The pieces of an export that the export commands and convert share: loading a file with
// the messages of its failure, and the walk that hands the records on and reports the damage.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anomaly_report.h"
#include "file_types.h"
#include "records.h"
#include "writers.h"

namespace quarn::exporter {

// "quarn: TEXT" on standard error.
void Complain(std::string_view text);
// A message about FILE: its name first, as NameInMessages gives it.
void Complain(const std::string& file, std::string_view text);

// Loads the file at `path` as the run's input. Returns nothing when it was loaded, else the
// message that says why it was not, naming the file as `shown` (unquoted).
std::string LoadFileAt(const std::filesystem::path& path, const std::string& shown);

// FILE as messages name it: quoted where it needs it; standard input as such.
std::string NameInMessages(const std::string& file);

// One file's walk: its anomalies on standard error as the walk finds them, as many of each
// kind as `anomaliesShown` says (none: all), each naming the file.
class FileExport {
 public:
  FileExport(const std::string& file, std::optional<std::size_t> anomaliesShown);
  FileExport(const FileExport&) = delete;
  FileExport& operator=(const FileExport&) = delete;

  // Walks the loaded input as `type`, handing each record to `sink`.
  void Walk(FileType type, RecordSink& sink);
  std::size_t records() const { return table_.recordsWritten; }
  std::size_t anomalies() const { return diagnostics_.Count(); }
  // The summary line of a file with anomalies: the records read and written, the anomalies of
  // each kind.
  void ReportDamage() const;

 private:
  std::string name_;
  AnomalyReport report_;
  Diagnostics diagnostics_;
  Table table_;
};

// One warning for each record that held no text and so gave no contact, the first few by
// offset and the rest counted.
void WarnOfEmptyRecords(const std::string& file, const EmptyRecords& empty);

// Hands each record to each of several writers: one walk for every output.
class RecordFanOut final : public RecordSink {
 public:
  void Add(RecordWriter& writer) { writers_.push_back(&writer); }
  void OnRecord(Record&& record) override {
    for (RecordWriter* writer : writers_) writer->Write(record);
  }

 private:
  std::vector<RecordWriter*> writers_;
};

}  // namespace quarn::exporter
