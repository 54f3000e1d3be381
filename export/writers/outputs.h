// The table of quarn's outputs: a row for each format and for each layout of the contacts in
// CSV, which the option parser, the checks, the writers and convert's file names read, and
// beside it what the outputs make of the command line's choices and which they refuse.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "read/file_types.h"
#include "writers/contact_layouts.h"
#include "writers/text_output.h"
#include "writers/write_options.h"

namespace quarn::exporter {

// A set of file types, a bit for each.
using FileTypes = unsigned;
constexpr FileTypes FileTypeBit(FileType type) {
  return 1u << static_cast<unsigned>(type);
}
inline constexpr FileTypes kContactFiles =
    FileTypeBit(FileType::kCards) | FileTypeBit(FileType::kAddresses);
inline constexpr FileTypes kEveryFile = kContactFiles | FileTypeBit(FileType::kDirectory);

struct FormatTraits {
  Format format;
  std::string_view name;       // the value of --format
  std::string_view shown;      // in messages: "JSON output is UTF-8 only"
  std::string_view extension;  // of the files that convert writes
  FormatFamily family;
  std::string_view newline;  // the end of a record line unless --newline says otherwise
  // Opened by spreadsheets, which read UTF-8 only after a byte order mark: convert's files of
  // it have one unless --encoding says otherwise, while the export commands also write into
  // pipes.
  bool spreadsheet;
  FileTypes files;  // the types of file it is written of
};

// Adding a format: a value of Format, a row here, its writer in the file of its family, its
// cases in RecordWriter.
inline constexpr FormatTraits kFormatTraits[] = {
    {Format::kCsv, "csv", "CSV", ".csv", FormatFamily::kDelimited, "\r\n", true, kEveryFile},
    {Format::kTsv, "tsv", "TSV", ".tsv", FormatFamily::kDelimited, "\n", false, kEveryFile},
    {Format::kJson, "json", "JSON", ".json", FormatFamily::kJson, "\n", false, kEveryFile},
    {Format::kJsonl, "jsonl", "JSON", ".jsonl", FormatFamily::kJson, "\n", false, kEveryFile},
    {Format::kVcard3, "vcard", "vCard", ".vcf", FormatFamily::kVcard, "\r\n", false, kContactFiles},
    {Format::kVcard4, "vcard4", "vCard", ".vcf", FormatFamily::kVcard, "\r\n", false,
     kContactFiles},
};
inline constexpr std::size_t kFormatCount = std::size(kFormatTraits);

struct LayoutTraits {
  Layout layout;
  std::string_view name;                      // the value of --layout
  std::span<const std::string_view> columns;  // none: the file type's own
  LayoutRowFunction row;                      // none: the records as they are stored
  bool category;                              // a column for --category
  // UTF-8 with a byte order mark unless --encoding says otherwise: the programs it is for
  // read no other.
  bool byteOrderMark;
  FileTypes files;  // the types of file it is written of
};

// The row of a contact layout, its columns and its row function taken from the one type.
template <class ContactLayout>
constexpr LayoutTraits ContactLayoutRow(Layout layout, std::string_view name, bool category,
                                        bool byteOrderMark) {
  return {layout,        name,         ContactLayout::kColumns, &ContactLayout::Row, category,
          byteOrderMark, kContactFiles};
}

// Adding a layout: a value of Layout, its type in contact_layouts (columns and row function),
// a row here, its help in both languages.
inline constexpr LayoutTraits kLayoutTraits[] = {
    {Layout::kRecords, "records", {}, nullptr, false, false, kEveryFile},
    ContactLayoutRow<GoogleLayout>(Layout::kGoogle, "google", true, false),
    ContactLayoutRow<AtenaLayout>(Layout::kAtena, "atena", false, true),
    ContactLayoutRow<OutlookLayout>(Layout::kOutlook, "outlook", true, true),
};

// The format that the contact layouts are written in.
inline constexpr Format kLayoutFormat = Format::kCsv;
// The format of the export commands where --format does not say.
inline constexpr Format kDefaultFormat = Format::kCsv;
// The formats that convert writes where --format does not say: of the directory, which has
// no vCard, the CSV alone.
inline constexpr Format kConvertedByDefault[] = {Format::kVcard3, Format::kCsv};

// Each row stands at the place of its value, so that a value finds its row directly.
template <class Row, std::size_t kRows, class Key>
constexpr bool RowsInOrder(const Row (&rows)[kRows], Key Row::*key) {
  for (std::size_t i = 0; i < kRows; ++i) {
    if (static_cast<std::size_t>(rows[i].*key) != i) return false;
  }
  return true;
}
static_assert(RowsInOrder(kFormatTraits, &FormatTraits::format));
static_assert(RowsInOrder(kLayoutTraits, &LayoutTraits::layout));

// No two rows of a table share a name, which the option parser looks them up by.
template <class Row, std::size_t kRows>
constexpr bool NamesUnique(const Row (&rows)[kRows]) {
  for (std::size_t i = 0; i < kRows; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (rows[i].name == rows[j].name) return false;
    }
  }
  return true;
}
static_assert(NamesUnique(kFormatTraits));
static_assert(NamesUnique(kLayoutTraits));

