#include "writers/contact_layouts.h"

#include <algorithm>

namespace quarn::exporter {
namespace {

constexpr int kGoogleEmails = 3;
constexpr int kGooglePhones = 7;  // a card's telephone and its six free items
constexpr int kGoogleWebsites = 2;
// Google's own separator of several values in one field.
constexpr std::u32string_view kGoogleMore = U" ::: ";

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

std::vector<std::u32string> Ascii(const std::vector<std::string>& texts) {
  std::vector<std::u32string> out;
  for (const std::string& text : texts) out.push_back(Ascii(text));
  return out;
}

// Where a layout writes what every layout opens with: the name, its readings, the organisation.
struct OpeningColumns {
  int family;
  int given;
  int familyReading;
  int givenReading;
  int company;
  int department;
  int title;
};

// Where a layout writes the parts of an address.
struct AddressColumns {
  int street;
  int city;
  int region;
  int postalCode;
};

// A row of `count` columns, opened with the contact's name, readings and organisation.
std::vector<std::u32string> OpenRow(std::size_t count, const OpeningColumns& at, const Contact& c) {
  std::vector<std::u32string> row(count);
  row[at.family] = c.nameParts.family;
  row[at.given] = c.nameParts.given;
  row[at.familyReading] = c.readings.family;
  row[at.givenReading] = c.readings.given;
  row[at.company] = c.company;
  row[at.department] = c.department;
  row[at.title] = c.title;
  return row;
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

// The lines of `lines`, one after the other.
std::u32string Lines(const std::vector<std::u32string>& lines) {
  std::u32string text;
  for (const std::u32string& line : lines) text += (text.empty() ? U"" : U"\n") + line;
  return text;
}

}  // namespace

std::vector<std::u32string> GoogleLayout::Row(const Contact& c, std::u32string_view category) {
  constexpr auto column = [](std::string_view name) consteval {
    return ColumnOf(GoogleLayout::kColumns, name);
  };
  constexpr OpeningColumns kOpening = {
      column("Last Name"),           column("First Name"),        column("Phonetic Last Name"),
      column("Phonetic First Name"), column("Organization Name"), column("Organization Department"),
      column("Organization Title")};
  std::vector<std::u32string> row = OpenRow(std::size(GoogleLayout::kColumns), kOpening, c);
  std::u32string notes = c.note;
  for (const OtherAddress& other : c.otherAddresses) {
    notes += (notes.empty() ? U"" : U"\n") + std::u32string(U"住所: ") + other.forms.label;
  }
  if (!c.companyReading.empty()) {
    notes += (notes.empty() ? U"" : U"\n") + std::u32string(U"会社名読み: ") + c.companyReading;
  }
  row[column("Notes")] = notes;
  // Google's own group of every contact, after the category, as its export writes labels.
  row[column("Labels")] =
      (category.empty() ? U"" : std::u32string(category) + std::u32string(kGoogleMore)) +
      U"* myContacts";
  const std::vector<std::u32string> emails = Ascii(c.emails);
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
  if (c.hasAddress) {
    row[column("Address 1 - Label")] = c.postal.type == kWork ? U"Work" : U"Home";
    row[column("Address 1 - Formatted")] = c.postal.label;
    row[column("Address 1 - Street")] = c.postal.parts.street;
    row[column("Address 1 - City")] = c.postal.parts.locality;
    row[column("Address 1 - Region")] = c.postal.parts.region;
    row[column("Address 1 - Postal Code")] = c.postalCode;
  }
  Spread(row, column("Website 1 - Value"), 2, kGoogleWebsites, Ascii(c.urls), kGoogleMore);
  return row;
}

std::vector<std::u32string> AtenaLayout::Row(const Contact& c, std::u32string_view) {
  constexpr auto column = [](std::string_view name) consteval {
    return ColumnOf(AtenaLayout::kColumns, name);
  };
  constexpr OpeningColumns kOpening = {column("姓"),     column("名"),     column("姓よみ"),
                                       column("名よみ"), column("会社名"), column("部署"),
                                       column("役職")};
  std::vector<std::u32string> row = OpenRow(std::size(AtenaLayout::kColumns), kOpening, c);
  row[column("敬称")] = c.honorific;
  row[column("郵便番号")] = c.postalCode;
  row[column("都道府県")] = c.postal.parts.region;
  row[column("市区町村")] = c.postal.parts.locality;
  row[column("番地")] = c.postal.number;
  row[column("建物名")] = c.postal.building;
  std::vector<std::u32string> remarks = c.notes;
  for (const OtherAddress& other : c.otherAddresses)
    remarks.push_back(U"住所: " + other.forms.label);
  for (const std::string& url : c.urls) remarks.push_back(Ascii(url));
  if (!c.companyReading.empty()) remarks.push_back(U"会社名よみ: " + c.companyReading);
  std::vector<std::u32string> voice, cell, fax;
  for (const Telephone& telephone : c.telephones) {
    auto& numbers = (telephone.types & kCell) != 0  ? cell
                    : (telephone.types & kFax) != 0 ? fax
                                                    : voice;
    numbers.push_back(Ascii(telephone.number));
  }
  SpreadOrRemark(row, remarks, column("電話"), 1, voice, U"電話");
  SpreadOrRemark(row, remarks, column("携帯電話"), 1, cell, U"携帯電話");
  SpreadOrRemark(row, remarks, column("FAX"), 1, fax, U"FAX");
  SpreadOrRemark(row, remarks, column("メール"), 1, Ascii(c.emails), U"メール");
  SpreadOrRemark(row, remarks, column("連名1"), kAtenaJointNames, c.jointNameList, U"連名");
  row[column("備考")] = Lines(remarks);
  return row;
}

std::vector<std::u32string> OutlookLayout::Row(const Contact& c, std::u32string_view category) {
  constexpr auto column = [](std::string_view name) consteval {
    return ColumnOf(OutlookLayout::kColumns, name);
  };
  constexpr OpeningColumns kOpening = {
      column("Last Name"), column("First Name"), column("Surname Yomi"), column("Given Yomi"),
      column("Company"),   column("Department"), column("Job Title")};
  std::vector<std::u32string> row = OpenRow(std::size(OutlookLayout::kColumns), kOpening, c);
  row[column("Company Yomi")] = c.companyReading;
  row[column("Categories")] = category;
  constexpr AddressColumns kWorkAddress = {column("Business Street"), column("Business City"),
                                           column("Business State"),
                                           column("Business Postal Code")};
  constexpr AddressColumns kHomeAddress = {column("Home Street"), column("Home City"),
                                           column("Home State"), column("Home Postal Code")};
  if (c.hasAddress) {
    const AddressColumns& at = c.postal.type == kWork ? kWorkAddress : kHomeAddress;
    row[at.street] = c.postal.parts.street;
    row[at.city] = c.postal.parts.locality;
    row[at.region] = c.postal.parts.region;
    row[at.postalCode] = c.postalCode;
  }
  std::vector<std::u32string> notes;
  if (!c.note.empty()) notes.push_back(c.note);
  // By Google's order of the kinds: a mobile, a fax at home or else of work, a number at home,
  // of work, any other.
  std::vector<std::u32string> cell, homeFax, workFax, home, work, other;
  for (const Telephone& telephone : c.telephones) {
    const unsigned types = telephone.types;
    auto& numbers = (types & kCell) != 0   ? cell
                    : (types & kFax) != 0  ? ((types & kHome) != 0 ? homeFax : workFax)
                    : (types & kHome) != 0 ? home
                    : (types & kWork) != 0 ? work
                                           : other;
    numbers.push_back(Ascii(telephone.number));
  }
  static_assert(column("Home Phone") + 1 == column("Home Phone 2") &&
                column("Business Phone") + 1 == column("Business Phone 2") &&
                column("E-mail Address") + 2 == column("E-mail 3 Address"));
  SpreadOrRemark(row, notes, column("Mobile Phone"), 1, cell, U"携帯電話");
  SpreadOrRemark(row, notes, column("Home Fax"), 1, homeFax, U"FAX");
  SpreadOrRemark(row, notes, column("Business Fax"), 1, workFax, U"FAX");
  SpreadOrRemark(row, notes, column("Home Phone"), 2, home, U"電話");
  SpreadOrRemark(row, notes, column("Business Phone"), 2, work, U"電話");
  SpreadOrRemark(row, notes, column("Other Phone"), 1, other, U"電話");
  SpreadOrRemark(row, notes, column("E-mail Address"), 3, Ascii(c.emails), U"メール");
  SpreadOrRemark(row, notes, column("Web Page"), 1, Ascii(c.urls), U"URL");
  row[column("Notes")] = Lines(notes);
  return row;
}

}  // namespace quarn::exporter
