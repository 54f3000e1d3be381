// The output formats, written a record at a time.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "records.h"
#include "text_output.h"

namespace quarn::exporter {

enum class Format { kCsv, kTsv, kJson, kJsonl, kVcard3, kVcard4 };

struct WriteOptions {
  Format format = Format::kCsv;
  Encoding encoding = Encoding::kUtf8;
  bool header = true;                 // csv and tsv: a first line naming the columns
  std::string_view newline = "\r\n";  // the end of a record line; vCard always uses CRLF
};

// Writes records one at a time: Begin, each record, End.
class RecordWriter final : public RecordSink {
 public:
  RecordWriter(FileType type, std::span<const std::string_view> columns,
               const WriteOptions& options, OutputWriter& out);

  // The byte order mark, the header line or the opening of the JSON document.
  void Begin();
  void Write(const Record& record);
  void OnRecord(Record&& record) override { Write(record); }
  // The close of the JSON document.
  void End();

 private:
  FileType type_;
  std::span<const std::string_view> columns_;
  WriteOptions options_;
  TextOutput out_;
  std::size_t written_ = 0;
};

// The table's records, with its columns.
void WriteTable(const Table& table, const WriteOptions& options, OutputWriter& out);

// One record as a vCard, of version 4.0 or 3.0.
void WriteVcard(FileType type, const Record& record, bool version4, TextOutput& out);

}  // namespace quarn::exporter
