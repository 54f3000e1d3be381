#include "writers/contact_layouts.h"

#include <array>

#include "contacts/address_parts.h"
#include "contacts/char_forms.h"
#include "contacts/contact_fields.h"

namespace quarn::exporter {
namespace {

// The header that Google Contacts writes and reads (its export of today), with as many e-mail,
// telephone and web columns as a card of these files commonly fills; more values are joined to
// the last.
constexpr std::string_view kGoogleColumns[] = {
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
constexpr int kGoogleEmails = 3;
constexpr int kGooglePhones = 7;  // a card's telephone and its six free items
constexpr int kGoogleWebsites = 2;
// Google's own separator of several values in one field.
constexpr std::u32string_view kGoogleMore = U" ::: ";

// The columns of the address-label programs: names and readings, honorific, the address in
// its parts, organisation, one number and one e-mail address of each kind, each joint name in
// a column, remarks. The numbers, addresses and joint names past their columns go to the
// remarks, a line each.
constexpr std::string_view kAtenaColumns[] = {
    "姓",     "名",     "姓よみ", "名よみ", "敬称",  "郵便番号", "都道府県", "市区町村",
    "番地",   "建物名", "会社名", "部署",   "役職",  "電話",     "携帯電話", "FAX",
    "メール", "連名1",  "連名2",  "連名3",  "連名4", "連名5",    "備考"};
constexpr int kAtenaJointNames = 5;

template <std::size_t kCount>
consteval int ColumnOf(const std::string_view (&columns)[kCount], std::string_view name) {
  for (std::size_t i = 0; i < kCount; ++i) {
    if (columns[i] == name) return static_cast<int>(i);
  }
  throw "no such column";
}

std::u32string Ascii(const std::string& text) {
  return std::u32string(text.begin(), text.end());
}

// `values` in `count` columns from `first` on, `stride` apart; the values past the last column
// joined to it with `more`.
void Spread(std::vector<std::u32string>& row, int first, int stride, int count,
            const std::vector<std::u32string>& values, std::u32string_view more) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int column = first + stride * std::min(static_cast<int>(i), count - 1);
    row[column] += (row[column].empty() ? U"" : std::u32string(more)) + values[i];
  }
}

// The label of a telephone number in Google Contacts.
std::u32string_view GoogleLabel(unsigned types) {
  if ((types & kCell) != 0) return U"Mobile";
  if ((types & kFax) != 0) return (types & kHome) != 0 ? U"Home Fax" : U"Work Fax";
  if ((types & kHome) != 0) return U"Home";
  if ((types & kWork) != 0) return U"Work";
  return U"Other";
}

std::vector<std::u32string> GoogleRow(const Contact& c, std::u32string_view category) {
  constexpr auto column = [](std::string_view name) consteval {
    return ColumnOf(kGoogleColumns, name);
  };
  std::vector<std::u32string> row(std::size(kGoogleColumns));
  const auto [family, given] = SplitName(c.name);
  const auto [familyReading, givenReading] = NameReadings(c);
  row[column("First Name")] = given;
  row[column("Last Name")] = family;
  row[column("Phonetic First Name")] = givenReading;
  row[column("Phonetic Last Name")] = familyReading;
  row[column("Organization Name")] = c.company;
  row[column("Organization Title")] = c.title;
  row[column("Organization Department")] = c.department;
  std::u32string notes = NoteText(c);
  if (!c.companyReading.empty()) {
    notes += (notes.empty() ? U"" : U"\n") + std::u32string(U"会社名読み: ") + c.companyReading;
  }
  row[column("Notes")] = notes;
  // Google's own group of every contact, after the category, as its export writes labels.
  row[column("Labels")] =
      (category.empty() ? U"" : std::u32string(category) + std::u32string(kGoogleMore)) +
      U"* myContacts";
  std::vector<std::u32string> emails;
  for (const std::string& email : c.emails) emails.push_back(Ascii(email));
  Spread(row, column("E-mail 1 - Value"), 2, kGoogleEmails, emails, kGoogleMore);
  for (int i = 0; i < kGoogleEmails && i < static_cast<int>(emails.size()); ++i) {
    row[column("E-mail 1 - Label") + 2 * i] = c.business ? U"Work" : U"Other";
  }
  std::vector<std::u32string> numbers;
  for (const Telephone& telephone : c.telephones) numbers.push_back(Ascii(telephone.number));
  Spread(row, column("Phone 1 - Value"), 2, kGooglePhones, numbers, kGoogleMore);
  for (int i = 0; i < kGooglePhones && i < static_cast<int>(numbers.size()); ++i) {
    row[column("Phone 1 - Label") + 2 * i] = GoogleLabel(c.telephones[i].types);
  }
  if (!c.address.empty() || !c.postalCode.empty()) {
    const AddressParts parts = SplitAddress(c.address);
    row[column("Address 1 - Label")] = AddressType(c) == kWork ? U"Work" : U"Home";
    row[column("Address 1 - Formatted")] = PostalLabel(c);
    row[column("Address 1 - Street")] = parts.street;
    row[column("Address 1 - City")] = parts.locality;
    row[column("Address 1 - Region")] = parts.region;
    row[column("Address 1 - Postal Code")] = c.postalCode;
  }
  std::vector<std::u32string> urls;
  for (const std::string& url : c.urls) urls.push_back(Ascii(url));
  Spread(row, column("Website 1 - Value"), 2, kGoogleWebsites, urls, kGoogleMore);
  return row;
}

// The street part cut into the house number and the building: at its first line break, or
// else at its first space.
std::pair<std::u32string, std::u32string> SplitBuilding(const std::u32string& street) {
  std::size_t cut = street.find(U'\n');
  if (cut == std::u32string::npos) cut = street.find_first_of(U" \u3000");
  if (cut == std::u32string::npos) return {street, U""};
  std::size_t building = cut;
  while (building < street.size() && (IsSpace(street[building]) || street[building] == U'\n')) {
    ++building;
  }
  return {street.substr(0, cut), street.substr(building)};
}

// `values` one a column in `count` columns from `first` on; those past the last as lines of
// `remarks`, each after its label.
void SpreadOrRemark(std::vector<std::u32string>& row, std::vector<std::u32string>& remarks,
                    int first, int count, const std::vector<std::u32string>& values,
                    std::u32string_view label) {
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    if (i < count) {
      row[first + i] = values[i];
    } else {
      remarks.push_back(std::u32string(label) + U": " + values[i]);
    }
  }
}

