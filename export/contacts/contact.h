// A card or an address entry as a contact: its name, readings, organisation, the telephone
// numbers, e-mail and web addresses found in its fields, its address and the notes that keep
// what has no place of its own. The vCard writer and the contact layouts of CSV write it, and
// every decision of what a text is (a company, a mobile, a work number, where a name or an
// address is cut) is made here, once: the writers only map the fields of a Contact.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "contacts/address_parts.h"
#include "contacts/contact_fields.h"
#include "read/records.h"

namespace quarn::exporter {

struct Telephone {
  std::string number;  // DialableForm
  unsigned types;      // TelephoneType bits
};

// A name, or its reading, in its two parts.
struct NameParts {
  std::u32string family;
  std::u32string given;
};

// The address in the forms that the outputs write.
struct ContactAddress {
  AddressParts parts;       // SplitAddress
  std::u32string number;    // the street up to the building (SplitBuilding)
  std::u32string building;  // the rest of the street
  std::u32string label;     // PostalLabel
  unsigned type = 0;        // AddressType
};

// An address of a person besides the contact's own: another record's, joined to it by a merge.
struct OtherAddress {
  std::u32string postalCode;  // PostalCodeForm
  std::u32string address;
  ContactAddress forms;  // its type as its record's; the rest by CompleteContact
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
  std::u32string postalCode;  // PostalCodeForm
  std::u32string address;
  std::vector<OtherAddress> otherAddresses;
  // "Label: text" of each field that says more than its recognised fields, in field order.
  std::vector<std::u32string> notes;
  // A business card or an organisation: telephone, e-mail and address are of work, and each
  // telephone that is neither a home number nor a mobile is typed kWork.
  bool business = false;
  // An entry for a company, not a person: addressed 御中, named in the form of an
  // organisation (株式会社…), or with a company and no name. Its name is in company and
  // department, its reading in companyReading, and name and nameReading are empty.
  bool organisation = false;

  // Decided from the fields above by CompleteContact, for the writers.
  NameParts nameParts;                        // SplitName of the name
  NameParts readings;                         // NameReadings
  std::u32string displayName;                 // DisplayName
  std::u32string displayReading;              // the reading of what the display name shows
  std::u32string companySortKey;              // companyReading without the legal form's
  std::u32string note;                        // NoteText
  std::vector<std::u32string> jointNameList;  // SplitJointNames, without the honorific
  bool hasAddress = false;                    // a postal code or an address
  ContactAddress postal;
};

// The category that names where the contacts came from: the device's application.
std::u32string_view DefaultCategory(FileType type);

// The contact of a card or an address entry, completed.
Contact ContactOf(FileType type, const Record& record);
// The same into `contact`, whatever it held, in the room of its texts: an export of many cards
// reuses one.
void ContactOf(FileType type, const Record& record, Contact& contact);

// Decides the forms of the contact that the writers write from its other fields: ContactOf ends
// with it, and a contact made otherwise (a test's) needs it before it is written.
void CompleteContact(Contact& contact);

// The address as a label shows it: the postal code after one "〒" on a line of its own.
std::u32string PostalLabel(const std::u32string& postalCode, const std::u32string& address);

// The form of address that `name` ends with (様, 御中…), or empty.
std::u32string_view HonorificAtEnd(std::u32string_view name);

// False for a record without any text, which gives no contact.
bool HoldsText(const Record& record);

// The name a contact is shown by, without the spaces at its ends, never empty while it holds
// anything: the name, else the company, a reading, an e-mail address, a telephone number, a web
// address, the department, title, address or postal code, or the first note.
std::u32string DisplayName(const Contact& contact);

// A name split at its first space, full- or half-width, into family and given name; the
// spaces at its ends are no cut.
std::pair<std::u32string, std::u32string> SplitName(const std::u32string& name);

// The family and given name readings that go with the name: a name without a space is the
// family name alone, so that its whole reading is the family's.
std::pair<std::u32string, std::u32string> NameReadings(const Contact& contact);

// The notes, then "連名: " and the joint names, then "敬称: " and the honorific, one a line.
std::u32string NoteText(const Contact& contact);

// The type of the contact's address, kWork or kHome (contact_fields.h): a business card's and
// an organisation's is of work, an address entry's of home.
unsigned AddressType(const Contact& contact);

// The street cut into the house number and the building: at its first line break, or else at
// its first space.
std::pair<std::u32string, std::u32string> SplitBuilding(const std::u32string& street);

// The joint names one by one, without the spaces at their ends: split at the separators people
// write between them (、 ， , ・ / ; and line breaks, in either width). A space is no
// separator, as a joint name is often a full name ("山田　花子").
std::vector<std::u32string> SplitJointNames(const std::u32string& names);

}  // namespace quarn::exporter
