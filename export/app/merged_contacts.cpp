/*
 * Turns the collected contacts into one contacts file per format, plus merged.csv, which lists the
 * records that were joined. WriteMergedContacts merges once, then passes each output to its local
 * put, which skips, writes or reports it; WriteOutput does the writing and turns exceptions into
 * text. A failed output does not stop those after it. The outcome is one report line and the exit
 * status.
 */
#include "app/merged_contacts.h"

#include <cstring>
#include <memory>
#include <system_error>

#include "base/file_messages.h"
#include "base/messages.h"
#include "io/output_file.h"
#include "io/paths.h"
#include "writers/formats.h"
#include "writers/outputs.h"
#include "writers/record_writer.h"

namespace quarn::exporter {
namespace {

namespace fs = std::filesystem;

// In the order of the cells that WriteMergeList fills; the two must change together.
constexpr std::string_view kMergedColumns[] = {"contact", "uid", "file", "offset", "agreed"};

std::u32string Unicode(const std::string& utf8) {
  return ToUnicode(TextFromUtf8(utf8));
}

// The category of a merged contact: the one chosen, else its first record's file's.
std::u32string CategoryOf(const CommandLine& line, const MergedContact& contact) {
  return line.category ? Unicode(*line.category) : std::u32string(DefaultCategory(contact.type));
}

// merged.csv: a row for each record joined into a contact of several, with what agreed.
void WriteMergeList(const std::vector<MergedContact>& merged, const std::vector<std::string>& files,
                    TextOutput& out) {
  WriteDelimitedHeader(kMergedColumns, true, out);
  out.Raw("\r\n");
  for (const MergedContact& contact : merged) {
    // A contact of one record was joined with nothing, so it gets no row.
    if (contact.sources.size() < 2) continue;
    std::string agreed;
    // Items "phone" and "name" become "phone; name", repeated on each row of the contact.
    for (const std::string& item : contact.agreed) agreed += (agreed.empty() ? "" : "; ") + item;
    for (const ContactSource& source : contact.sources) {
      Record row;
      row.cells = {TextFromUnicode(contact.contact.displayName), TextFromAscii(contact.uid),
                   TextFromUtf8(files[source.file]), TextFromAscii(std::to_string(source.offset)),
                   TextFromUtf8(agreed)};
      WriteDelimitedRecord(row.cells.size(), row, true, false, "\r\n", out);
    }
  }
}

// One output of the merge, written whole and put in place, or why not.
template <class Write>
std::string WriteOutput(const CommandLine& line, const fs::path& path, Write write) {
  try {
    // Without --force the file is opened as no-clobber, which backs up the earlier test for an
    // existing file.
    OutputFile file(ShownPath(path), {}, !line.force);
    OutputWriter stream(file.fd());
    write(stream);
    // The buffered bytes have to reach the file before Commit puts it in place; an exception
    // before that skips the Commit.
    stream.Flush();
    file.Commit();
  } catch (const OutputError& error) {
    return Say(std::strerror(error.reason));
  } catch (const OutputOpenError& error) {
    return error.message;
  }
  return "";
}

}  // namespace

// A vCard format is merged in every layout, any other only where its layout is not plain records.
// Document lists never are.
bool MergedFormat(const CommandLine& line, FileType type, Format format) {
  if (!line.merge || type == FileType::kDirectory) return false;
  return FamilyOf(format) == FormatFamily::kVcard ||
         OptionsFor(line, type, format, Writer::kConvert).layout != Layout::kRecords;
}

Outcome WriteMergedContacts(const CommandLine& line, const fs::path& folder,
                            const std::vector<Format>& formats, ContactCollector& collector,
                            const std::vector<std::string>& files) {
  const std::vector<MergedContact> merged = MergeContacts(collector.Take());
  std::size_t records = 0;
  std::size_t merges = 0;
  // Contacts made of 3, 1 and 2 records count as 6 records and 2 merges, among 3 contacts.
  for (const MergedContact& contact : merged) {
    records += contact.sources.size();
    if (contact.sources.size() > 1) ++merges;
  }
  std::vector<std::string> written;
  std::vector<std::string> failures;  // and the outputs kept
  bool failed = false;
  // An existing file kept for want of --force goes into the report but leaves the status at
  // kExitOk; only a failed write sets kExitFailure. The error code overload of status keeps the
  // test from throwing.
  const auto put = [&](const fs::path& path, const auto& write) {
    std::error_code error;
    const std::string shown = NameInMessages(path);
    if (!line.force && fs::exists(fs::status(path, error))) {
      failures.push_back(Say("{0} exists (--force replaces it)", {QuotedName(path)}));
    } else if (const std::string failure = WriteOutput(line, path, write); !failure.empty()) {
      Complain(Say("cannot write {0}: {1}", {QuotedName(path), failure}));
      failed = true;
      failures.push_back(Say("not written: {0}", {shown + " (" + failure + ")"}));
    } else {
      written.push_back(shown);
    }
  };
  for (const Format format : formats) {
    // Contacts are written as cards whatever type of file they came from; that type still decides
    // the default category.
    const WriteOptions options = OptionsFor(line, FileType::kCards, format, Writer::kConvert);
    put(folder / ("contacts" + std::string(TraitsOf(format).extension)), [&](OutputWriter& out) {
      RecordWriter writer(FileType::kCards, {}, options, out);
      writer.Begin();
      for (const MergedContact& contact : merged) {
        writer.WriteContact(contact.contact, contact.uid, CategoryOf(line, contact));
      }
      writer.End();
    });
  }
  // Written even where nothing was joined, and then it holds the header alone.
  put(folder / "merged.csv", [&](OutputWriter& out) {
    TextOutput text(out, Encoding::kUtf8Bom);
    text.Begin();
    WriteMergeList(merged, files, text);
  });
  std::string text;
  for (const std::string& name : written) text += (text.empty() ? "" : ", ") + name;
  std::string report = Say(
      "merged contacts: {0} of {1}, {2}: {3}",
      {SayCount(merged.size(), "{0} contact", "{0} contacts"),
       SayCount(records, "{0} record", "{0} records"), SayCount(merges, "{0} merged", "{0} merged"),
       text.empty() ? Say("none written") : text});
  // Kept and failed outputs follow the names written, each after a semicolon.
  for (const std::string& failure : failures) report += "; " + failure;
  return {report, failed ? kExitFailure : kExitOk};
}

}  // namespace quarn::exporter