constexpr bool FormatRowsComplete() {
  for (const FormatTraits& row : kFormatTraits) {
    if (row.name.empty() || row.shown.empty() || !row.extension.starts_with('.') ||
        row.newline.empty() || row.files == 0) {
      return false;
    }
  }
  return true;
}
static_assert(FormatRowsComplete());

// Whether the row has a row function exactly where it is no records row. GCC's -fsanitize=null
// takes the address of a function defined in another file for no constant, so the sanitizer
// build leaves this to the ordinary builds, which check the same table.
constexpr bool RowFunctionWhereDue([[maybe_unused]] const LayoutTraits& row,
                                   [[maybe_unused]] bool records) {
#ifdef QUARN_SANITIZED
  return true;
#else
  return records == (row.row == nullptr);
#endif
}

// The records alone are written without a row function; every other layout has its columns,
// is written of contacts, and has a column for the category only where it has a row function.
constexpr bool LayoutRowsComplete() {
  for (const LayoutTraits& row : kLayoutTraits) {
    const bool records = row.layout == Layout::kRecords;
    if (row.name.empty() || !RowFunctionWhereDue(row, records) || records != row.columns.empty() ||
        (!records && row.files != kContactFiles) ||
        (records && (row.category || row.byteOrderMark || row.files != kEveryFile))) {
      return false;
    }
  }
  return true;
}
static_assert(LayoutRowsComplete());

constexpr const FormatTraits& TraitsOf(Format format) {
  return kFormatTraits[static_cast<std::size_t>(format)];
}
constexpr FormatFamily FamilyOf(Format format) {
  return TraitsOf(format).family;
}
constexpr const LayoutTraits& TraitsOf(Layout layout) {
  return kLayoutTraits[static_cast<std::size_t>(layout)];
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

// What the command line chose of its outputs; what it leaves unset, each output's row decides.
struct OutputChoices {
  std::optional<Encoding> encoding;
  std::optional<std::string_view> newline;  // the bytes that end a record line
  bool noHeader = false;
  std::optional<bool> japaneseHeader;  // --header: ja, or ascii
  std::optional<bool> fold;            // vCard: lines folded at 75 octets
  std::optional<bool> dialablePhones;  // --phones
  std::optional<Layout> layout;
  std::optional<std::string> category;  // vCard and the layouts with its column: UTF-8; empty: none
  bool escapeFormulas = false;

  bool operator==(const OutputChoices&) const = default;
};

// Who writes: the export commands, whose output also goes into pipes, or convert, whose files
// are opened from a folder.
enum class Writer { kExport, kConvert };

// The writer's options of `format` for a file of `type`, as chosen, with the defaults of its
// rows.
WriteOptions OptionsFor(const OutputChoices& chosen, FileType type, Format format, Writer writer);

// A choice that the outputs refuse: an option given where none of them takes it, which says so
// in the words of its own row, or else a rule's message.
struct Refusal {
  std::string_view option;  // the long option's name, or none
  std::string message;      // where there is no option
};

// What the one format of an export command refuses: a file of a type it is not written of, an
// encoding other than its own.
std::optional<Refusal> RefusedFormat(const OutputChoices& chosen, FileType type, Format format);

// A category that no output of `formats` has a place for.
std::optional<Refusal> RefusedCategory(const OutputChoices& chosen, Formats formats);

// What an export command's choices refuse of each other or of its file type: a layout or
// dialable telephones for a file without contacts, and with a contact layout, the choices that
// the records layout alone takes.
std::optional<Refusal> RefusedCombination(const OutputChoices& chosen, FileType type);

}  // namespace quarn::exporter