std::vector<std::u32string> AtenaRow(const Contact& c) {
  constexpr auto column = [](std::string_view name) consteval {
    return ColumnOf(kAtenaColumns, name);
  };
  std::vector<std::u32string> row(std::size(kAtenaColumns));
  const auto [family, given] = SplitName(c.name);
  const auto [familyReading, givenReading] = NameReadings(c);
  row[column("姓")] = family;
  row[column("名")] = given;
  row[column("姓よみ")] = familyReading;
  row[column("名よみ")] = givenReading;
  row[column("敬称")] = c.honorific;
  row[column("郵便番号")] = c.postalCode;
  const AddressParts parts = SplitAddress(c.address);
  const auto [number, building] = SplitBuilding(parts.street);
  row[column("都道府県")] = parts.region;
  row[column("市区町村")] = parts.locality;
  row[column("番地")] = number;
  row[column("建物名")] = building;
  row[column("会社名")] = c.company;
  row[column("部署")] = c.department;
  row[column("役職")] = c.title;
  std::vector<std::u32string> remarks = c.notes;
  for (const std::string& url : c.urls) remarks.push_back(Ascii(url));
  if (!c.companyReading.empty()) remarks.push_back(U"会社名よみ: " + c.companyReading);
  std::vector<std::u32string> voice, cell, fax;
  for (const Telephone& telephone : c.telephones) {
    auto& numbers = (telephone.types & kCell) != 0  ? cell
                    : (telephone.types & kFax) != 0 ? fax
                                                    : voice;
    numbers.push_back(Ascii(telephone.number));
  }
  std::vector<std::u32string> emails;
  for (const std::string& email : c.emails) emails.push_back(Ascii(email));
  SpreadOrRemark(row, remarks, column("電話"), 1, voice, U"電話");
  SpreadOrRemark(row, remarks, column("携帯電話"), 1, cell, U"携帯電話");
  SpreadOrRemark(row, remarks, column("FAX"), 1, fax, U"FAX");
  SpreadOrRemark(row, remarks, column("メール"), 1, emails, U"メール");
  SpreadOrRemark(row, remarks, column("連名1"), kAtenaJointNames, SplitJointNames(c.jointNames),
                 U"連名");
  std::u32string text;
  for (const std::u32string& line : remarks) text += (text.empty() ? U"" : U"\n") + line;
  row[column("備考")] = text;
  return row;
}

}  // namespace

std::span<const std::string_view> LayoutColumns(Layout layout) {
  switch (layout) {
    case Layout::kGoogle:
      return kGoogleColumns;
    case Layout::kAtena:
      return kAtenaColumns;
    case Layout::kRecords:
      break;
  }
  return {};
}

std::vector<std::u32string> LayoutRow(Layout layout, const Contact& contact,
                                      std::u32string_view category) {
  return layout == Layout::kGoogle ? GoogleRow(contact, category) : AtenaRow(contact);
}

}  // namespace quarn::exporter
