#include "contacts/contact.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "contacts/address_parts.h"
#include "contacts/char_forms.h"
#include "contacts/contact_fields.h"
#include "contacts/phone_number.h"

namespace quarn::exporter {
namespace {

template <class Column>
std::u32string Cell(const Record& record, Column column) {
  const std::optional<Text>& cell = record.Cell(column);
  return cell ? ToUnicode(*cell) : std::u32string();
}

std::u32string NoteLine(std::u32string_view label, const std::u32string& text) {
  return label.empty() ? text : std::u32string(label) + U": " + text;
}

// A space, or a line break, which shows nothing in a list either.
bool IsBlank(char32_t c) {
  return IsSpace(c) || c == U'\n';
}

// True when `text` holds more than spaces and line breaks, and so can name a contact in a list.
bool Shows(std::u32string_view text) {
  return std::any_of(text.begin(), text.end(), [](char32_t c) { return !IsBlank(c); });
}

// The types of a recognised number: its label words', else a mobile's by its prefix, else the
// field's.
unsigned TelephoneTypes(const ContactField& field, unsigned fieldTypes) {
  if (field.types != 0) return field.types;
  return IsMobileNumber(field.value) ? kCell : fieldTypes;
}

// The e-mail, web addresses and telephone numbers of a free text or telephone field; the text
// also goes to the notes unless they say all of it.
void AddFreeText(Contact& contact, const std::u32string& text, std::u32string_view label,
                 bool telephoneField, unsigned defaultTypes) {
  if (text.empty()) return;
  const RecognisedText recognised = RecogniseContactFields(text, telephoneField);
  for (const ContactField& field : recognised.fields) {
    switch (field.kind) {
      case ContactField::Kind::kEmail:
        contact.emails.push_back(field.value);
        break;
      case ContactField::Kind::kUrl:
        contact.urls.push_back(field.value);
        break;
      case ContactField::Kind::kTelephone:
        contact.telephones.push_back({field.value, TelephoneTypes(field, defaultTypes)});
        break;
    }
  }
  if (!recognised.whole) contact.notes.push_back(NoteLine(label, text));
}

std::u32string Reading(const std::u32string& stored) {
  return std::u32string(TrimSpaces(ToFullWidthKana(stored)));
}

Contact CardContact(const Record& record) {
  Contact contact;
  contact.business = true;
  contact.companyReading = Reading(Cell(record, CardColumn::kCompanyReading));
  contact.nameReading = Reading(Cell(record, CardColumn::kNameReading));
  contact.company = Cell(record, CardColumn::kCompany);
  contact.name = Cell(record, CardColumn::kName);
  contact.department = Cell(record, CardColumn::kDepartment);
  contact.title = Cell(record, CardColumn::kJobTitle);
  contact.postalCode = Cell(record, CardColumn::kPostalCode);
  contact.address = Cell(record, CardColumn::kAddress);
  for (const Item& item : record.items) {
    if (item.column == ColumnIndex(CardColumn::kTelephone)) {
      AddFreeText(contact, ToUnicode(item.text), U"電話番号", true, kWork | kVoice);
    }
  }
  // "その他 N", as the labelled listing names the free items.
  const int firstOther = ColumnIndex(CardColumn::kOther1);
  for (int column = firstOther; column < static_cast<int>(record.cells.size()); ++column) {
    const std::u32string label = column < ColumnIndex(CardColumn::kColumn15)
                                     ? U"その他 " + std::u32string(1, U'1' + (column - firstOther))
                                     : U"column 15";
    AddFreeText(contact, Cell(record, column), label, false, kVoice);
  }
  return contact;
}

Contact AddressContact(const Record& record) {
  Contact contact;
  contact.nameReading = Reading(Cell(record, AddressColumn::kReading));
  contact.name = Cell(record, AddressColumn::kName);
  contact.company = Cell(record, AddressColumn::kCompany);
  contact.title = Cell(record, AddressColumn::kDepartmentPosition);
  contact.honorific = Cell(record, AddressColumn::kHonorific);
  AddFreeText(contact, Cell(record, AddressColumn::kTelephone1), U"電話１", true, kVoice);
  AddFreeText(contact, Cell(record, AddressColumn::kTelephone2), U"電話２", true, kVoice);
  contact.postalCode = Cell(record, AddressColumn::kPostalCode);
  contact.address = Cell(record, AddressColumn::kAddress);
  AddFreeText(contact, Cell(record, AddressColumn::kRemarks), U"", false, kVoice);
  contact.jointNames = Cell(record, AddressColumn::kJointNames);
  return contact;
}

// The words that make a name an organisation's, in AsciiForm.
constexpr std::u32string_view kOrganisationForms[] = {U"株式会社",
                                                      U"有限会社",
                                                      U"合同会社",
                                                      U"合資会社",
                                                      U"合名会社",
                                                      U"(株)",
                                                      U"(有)",
                                                      U"(同)",
                                                      U"(資)",
                                                      U"㈱",
                                                      U"㈲",
                                                      U"㈾",
                                                      U"社団法人",
                                                      U"財団法人",
                                                      U"学校法人",
                                                      U"医療法人",
                                                      U"宗教法人",
                                                      U"社会福祉法人",
                                                      U"特定非営利活動法人",
                                                      U"NPO法人",
                                                      U"独立行政法人",
                                                      U"協同組合"};

std::u32string AsciiForms(std::u32string_view text) {
  std::u32string out(text.size(), U' ');
  std::transform(text.begin(), text.end(), out.begin(), AsciiForm);
  return out;
}

// Where the first organisation's form begins in `name`, or npos.
std::size_t OrganisationFormAt(std::u32string_view name) {
  const std::u32string ascii = AsciiForms(name);
  std::size_t first = std::u32string::npos;
  for (const std::u32string_view form : kOrganisationForms) {
    first = std::min(first, ascii.find(form));
  }
  return first;
}

bool IsOrganisationForm(std::u32string_view word) {
  const std::u32string ascii = AsciiForms(word);
  return std::find(std::begin(kOrganisationForms), std::end(kOrganisationForms), ascii) !=
         std::end(kOrganisationForms);
}

// A name given to an organisation cut into its name and the department after it: the words up
// to the one with the organisation's form (and the next, where the form is the first word:
// "株式会社 大和商事"), or else the first word.
std::pair<std::u32string, std::u32string> SplitOrganisation(std::u32string_view name) {
  name = TrimSpaces(name);
  const auto wordEnd = [&](std::size_t at) {
    while (at < name.size() && !IsSpace(name[at])) ++at;
    return at;
  };
  const auto nextWord = [&](std::size_t at) {
    while (at < name.size() && IsSpace(name[at])) ++at;
    return at;
  };
  const std::size_t form = OrganisationFormAt(name);
  std::size_t end = wordEnd(form == std::u32string_view::npos ? 0 : form);
  if (form == 0 && IsOrganisationForm(name.substr(0, end))) end = wordEnd(nextWord(end));
  return {std::u32string(name.substr(0, end)), std::u32string(TrimSpaces(name.substr(end)))};
}

// `more` after `text`, a full-width space between them.
void Join(std::u32string& text, std::u32string_view more) {
  if (more.empty()) return;
  if (!text.empty()) text += U'\u3000';
  text += more;
}

// Addressed 御中, named in an organisation's form, or a company without a name: on a card also
// without a name's reading, which says a person's name is missing, where an address entry's one
// reading is of whatever it names.
bool IsOrganisation(FileType type, const Contact& c) {
  if (type == FileType::kAddresses && TrimSpaces(c.honorific) == U"御中") return true;
  if (OrganisationFormAt(c.name) != std::u32string::npos) return true;
  return !Shows(c.name) && Shows(c.company) &&
         (type == FileType::kAddresses || c.nameReading.empty());
}

// The contact as the organisation it is: its name moved to the company, or to the department
// where a company is given; an address entry's department and position is its department, as
// an organisation has no position. The name's reading is the company's unless the name is the
// department's, or the company has a reading of its own: then it goes to the notes.
void MakeOrganisation(FileType type, Contact& c) {
  c.organisation = true;
  c.business = true;
  const bool nameIsDepartment =
      Shows(c.name) && Shows(c.company) && TrimSpaces(c.name) != TrimSpaces(c.company);
  std::u32string department;
  if (nameIsDepartment) {
    department = TrimSpaces(c.name);
  } else if (Shows(c.name)) {
    std::tie(c.company, department) = SplitOrganisation(c.name);
  }
  Join(department, TrimSpaces(c.department));
  if (type == FileType::kAddresses) {
    Join(department, TrimSpaces(c.title));
    c.title.clear();
  }
  c.department = std::move(department);
  c.name.clear();
  if (!nameIsDepartment && c.companyReading.empty()) {
    c.companyReading = std::move(c.nameReading);
  } else if (!c.nameReading.empty()) {
    const int reading = type == FileType::kCards ? ColumnIndex(CardColumn::kNameReading)
                                                 : ColumnIndex(AddressColumn::kReading);
    const Text label = TextFromUtf8(TraitsOf(type).japaneseColumns[reading]);
    c.notes.push_back(NoteLine(ToUnicode(label), c.nameReading));
  }
  c.nameReading.clear();
}

// A business contact's numbers are of work, but for its home numbers and mobiles.
void TypeWorkNumbers(Contact& c) {
  if (!c.business) return;
  for (Telephone& telephone : c.telephones) {
    if ((telephone.types & (kHome | kCell)) == 0) telephone.types |= kWork;
  }
}

}  // namespace

Contact ContactOf(FileType type, const Record& record) {
  Contact contact = type == FileType::kCards ? CardContact(record) : AddressContact(record);
  contact.postalCode = PostalCodeForm(contact.postalCode);
  if (IsOrganisation(type, contact)) MakeOrganisation(type, contact);
  TypeWorkNumbers(contact);
  CompleteContact(contact);
  return contact;
}

void CompleteContact(Contact& c) {
  std::tie(c.nameParts.family, c.nameParts.given) = SplitName(c.name);
  std::tie(c.readings.family, c.readings.given) = NameReadings(c);
  c.displayName = DisplayName(c);
  // The reading of what the display name shows: the company's where it shows the company, or a
  // company's reading where nothing else is read.
  const bool byCompany = c.name.empty() && (!c.company.empty() || c.nameReading.empty());
  c.displayReading = byCompany ? c.companyReading : c.nameReading;
  c.note = NoteText(c);
  c.jointNameList = SplitJointNames(c.jointNames);
  c.hasAddress = !c.address.empty() || !c.postalCode.empty();
  c.postal.parts = SplitAddress(c.address);
  std::tie(c.postal.number, c.postal.building) = SplitBuilding(c.postal.parts.street);
  c.postal.label = PostalLabel(c);
  c.postal.type = AddressType(c);
}

std::u32string_view DefaultCategory(FileType type) {
  return type == FileType::kCards ? U"名刺" : U"住所録";
}

bool HoldsText(const Record& record) {
  for (const std::optional<Text>& cell : record.cells) {
    if (cell && !cell->empty()) return true;
  }
  return false;
}

std::u32string DisplayName(const Contact& c) {
  for (const std::u32string* text : {&c.name, &c.company, &c.nameReading, &c.companyReading}) {
    if (Shows(*text)) return std::u32string(TrimSpaces(*text));
  }
  const auto ascii = [](const std::string& text) {
    return std::u32string(text.begin(), text.end());
  };
  if (!c.emails.empty()) return ascii(c.emails.front());
  if (!c.telephones.empty()) return ascii(c.telephones.front().number);
  if (!c.urls.empty()) return ascii(c.urls.front());
  for (const std::u32string* text : {&c.department, &c.title, &c.address, &c.postalCode}) {
    if (Shows(*text)) return std::u32string(TrimSpaces(*text));
  }
  const std::u32string notes = NoteText(c);
  const std::u32string firstNote = notes.substr(0, notes.find(U'\n'));
  if (Shows(firstNote)) return firstNote;
  // A name of spaces alone is still better than no name at all; a line break in it would be
  // the only character of the name line.
  std::u32string name = c.name;
  std::replace(name.begin(), name.end(), U'\n', U' ');
  return name;
}

std::pair<std::u32string, std::u32string> SplitName(const std::u32string& name) {
  if (!Shows(name)) return {};  // a line break alone is no family name
  const std::u32string_view words = TrimSpaces(name);
  std::size_t space = 0;
  while (space < words.size() && !IsSpace(words[space])) ++space;
  return {std::u32string(words.substr(0, space)), std::u32string(TrimSpaces(words.substr(space)))};
}

std::pair<std::u32string, std::u32string> NameReadings(const Contact& contact) {
  if (!contact.name.empty() && SplitName(contact.name).second.empty()) {
    return {std::u32string(TrimSpaces(contact.nameReading)), U""};
  }
  return SplitName(contact.nameReading);
}

std::u32string NoteText(const Contact& contact) {
  std::vector<std::u32string> lines = contact.notes;
  if (!contact.jointNames.empty()) lines.push_back(NoteLine(U"連名", contact.jointNames));
  // A form of address, not part of the name: a note keeps it through every contacts
  // application and back, where an honorific suffix of N would be shown as part of the name.
  if (!contact.honorific.empty()) lines.push_back(NoteLine(U"敬称", contact.honorific));
  std::u32string text;
  for (const std::u32string& line : lines) text += (text.empty() ? U"" : U"\n") + line;
  return text;
}

unsigned AddressType(const Contact& contact) {
  return contact.business ? kWork : kHome;
}

std::u32string PostalLabel(const Contact& contact) {
  std::u32string label = contact.postalCode;
  if (!label.empty() && label.front() != U'〒') label.insert(0, U"〒");
  if (!contact.address.empty()) label += (label.empty() ? U"" : U"\n") + contact.address;
  return label;
}

std::pair<std::u32string, std::u32string> SplitBuilding(const std::u32string& street) {
  std::size_t cut = street.find(U'\n');
  if (cut == std::u32string::npos) cut = street.find_first_of(U" \u3000");
  if (cut == std::u32string::npos) return {street, U""};
  std::size_t building = cut;
  while (building < street.size() && IsBlank(street[building])) ++building;
  return {street.substr(0, cut), street.substr(building)};
}

std::vector<std::u32string> SplitJointNames(const std::u32string& names) {
  static constexpr std::u32string_view kSeparators = U"、，,・･/／;；\n";
  std::vector<std::u32string> split;
  std::size_t start = 0;
  for (std::size_t end = 0; end <= names.size(); ++end) {
    if (end < names.size() && kSeparators.find(names[end]) == std::u32string_view::npos) continue;
    const std::u32string_view name =
        TrimSpaces(std::u32string_view(names).substr(start, end - start));
    if (!name.empty()) split.emplace_back(name);
    start = end + 1;
  }
  return split;
}

}  // namespace quarn::exporter
