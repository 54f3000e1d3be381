// One contact for each person of a run's card and address files: the records of different files
// that name the same person joined into one contact, with a list of what was joined and why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "contacts/contact.h"
#include "contacts/record_uid.h"
#include "read/records.h"

namespace quarn::exporter {

// A record's contact and where it came from.
struct SourcedContact {
  Contact contact;  // ContactOf
  FileType type;
  std::size_t file = 0;      // the index of its file among the run's
  std::uint64_t offset = 0;  // of its record in the file
  std::string uid;           // the record's UID in its file's own output
};

// The contacts of the records of a run's files, one file after another, with their UIDs.
class ContactCollector {
 public:
  // The records of the next file of the run, of `type`.
  void BeginFile(FileType type);
  // False for a record without any text, which gives no contact.
  bool Add(const Record& record);
  std::vector<SourcedContact> Take() { return std::move(contacts_); }

 private:
  std::vector<SourcedContact> contacts_;
  FileType type_ = FileType::kCards;
  std::size_t file_ = 0;  // the file's index and one
  RecordUids uids_{FileType::kCards};
};

// A record that a merged contact is made of.
struct ContactSource {
  std::size_t file;
  std::uint64_t offset;
};

// A contact of the merged output.
struct MergedContact {
  Contact contact;  // completed
  std::string uid;
  FileType type;  // of its first record, whose category it takes
  // The records joined, a card's first; one for a contact that was not merged.
  std::vector<ContactSource> sources;
  // What agreed besides the name and reading: "telephone 03-3123-4567", "e-mail …",
  // "postal code and address 100-0005".
  std::vector<std::string> agreed;
};

// The contacts in the order of their first records, each person once. Two contacts are one
// person when their names are equal but for width, spaces and a form of address at the end,
// their readings do not disagree (hiragana and katakana alike), a telephone number, an e-mail
// address or a postal code with its address agrees, and they come from different files; a
// person's contact joins every such contact of the other files. A merged contact holds each
// item once, as its card shows it: the card's organisation and title, the numbers, e-mail and
// web addresses of all, the others' addresses beside its own, one reading and every note. Its
// UID is made from the UIDs of its records, so that it stays while they do.
// The contacts are moved into the result, so that a run holds each once.
std::vector<MergedContact> MergeContacts(std::vector<SourcedContact> contacts);

}  // namespace quarn::exporter
