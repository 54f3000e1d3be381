// The output formats: each writes a whole table of records.
#pragma once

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

void WriteTable(const Table& table, const WriteOptions& options, OutputWriter& out);

// csv, tsv, json and jsonl.
void WriteDelimited(const Table& table, const WriteOptions& options, TextOutput& out);
void WriteJson(const Table& table, const WriteOptions& options, TextOutput& out);
// vcard and vcard4, cards and addresses.
void WriteVcards(const Table& table, const WriteOptions& options, TextOutput& out);

}  // namespace quarn::exporter
