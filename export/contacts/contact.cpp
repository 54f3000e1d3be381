#include "contacts/contact.h"

#include <algorithm>
#include <optional>

#include "contacts/char_forms.h"
#include "contacts/contact_fields.h"

namespace quarn::exporter {
namespace {

std::u32string Unicode(const Text& text) {
  std::u32string out;
  for (const TextChar& c : text) out += c.cp;
  return out;
}

template <class Column>
std::u32string Cell(const Record& record, Column column) {
  const std::optional<Text>& cell = record.Cell(column);
  return cell ? Unicode(*cell) : std::u32string();
}

std::u32string NoteLine(std::u32string_view label, const std::u32string& text) {
  return label.empty() ? text : std::u32string(label) + U": " + text;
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
        contact.telephones.push_back({field.value, field.types != 0 ? field.types : defaultTypes});
        break;
    }
  }
  if (!recognised.whole) contact.notes.push_back(NoteLine(label, text));
}

Contact CardContact(const Record& record) {
  Contact contact;
  contact.business = true;
  contact.companyReading = ToFullWidthKana(Cell(record, CardColumn::kCompanyReading));
  contact.nameReading = ToFullWidthKana(Cell(record, CardColumn::kNameReading));
  contact.company = Cell(record, CardColumn::kCompany);
  contact.name = Cell(record, CardColumn::kName);
  contact.department = Cell(record, CardColumn::kDepartment);
  contact.title = Cell(record, CardColumn::kJobTitle);
  contact.postalCode = Cell(record, CardColumn::kPostalCode);
  contact.address = Cell(record, CardColumn::kAddress);
  for (const Item& item : record.items) {
    if (item.column == ColumnIndex(CardColumn::kTelephone)) {
      AddFreeText(contact, Unicode(item.text), U"電話番号", true, kWork | kVoice);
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
  contact.nameReading = ToFullWidthKana(Cell(record, AddressColumn::kReading));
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

}  // namespace

Contact ContactOf(FileType type, const Record& record) {
  return type == FileType::kCards ? CardContact(record) : AddressContact(record);
}

bool HoldsText(const Record& record) {
  for (const std::optional<Text>& cell : record.cells) {
    if (cell && !cell->empty()) return true;
  }
  return false;
}

namespace {

// True when `text` holds more than spaces, and so can name a contact in a list.
bool Shows(const std::u32string& text) {
  return std::any_of(text.begin(), text.end(), [](char32_t c) { return !IsSpace(c); });
}

// `text` without the spaces at its ends: an indent is no part of a name.
std::u32string_view Trimmed(std::u32string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::u32string DisplayName(const Contact& c) {
  for (const std::u32string* text : {&c.name, &c.company, &c.nameReading, &c.companyReading}) {
    if (Shows(*text)) return *text;
  }
  const auto ascii = [](const std::string& text) {
    return std::u32string(text.begin(), text.end());
  };
  if (!c.emails.empty()) return ascii(c.emails.front());
  if (!c.telephones.empty()) return ascii(c.telephones.front().number);
  if (!c.urls.empty()) return ascii(c.urls.front());
  for (const std::u32string* text : {&c.department, &c.title, &c.address, &c.postalCode}) {
    if (Shows(*text)) return *text;
  }
  const std::u32string notes = NoteText(c);
  const std::u32string firstNote = notes.substr(0, notes.find(U'\n'));
  // A name of spaces alone is still better than no name at all.
  return Shows(firstNote) ? firstNote : c.name;
}

std::pair<std::u32string, std::u32string> SplitName(const std::u32string& name) {
  const std::u32string_view words = Trimmed(name);
  std::size_t space = 0;
  while (space < words.size() && !IsSpace(words[space])) ++space;
  return {std::u32string(words.substr(0, space)), std::u32string(Trimmed(words.substr(space)))};
}

std::pair<std::u32string, std::u32string> NameReadings(const Contact& contact) {
  if (!contact.name.empty() && SplitName(contact.name).second.empty()) {
    return {std::u32string(Trimmed(contact.nameReading)), U""};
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

std::vector<std::u32string> SplitJointNames(const std::u32string& names) {
  std::vector<std::u32string> split;
  std::u32string name;
  for (const char32_t c : names + U"\n") {
    if (c == U'、' || c == U'，' || c == U',' || c == U'\n') {
      if (!name.empty()) split.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  return split;
}

}  // namespace quarn::exporter
