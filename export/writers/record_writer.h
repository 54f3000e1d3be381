// Writes records in one of the formats, a record at a time, as the walk hands them on.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "contacts/contact.h"
#include "contacts/record_uid.h"
#include "read/records.h"
#include "writers/empty_records.h"
#include "writers/outputs.h"
#include "writers/text_output.h"
#include "writers/write_options.h"

namespace quarn::exporter {

// Writes records one at a time: Begin, each record, End.
class RecordWriter final : public RecordSink {
 public:
  RecordWriter(FileType type, std::span<const std::string_view> columns,
               const WriteOptions& options, OutputWriter& out);

  // The byte order mark, the header line or the opening of the JSON document.
  void Begin();
  void Write(const Record& record);
  void OnRecord(Record&& record) override { Write(record); }
  bool TakesCardItems() const override { return false; }
  // A contact made elsewhere (a merge's) in the writer's vCard or contact layout, in
  // `category`.
  void WriteContact(const Contact& contact, const std::string& uid, std::u32string_view category);
  // UTF-8, where the output is UTF-8 and writes the stored fields as they are.
  TextForm Form() const override;
  // The close of the JSON document.
  void End();

  // The records that held no text at all, and so gave no contact.
  const EmptyRecords& Empty() const { return empty_; }
  // The same, given up: the next are counted from none.
  EmptyRecords TakeEmpty() { return std::exchange(empty_, {}); }

 private:
  // The line of column names.
  void WriteHeader();
  // A contact layout's row; nothing for a record without text.
  void WriteContactRow(const Contact& contact, std::u32string_view category);
  void WriteContactRow(const Record& record);

  FileType type_;
  const LayoutTraits& layout_;  // of options_
  std::span<const std::string_view> columns_;
  WriteOptions options_;
  VcardOptions vcard_;  // of options_
  TextOutput out_;
  std::size_t written_ = 0;
  RecordUids uids_;
  EmptyRecords empty_;
};

// The table's records, with its columns.
void WriteTable(const Table& table, const WriteOptions& options, OutputWriter& out);

}  // namespace quarn::exporter
