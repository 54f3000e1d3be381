// vCard 3.0 and 4.0: a record as a contact, in one list or one file for each contact.
#pragma once

#include <string>
#include <utility>

#include "contacts/contact.h"
#include "contacts/record_uid.h"
#include "read/records.h"
#include "writers/empty_records.h"
#include "writers/text_output.h"
#include "writers/write_options.h"

namespace quarn::exporter {

// One record that holds text (HoldsText) as a vCard, with its UID from RecordUids.
void WriteVcard(FileType type, const Record& record, const std::string& uid,
                const VcardOptions& options, TextOutput& out);

// A contact as a vCard, with its UID.
void WriteContactVcard(const Contact& contact, const std::string& uid, const VcardOptions& options,
                       TextOutput& out);

// Writes each record's vCard to a file of its own, "UID.vcf", in a folder that exists.
// Throws OutputError when a file cannot be written.
class VcardFolderWriter final : public RecordSink {
 public:
  VcardFolderWriter(FileType type, std::string folder, const VcardOptions& options)
      : type_(type), folder_(std::move(folder)), options_(options), uids_(type) {}
  void OnRecord(Record&& record) override;
  const EmptyRecords& Empty() const { return empty_; }
  // The same, given up: the next are counted from none.
  EmptyRecords TakeEmpty() { return std::exchange(empty_, {}); }

 private:
  FileType type_;
  std::string folder_;
  VcardOptions options_;
  RecordUids uids_;
  EmptyRecords empty_;
};

}  // namespace quarn::exporter
