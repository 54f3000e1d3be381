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
  bool fold = true;                   // vCard: lines folded at 75 octets
  // csv and tsv: a field that a spreadsheet would run as a formula gets a leading "'"
  bool escapeFormulas = false;
};

struct VcardOptions {
  bool version4 = false;  // 4.0, else 3.0
  bool fold = true;       // lines folded at 75 octets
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

  // The records that held no text at all, and so gave no vCard: their count and the offsets of
  // the first kKeptOffsets of them.
  static constexpr std::size_t kKeptOffsets = 10;
  std::size_t EmptyRecordCount() const { return emptyRecords_; }
  const std::vector<std::uint32_t>& EmptyRecordOffsets() const { return emptyOffsets_; }

 private:
  FileType type_;
  std::span<const std::string_view> columns_;
  WriteOptions options_;
  TextOutput out_;
  std::size_t written_ = 0;
  std::size_t emptyRecords_ = 0;
  std::vector<std::uint32_t> emptyOffsets_;
};

// The table's records, with its columns.
void WriteTable(const Table& table, const WriteOptions& options, OutputWriter& out);

// One record as a vCard; false, writing nothing, for a record without any text.
bool WriteVcard(FileType type, const Record& record, const VcardOptions& options, TextOutput& out);

}  // namespace quarn::exporter
