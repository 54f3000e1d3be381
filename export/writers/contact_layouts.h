// CSV layouts of contacts for the programs that import them: Google Contacts' columns, the
// Japanese columns of the programs that print New Year's card addresses (atena), Outlook's. A
// layout is a type holding its columns and the function that makes a contact a row of them, so that
// its row of the table of outputs (writers/outputs.h) takes both from one place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"

namespace quarn::exporter {

// A contact as one row of a layout: a text for each of its columns, with `category` (none when
// empty) where the layout has a column for it. Nothing of the contact is left out: what has no
// column of its own goes to the notes, and values beyond the columns for them are joined to the
// last (google), or go to the notes a line each (atena, outlook).
using LayoutRowFunction = std::vector<std::u32string> (*)(const Contact& contact,
                                                          std::u32string_view category);

struct GoogleLayout {
  // The header that Google Contacts writes and reads (its export of today), with as many e-mail,
  // telephone and web columns as a card of these files commonly fills; more values are joined to
  // the last.
  static constexpr std::string_view kColumns[] = {
      "First Name",
      "Middle Name",
      "Last Name",
      "Phonetic First Name",
      "Phonetic Middle Name",
      "Phonetic Last Name",
      "Name Prefix",
      "Name Suffix",
      "Nickname",
      "File As",
      "Organization Name",
      "Organization Title",
      "Organization Department",
      "Birthday",
      "Notes",
      "Photo",
      "Labels",
      "E-mail 1 - Label",
      "E-mail 1 - Value",
      "E-mail 2 - Label",
      "E-mail 2 - Value",
      "E-mail 3 - Label",
      "E-mail 3 - Value",
      "Phone 1 - Label",
      "Phone 1 - Value",
      "Phone 2 - Label",
      "Phone 2 - Value",
      "Phone 3 - Label",
      "Phone 3 - Value",
      "Phone 4 - Label",
      "Phone 4 - Value",
      "Phone 5 - Label",
      "Phone 5 - Value",
      "Phone 6 - Label",
      "Phone 6 - Value",
      "Phone 7 - Label",
      "Phone 7 - Value",
      "Address 1 - Label",
      "Address 1 - Formatted",
      "Address 1 - Street",
      "Address 1 - City",
      "Address 1 - PO Box",
      "Address 1 - Region",
      "Address 1 - Postal Code",
      "Address 1 - Country",
      "Address 1 - Extended Address",
      "Website 1 - Label",
      "Website 1 - Value",
      "Website 2 - Label",
      "Website 2 - Value",
  };
  static std::vector<std::u32string> Row(const Contact& contact, std::u32string_view category);
};

struct AtenaLayout {
  // The columns of the address-label programs: names and readings, honorific, the address in
  // its parts, organisation, one number and one e-mail address of each kind, each joint name in
  // a column, remarks. The numbers, addresses and joint names past their columns go to the
  // remarks, a line each.
  static constexpr std::string_view kColumns[] = {
      "姓",     "名",     "姓よみ", "名よみ", "敬称",  "郵便番号", "都道府県", "市区町村",
      "番地",   "建物名", "会社名", "部署",   "役職",  "電話",     "携帯電話", "FAX",
      "メール", "連名1",  "連名2",  "連名3",  "連名4", "連名5",    "備考"};
  static std::vector<std::u32string> Row(const Contact& contact, std::u32string_view category);
};

struct OutlookLayout {
  // The columns of Microsoft's sample file for Outlook's import of contacts from CSV, with its
  // Categories: Outlook finds each by its name. One number of each kind, or two where Outlook
  // has a second column, one address of work or of home, one web address; the rest goes to the
  // notes, a line each.
  static constexpr std::string_view kColumns[] = {
      "First Name",
      "Middle Name",
      "Last Name",
      "Title",
      "Suffix",
      "Nickname",
      "Given Yomi",
      "Surname Yomi",
      "E-mail Address",
      "E-mail 2 Address",
      "E-mail 3 Address",
      "Home Phone",
      "Home Phone 2",
      "Business Phone",
      "Business Phone 2",
      "Mobile Phone",
      "Car Phone",
      "Other Phone",
      "Primary Phone",
      "Pager",
      "Business Fax",
      "Home Fax",
      "Other Fax",
      "Company Main Phone",
      "Callback",
      "Radio Phone",
      "Telex",
      "TTY/TDD Phone",
      "IMAddress",
      "Job Title",
      "Department",
      "Company",
      "Office Location",
      "Manager's Name",
      "Assistant's Name",
      "Assistant's Phone",
      "Company Yomi",
      "Business Street",
      "Business City",
      "Business State",
      "Business Postal Code",
      "Business Country/Region",
      "Home Street",
      "Home City",
      "Home State",
      "Home Postal Code",
      "Home Country/Region",
      "Other Street",
      "Other City",
      "Other State",
      "Other Postal Code",
      "Other Country/Region",
      "Personal Web Page",
      "Spouse",
      "Schools",
      "Hobby",
      "Location",
      "Web Page",
      "Birthday",
      "Anniversary",
      "Notes",
      "Categories",
  };
  static std::vector<std::u32string> Row(const Contact& contact, std::u32string_view category);
};

}  // namespace quarn::exporter
