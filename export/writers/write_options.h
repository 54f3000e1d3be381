// The output formats and the options of the writers, as the command line chooses them.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "writers/text_output.h"

namespace quarn::exporter {

enum class Format { kCsv, kTsv, kJson, kJsonl, kVcard3, kVcard4 };
inline constexpr std::size_t kFormatCount = 6;

// The families of formats, which share their writer and most of their options.
enum class FormatFamily { kDelimited, kJson, kVcard };

struct FormatTraits {
  Format format;
  std::string_view name;       // the value of --format
  std::string_view shown;      // in messages: "JSON output is UTF-8 only"
  std::string_view extension;  // of the files that convert writes
  FormatFamily family;
  std::string_view newline;  // the end of a record line unless --newline says otherwise
};

// Adding a format: a row here, its writer in the file of its family, a case in RecordWriter.
inline constexpr FormatTraits kFormatTraits[] = {
    {Format::kCsv, "csv", "CSV", ".csv", FormatFamily::kDelimited, "\r\n"},
    {Format::kTsv, "tsv", "TSV", ".tsv", FormatFamily::kDelimited, "\n"},
    {Format::kJson, "json", "JSON", ".json", FormatFamily::kJson, "\n"},
    {Format::kJsonl, "jsonl", "JSON", ".jsonl", FormatFamily::kJson, "\n"},
    {Format::kVcard3, "vcard", "vCard", ".vcf", FormatFamily::kVcard, "\r\n"},
    {Format::kVcard4, "vcard4", "vCard", ".vcf", FormatFamily::kVcard, "\r\n"},
};
static_assert(std::size(kFormatTraits) == kFormatCount);

// Each row stands at the place of its format, so that a format finds its row directly.
constexpr bool FormatRowsInOrder() {
  for (std::size_t i = 0; i < kFormatCount; ++i) {
    if (static_cast<std::size_t>(kFormatTraits[i].format) != i) return false;
  }
  return true;
}
static_assert(FormatRowsInOrder());

constexpr const FormatTraits& TraitsOf(Format format) {
  return kFormatTraits[static_cast<std::size_t>(format)];
}
constexpr FormatFamily FamilyOf(Format format) {
  return TraitsOf(format).family;
}

// A set of formats, a bit for each.
using Formats = unsigned;
constexpr Formats FormatBit(Format format) {
  return 1u << static_cast<unsigned>(format);
}
// The formats of a family.
constexpr Formats FormatsIn(FormatFamily family) {
  Formats formats = 0;
  for (const FormatTraits& traits : kFormatTraits) {
    if (traits.family == family) formats |= FormatBit(traits.format);
  }
  return formats;
}
inline constexpr Formats kAllFormats = (1u << kFormatCount) - 1;

enum class Layout {
  kRecords,  // the stored fields, one column each: the default
  kGoogle,
  kAtena,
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
  // vCard and the google layout: the category of every contact (CATEGORIES, Labels); none
  // when empty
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
