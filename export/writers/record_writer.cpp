/*
 * Turns stored records, or contacts made elsewhere, into delimited text, JSON or vCards on one
 * output. A caller runs Begin once, Write or WriteContact for each entry, then End, as WriteTable
 * does for a whole table. Write takes one of two paths: a layout with a row function turns the
 * record into a contact and then a row, while otherwise the format picks the writer. Both paths
 * share the encoded output and the list of records without text.
 */
#include "writers/record_writer.h"

#include <optional>
#include <string>

#include "contacts/contact.h"
#include "contacts/contact_fields.h"
#include "writers/formats.h"
#include "writers/vcard.h"

namespace quarn::exporter {
namespace {

// The contact as a row of `layout`, in the cells of a record.
Record LayoutRecord(const LayoutTraits& layout, std::u32string_view category,
                    const Contact& contact) {
  Record row;
  for (const std::u32string& text : layout.row(contact, category)) {
    row.cells.push_back(TextFromUnicode(text));
  }
  return row;
}

// The text in DialableForm where it is one telephone number alone, without a label word.
void MakeDialable(Text& text) {
  const RecognisedText recognised = RecogniseContactFields(ToUnicode(text), true);
  // Text with anything beside the number, or with two numbers, stays as stored.
  if (recognised.whole && recognised.fields.size() == 1 &&
      recognised.fields[0].kind == ContactField::Kind::kTelephone &&
      recognised.fields[0].types == 0) {
    text = TextFromAscii(recognised.fields[0].value);
  }
}

bool IsTelephoneColumn(std::string_view name) {
  return name.starts_with("telephone");
}

// The record with its telephone fields, and the items they come from, made dialable.
Record WithDialablePhones(const Record& record, std::span<const std::string_view> columns) {
  Record out = record;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    // A cell may be absent, so it is tested before it is dereferenced; the record needs a cell for
    // every column.
    if (IsTelephoneColumn(columns[column]) && out.cells[column]) MakeDialable(*out.cells[column]);
  }
  for (Item& item : out.items) {
    if (IsTelephoneColumn(columns[item.column])) MakeDialable(item.text);
  }
  return out;
}

}  // namespace

// columns_ reads layout_, so layout_ must stay declared before it. The column names and the
// newline are only views, and their characters must outlive the writer.
RecordWriter::RecordWriter(FileType type, std::span<const std::string_view> columns,
                           const WriteOptions& options, OutputWriter& out)
    : type_(type),
      layout_(TraitsOf(options.layout)),
      columns_(layout_.columns.empty() ? columns : layout_.columns),
      options_(options),
      vcard_(VcardOptionsOf(options)),
      out_(out, options.encoding),
      uids_(type) {}

void RecordWriter::Begin() {
  out_.Begin();
  switch (options_.format) {
    case Format::kCsv:
    case Format::kTsv:
      if (options_.header) WriteHeader();
      break;
    case Format::kJson:
      out_.Raw("{\"file_type\":\"");
      out_.Raw(TraitsOf(type_).name);
      out_.Raw("\",\"records\":[");
      break;
    case Format::kJsonl:
    case Format::kVcard3:
    case Format::kVcard4:
      break;
  }
}

void RecordWriter::WriteHeader() {
  // Japanese names are matched by position: five columns take the first five names, so there may
  // not be more columns than names.
  const std::span<const std::string_view> names =
      options_.japaneseHeader ? TraitsOf(type_).japaneseColumns.first(columns_.size()) : columns_;
  WriteDelimitedHeader(names, options_.format == Format::kCsv, out_);
  out_.Raw(options_.newline);
}

TextForm RecordWriter::Form() const {
  const bool utf8 = options_.encoding != Encoding::kCp932;
  // Dialable phones and vCards work on decoded characters, so only untouched fields can stay
  // UTF-8.
  const bool stored = options_.layout == Layout::kRecords && !options_.dialablePhones &&
                      FamilyOf(options_.format) != FormatFamily::kVcard;
  return utf8 && stored ? TextForm::kUtf8 : TextForm::kUnicode;
}

void RecordWriter::Write(const Record& stored) {
  if (layout_.row != nullptr) {
    WriteContactRow(stored);
    return;
  }
  // Filled only on request, so that other records are written without a copy.
  std::optional<Record> dialable;
  if (options_.dialablePhones) dialable = WithDialablePhones(stored, columns_);
  const Record& record = dialable ? *dialable : stored;
  switch (options_.format) {
    case Format::kCsv:
    case Format::kTsv:
      WriteDelimitedRecord(columns_.size(), record, options_.format == Format::kCsv,
                           options_.escapeFormulas, options_.newline, out_);
      break;
    case Format::kJson:
      // The comma goes before each record but the first, so none trails: three records get two
      // commas.
      if (written_ > 0) out_.Raw(',');
      out_.Raw(options_.newline);
      WriteJsonRecord(type_, columns_, record, out_);
      break;
    case Format::kJsonl:
      WriteJsonRecord(type_, columns_, record, out_);
      out_.Raw(options_.newline);
      break;
    case Format::kVcard3:
    case Format::kVcard4:
      // A record without text is noted by its offset and draws no UID.
      if (HoldsText(record)) {
        WriteVcard(type_, record, uids_.Next(record), vcard_, out_);
      } else {
        empty_.Add(record.offset);
      }
      break;
  }
  ++written_;
}

void RecordWriter::WriteContactRow(const Record& record) {
  if (!HoldsText(record)) {
    empty_.Add(record.offset);
    return;
  }
  WriteContactRow(ContactOf(type_, record), options_.category);
}

void RecordWriter::WriteContactRow(const Contact& contact, std::u32string_view category) {
  const Record row = LayoutRecord(layout_, category, contact);
  // Layout rows are comma-separated whatever the format says.
  WriteDelimitedRecord(row.cells.size(), row, true, options_.escapeFormulas, options_.newline,
                       out_);
}

void RecordWriter::WriteContact(const Contact& contact, const std::string& uid,
                                std::u32string_view category) {
  if (FamilyOf(options_.format) == FormatFamily::kVcard) {
    // A copy, so that this category does not carry over to later cards.
    VcardOptions options = vcard_;
    options.category = category;
    WriteContactVcard(contact, uid, options, out_);
    return;
  }
  // This needs a layout with a row function, which LayoutRecord calls unchecked.
  WriteContactRow(contact, category);
}

void RecordWriter::End() {
  // Only JSON leaves something open in Begin; without this the array and object stay unclosed.
  if (options_.format != Format::kJson) return;
  out_.Raw(options_.newline);
  out_.Raw("]}");
  out_.Raw(options_.newline);
}

void WriteTable(const Table& table, const WriteOptions& options, OutputWriter& out) {
  RecordWriter writer(table.type, table.columns, options, out);
  writer.Begin();
  for (const Record& record : table.records) writer.Write(record);
  writer.End();
}

}  // namespace quarn::exporter
