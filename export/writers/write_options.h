// The output formats and layouts, and the options of the writers.
#pragma once

#include <string>
#include <string_view>

#include "writers/text_output.h"

namespace quarn::exporter {

// The outputs, each a row of the table in writers/outputs.h.
enum class Format { kCsv, kTsv, kJson, kJsonl, kVcard3, kVcard4 };

// The families of formats, which share their writer and most of their options.
enum class FormatFamily { kDelimited, kJson, kVcard };

enum class Layout {
  kRecords,  // the stored fields, one column each: the default
  kGoogle,
  kAtena,
  kOutlook,
};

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
  // vCard and the layouts with a column for it: the category of every contact (CATEGORIES, Labels);
  // none when empty
  std::u32string category;
};

struct VcardOptions {
  bool version4 = false;  // 4.0, else 3.0
  bool fold = true;       // lines folded at 75 octets
  std::u32string category;
};

inline VcardOptions VcardOptionsOf(const WriteOptions& options) {
  return {options.format == Format::kVcard4, options.fold, options.category};
}

}  // namespace quarn::exporter
