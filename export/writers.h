// The output formats, written a record at a time.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "contact_layouts.h"
#include "records.h"
#include "text_output.h"

namespace quarn::exporter {

enum class Format { kCsv, kTsv, kJson, kJsonl, kVcard3, kVcard4 };

struct WriteOptions {
  Format format = Format::kCsv;
  Encoding encoding = Encoding::kUtf8;
  bool header = true;                 // csv and tsv: a first line naming the columns
  bool japaneseHeader = false;        // the names of the device's own programs in that line
  std::string_view newline = "\r\n";  // the end of a record line; vCard always uses CRLF
  bool fold = true;                   // vCard: lines folded at 75 octets
  // csv and tsv: a field that a spreadsheet would run as a formula gets a leading "'"
  bool escapeFormulas = false;
  bool dialablePhones = false;       // csv, tsv, json: telephone fields in DialableForm
  Layout layout = Layout::kRecords;  // csv: the stored fields, or contacts in a layout
};

struct VcardOptions {
  bool version4 = false;  // 4.0, else 3.0
  bool fold = true;       // lines folded at 75 octets
};

// The records without any text, which give no vCard: their count, and the offsets of the
// first kKept for the warnings.
struct EmptyRecords {
  static constexpr std::size_t kKept = 10;
  std::size_t count = 0;
  std::vector<std::uint32_t> offsets;

  void Add(std::uint32_t offset) {
    if (offsets.size() < kKept) offsets.push_back(offset);
    ++count;
  }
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

  // The records that held no text at all, and so gave no contact.
  const EmptyRecords& Empty() const { return empty_; }
  // The same, given up: the next are counted from none.
  EmptyRecords TakeEmpty() { return std::exchange(empty_, {}); }

 private:
  // A contact layout's row; nothing for a record without text.
  void WriteContactRow(const Record& record);

  FileType type_;
  std::span<const std::string_view> columns_;
  WriteOptions options_;
  TextOutput out_;
  std::size_t written_ = 0;
  EmptyRecords empty_;
};

// The table's records, with its columns.
void WriteTable(const Table& table, const WriteOptions& options, OutputWriter& out);

// One record as a vCard; false, writing nothing, for a record without any text.
bool WriteVcard(FileType type, const Record& record, const VcardOptions& options, TextOutput& out);

// Writes each record's vCard to a file of its own, "UID.vcf", in a folder that exists.
// Throws OutputError when a file cannot be written.
class VcardFolderWriter final : public RecordSink {
 public:
  VcardFolderWriter(FileType type, std::string folder, const VcardOptions& options)
      : type_(type), folder_(std::move(folder)), options_(options) {}
  void OnRecord(Record&& record) override;
  const EmptyRecords& Empty() const { return empty_; }
  // The same, given up: the next are counted from none.
  EmptyRecords TakeEmpty() { return std::exchange(empty_, {}); }

 private:
  FileType type_;
  std::string folder_;
  VcardOptions options_;
  EmptyRecords empty_;
};

}  // namespace quarn::exporter
