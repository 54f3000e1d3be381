// A card or an address entry as a contact: its name, readings, organisation, the telephone
// numbers, e-mail and web addresses found in its fields, its address and the notes that keep
// what has no place of its own. The vCard writer and the contact layouts of CSV write it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "read/records.h"

namespace quarn::exporter {

struct Telephone {
  std::string number;  // DialableForm
  unsigned types;      // TelephoneType bits
};

struct Contact {
  std::u32string name;
  std::u32string nameReading;  // full-width
  std::u32string company;
  std::u32string companyReading;  // full-width
  std::u32string department;
  std::u32string title;
  std::u32string honorific;   // a form of address, not part of the name
  std::u32string jointNames;  // the names written beside this one, as stored
  std::vector<Telephone> telephones;
  std::vector<std::string> emails;
  std::vector<std::string> urls;
  std::u32string postalCode;
  std::u32string address;
  // "Label: text" of each field that says more than its recognised fields, in field order.
  std::vector<std::u32string> notes;
  bool business = false;  // a business card: telephone, e-mail and address are of work
};

// The contact of a card or an address entry.
Contact ContactOf(FileType type, const Record& record);

// False for a record without any text, which gives no contact.
bool HoldsText(const Record& record);

// The name a contact is shown by, never empty while it holds anything: the name, else the
// company, a reading, an e-mail address, a telephone number, a web address, the department,
// title, address or postal code, or the first note.
std::u32string DisplayName(const Contact& contact);

// A name split at its first space, full- or half-width, into family and given name; the
// spaces at its ends are no cut.
std::pair<std::u32string, std::u32string> SplitName(const std::u32string& name);

// The family and given name readings that go with the name: a name without a space is the
// family name alone, so that its whole reading is the family's.
std::pair<std::u32string, std::u32string> NameReadings(const Contact& contact);

// The notes, then "連名: " and the joint names, then "敬称: " and the honorific, one a line.
std::u32string NoteText(const Contact& contact);

// The joint names one by one, split at "、", "，", "," and line breaks.
std::vector<std::u32string> SplitJointNames(const std::u32string& names);

}  // namespace quarn::exporter
