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

// The text's characters into `out`, in the room it has.
void AssignUnicode(std::u32string& out, const Text& text) {
  out.resize(text.size());
  std::transform(text.begin(), text.end(), out.begin(), [](const TextChar& c) { return c.cp; });
}

// A cell into `out`, empty where the record has none.
template <class Column>
void AssignCell(std::u32string& out, const Record& record, Column column) {
  const std::optional<Text>& cell = record.Cell(column);
  if (cell) {
    AssignUnicode(out, *cell);
  } else {
    out.clear();
  }
}

// The room of the free texts read into a contact, kept from card to card.
std::u32string& FreeTextRoom() {
  thread_local std::u32string room;
  return room;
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

// The types of a recognised number: its label words', else the field's; a mobile's prefix makes
// it a mobile whatever its label says, of the place the label names ("自宅 090-…": HOME,CELL).
unsigned TelephoneTypes(const ContactField& field, unsigned fieldTypes) {
  if (!IsMobileNumber(field.value)) return field.types != 0 ? field.types : fieldTypes;
  return (field.types & ~kVoice) | kCell;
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

// A reading into `out`: full-width, without the spaces at its ends.
template <class Column>
void AssignReading(std::u32string& out, const Record& record, Column column) {
  std::u32string& stored = FreeTextRoom();
  AssignCell(stored, record, column);
  AssignFullWidthKana(out, TrimSpaces(stored));
}

// A free text of the record to the recognisers, through the room kept for it.
template <class Column>
void AddFreeCell(Contact& contact, const Record& record, Column column, std::u32string_view label,
                 bool telephoneField, unsigned defaultTypes) {
  std::u32string& text = FreeTextRoom();
  AssignCell(text, record, column);
  AddFreeText(contact, text, label, telephoneField, defaultTypes);
}

void CardContact(const Record& record, Contact& contact) {
  contact.business = true;
  AssignReading(contact.companyReading, record, CardColumn::kCompanyReading);
  AssignReading(contact.nameReading, record, CardColumn::kNameReading);
  AssignCell(contact.company, record, CardColumn::kCompany);
  AssignCell(contact.name, record, CardColumn::kName);
  AssignCell(contact.department, record, CardColumn::kDepartment);
  AssignCell(contact.title, record, CardColumn::kJobTitle);
  AssignCell(contact.postalCode, record, CardColumn::kPostalCode);
  AssignCell(contact.address, record, CardColumn::kAddress);
  for (const Item& item : record.items) {
    if (item.column == ColumnIndex(CardColumn::kTelephone)) {
      std::u32string& text = FreeTextRoom();
      AssignUnicode(text, item.text);
      AddFreeText(contact, text, U"電話番号", true, kWork | kVoice);
    }
  }
  // "その他 N", as the labelled listing names the free items.
  static constexpr std::u32string_view kOtherLabels[] = {
      U"その他 1", U"その他 2", U"その他 3", U"その他 4", U"その他 5", U"その他 6", U"column 15"};
  const int firstOther = ColumnIndex(CardColumn::kOther1);
  static_assert(std::size(kOtherLabels) == ColumnIndex(CardColumn::kColumn15) - firstOther + 1);
  for (int column = firstOther; column < static_cast<int>(record.cells.size()); ++column) {
    const int label = std::min<int>(column - firstOther, std::size(kOtherLabels) - 1);
    AddFreeCell(contact, record, column, kOtherLabels[label], false, kVoice);
  }
}

void AddressContact(const Record& record, Contact& contact) {
  AssignReading(contact.nameReading, record, AddressColumn::kReading);
  AssignCell(contact.name, record, AddressColumn::kName);
  AssignCell(contact.company, record, AddressColumn::kCompany);
  AssignCell(contact.title, record, AddressColumn::kDepartmentPosition);
  AssignCell(contact.honorific, record, AddressColumn::kHonorific);
  AddFreeCell(contact, record, AddressColumn::kTelephone1, U"電話１", true, kVoice);
  AddFreeCell(contact, record, AddressColumn::kTelephone2, U"電話２", true, kVoice);
  AssignCell(contact.postalCode, record, AddressColumn::kPostalCode);
  AssignCell(contact.address, record, AddressColumn::kAddress);
  AddFreeCell(contact, record, AddressColumn::kRemarks, U"", false, kVoice);
  AssignCell(contact.jointNames, record, AddressColumn::kJointNames);
}

// The words that make a name an organisation's, in AsciiForm: the legal forms, their bracketed
// abbreviations and the enclosed characters that stand for them (of which Shift-JIS holds ㈱
// and ㈲ alone).
constexpr std::u32string_view kOrganisationForms[] = {U"株式会社",
                                                      U"有限会社",
                                                      U"合同会社",
                                                      U"合資会社",
                                                      U"合名会社",
                                                      U"相互会社",
                                                      U"一般社団法人",
                                                      U"一般財団法人",
                                                      U"公益社団法人",
                                                      U"公益財団法人",
                                                      U"社団法人",
                                                      U"財団法人",
                                                      U"学校法人",
                                                      U"医療法人",
                                                      U"宗教法人",
                                                      U"社会福祉法人",
                                                      U"特定非営利活動法人",
                                                      U"NPO法人",
                                                      U"独立行政法人",
                                                      U"国立大学法人",
                                                      U"税理士法人",
                                                      U"弁護士法人",
                                                      U"監査法人",
                                                      U"司法書士法人",
                                                      U"行政書士法人",
                                                      U"社会保険労務士法人",
                                                      U"特許業務法人",
                                                      U"土地家屋調査士法人",
                                                      U"有限責任事業組合",
                                                      U"協同組合",
                                                      U"信用金庫",
                                                      U"信用組合",
                                                      U"労働金庫",
                                                      U"(株)",
                                                      U"(有)",
                                                      U"(同)",
                                                      U"(資)",
                                                      U"(名)",
                                                      U"(合)",
                                                      U"(社)",
                                                      U"(財)",
                                                      U"(一社)",
                                                      U"(一財)",
                                                      U"(公社)",
                                                      U"(公財)",
                                                      U"(医)",
                                                      U"(学)",
                                                      U"(福)",
                                                      U"(宗)",
                                                      U"(特非)",
                                                      U"(独)",
                                                      U"(税)",
                                                      U"(弁)",
                                                      U"(監)",
                                                      U"(司)",
                                                      U"(行)",
                                                      U"(協)",
                                                      U"㈱",
                                                      U"㈲",
                                                      U"㈾"};

// The readings of the legal forms, in katakana, which a company is not sorted by: the address
// books of Japan file 株式会社大和商事 under ヤ.
constexpr std::u32string_view kLegalFormReadings[] = {U"カブシキガイシャ",
                                                      U"カブシキカイシャ",
                                                      U"ユウゲンガイシャ",
                                                      U"ユウゲンカイシャ",
                                                      U"ゴウドウガイシャ",
                                                      U"ゴウドウカイシャ",
                                                      U"ゴウシガイシャ",
                                                      U"ゴウメイガイシャ",
                                                      U"ソウゴガイシャ",
                                                      U"イッパンシャダンホウジン",
                                                      U"イッパンザイダンホウジン",
                                                      U"コウエキシャダンホウジン",
                                                      U"コウエキザイダンホウジン",
                                                      U"シャダンホウジン",
                                                      U"ザイダンホウジン",
                                                      U"ガッコウホウジン",
                                                      U"イリョウホウジン",
                                                      U"シュウキョウホウジン",
                                                      U"シャカイフクシホウジン",
                                                      U"トクテイヒエイリカツドウホウジン",
                                                      U"エヌピーオーホウジン",
                                                      U"ドクリツギョウセイホウジン",
                                                      U"ゼイリシホウジン",
                                                      U"ベンゴシホウジン",
                                                      U"カンサホウジン",
                                                      U"シホウショシホウジン",
                                                      U"ギョウセイショシホウジン",
                                                      U"キョウドウクミアイ",
                                                      U"シンヨウキンコ",
                                                      U"シンヨウクミアイ",
                                                      U"ロウドウキンコ"};

// The forms of address of an organisation, or of a group: the entry is not a person's.
constexpr std::u32string_view kGroupHonorifics[] = {U"御中", U"各位"};
// The forms of address of a person, which a joint name may end with as well.
constexpr std::u32string_view kPersonHonorifics[] = {U"様",   U"さま", U"殿",     U"先生",
                                                     U"さん", U"くん", U"ちゃん", U"君"};

std::u32string AsciiForms(std::u32string_view text) {
  std::u32string out(text.size(), U' ');
  std::transform(text.begin(), text.end(), out.begin(), AsciiForm);
  return out;
}

// Where the first organisation's form begins in `name`, or npos.
std::size_t OrganisationFormAt(std::u32string_view name) {
  static constexpr LowBitsSet kFirsts =
      FirstCharacters(kOrganisationForms, [](std::u32string_view form) { return form.front(); });
  const std::u32string ascii = AsciiForms(name);
  const std::u32string_view text = ascii;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!kFirsts.MayHold(text[at])) continue;
    for (const std::u32string_view form : kOrganisationForms) {
      if (form.front() == text[at] && text.substr(at).starts_with(form)) return at;
    }
  }
  return std::u32string::npos;
}

template <std::size_t kCount>
bool IsOneOf(std::u32string_view text, const std::u32string_view (&words)[kCount]) {
  return std::find(std::begin(words), std::end(words), text) != std::end(words);
}

// The word of `words` that `text` ends with, or empty.
template <std::size_t kCount>
std::u32string_view EndingOf(std::u32string_view text, const std::u32string_view (&words)[kCount]) {
  for (const std::u32string_view word : words) {
    if (text.size() > word.size() && text.ends_with(word)) return word;
  }
  return {};
}

bool IsOrganisationForm(std::u32string_view word) {
  return IsOneOf(AsciiForms(word), kOrganisationForms);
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

// The label of a column in the notes: its Japanese name in the file's type.
std::u32string ColumnLabel(FileType type, CardColumn card, AddressColumn address) {
  const int column = type == FileType::kCards ? ColumnIndex(card) : ColumnIndex(address);
  return ToUnicode(TextFromUtf8(TraitsOf(type).japaneseColumns[column]));
}

// The name as stored, in the notes, where a decision below takes a part of it elsewhere.
void KeepStoredName(FileType type, Contact& c, const std::u32string& stored) {
  c.notes.push_back(NoteLine(ColumnLabel(type, CardColumn::kName, AddressColumn::kName), stored));
}

// 御中 or 各位 typed at the end of the name: the honorific, not part of the name.
void TakeTrailingHonorific(FileType type, Contact& c) {
  const std::u32string_view name = TrimSpaces(c.name);
  const std::u32string_view honorific = EndingOf(name, kGroupHonorifics);
  if (honorific.empty()) return;
  const std::u32string stored = std::exchange(
      c.name, std::u32string(TrimSpaces(name.substr(0, name.size() - honorific.size()))));
  KeepStoredName(type, c, stored);
  c.honorific = honorific;
}

// A person's name with the company after it in parentheses ("山田　太郎（㈱大和商事）"): the
// person is the name, the company the organisation, unless a company is given of its own.
void TakeBracketedCompany(FileType type, Contact& c) {
  const std::u32string ascii = AsciiForms(TrimSpaces(c.name));
  if (!ascii.ends_with(U')')) return;
  std::size_t open = ascii.size() - 1;
  for (int depth = 0; open-- > 0;) {
    if (ascii[open] == U')') ++depth;
    if (ascii[open] == U'(' && depth-- == 0) break;
  }
  if (open == std::u32string::npos || open == 0) return;
  const std::u32string_view name = TrimSpaces(c.name);
  const std::u32string_view person = TrimSpaces(name.substr(0, open));
  const std::u32string_view company = TrimSpaces(name.substr(open + 1, name.size() - open - 2));
  if (OrganisationFormAt(company) == std::u32string::npos ||
      OrganisationFormAt(person) != std::u32string::npos || !Shows(person)) {
    return;
  }
  if (!Shows(c.company)) c.company = company;
  const std::u32string stored = std::exchange(c.name, std::u32string(person));
  KeepStoredName(type, c, stored);
}

// A company and a person's name after it, addressed as a person ("有限会社山田工務店　山田　太郎"
// 様): the person is the name, the company the organisation, unless one is given of its own.
void TakePersonAtCompany(FileType type, Contact& c) {
  if (!IsOneOf(TrimSpaces(c.honorific), kPersonHonorifics)) return;
  if (OrganisationFormAt(c.name) == std::u32string::npos) return;
  auto [company, person] = SplitOrganisation(c.name);
  if (!Shows(person)) return;
  if (!Shows(c.company)) c.company = std::move(company);
  const std::u32string stored = std::exchange(c.name, std::move(person));
  KeepStoredName(type, c, stored);
}

// Addressed 御中, named in an organisation's form, or a company without a name: on a card also
// without a name's reading, which says a person's name is missing, where an address entry's one
// reading is of whatever it names.
bool IsOrganisation(FileType type, const Contact& c) {
  if (IsOneOf(TrimSpaces(c.honorific), kGroupHonorifics)) return true;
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
    c.notes.push_back(NoteLine(ColumnLabel(type, CardColumn::kNameReading, AddressColumn::kReading),
                               c.nameReading));
  }
  c.nameReading.clear();
}

// A business contact's numbers, its mobiles too, are of work, but for its home numbers.
void TypeWorkNumbers(Contact& c) {
  if (!c.business) return;
  for (Telephone& telephone : c.telephones) {
    if ((telephone.types & kHome) == 0) telephone.types |= kWork;
  }
}

// A postal code at the start of the address, where no postal code is stored: the code's.
void TakePostalCode(Contact& c) {
  if (!c.postalCode.empty()) return;
  auto [code, rest] = SplitLeadingPostalCode(c.address);
  if (code.empty()) return;
  c.postalCode = std::move(code);
  c.address = std::move(rest);
}

// The honorific that every joint name ends with, for an entry that has none of its own
// ("花子様・健様"); CompleteContact takes it off the joint names.
void TakeJointHonorific(Contact& c) {
  if (!c.honorific.empty()) return;
  const std::vector<std::u32string> names = SplitJointNames(c.jointNames);
  if (names.empty()) return;
  const std::u32string_view honorific = EndingOf(names.front(), kPersonHonorifics);
  const auto endsWithIt = [&](const std::u32string& name) {
    return EndingOf(name, kPersonHonorifics) == honorific;
  };
  if (!honorific.empty() && std::all_of(names.begin(), names.end(), endsWithIt)) {
    c.honorific = honorific;
  }
}

// A joint name without the contact's honorific at its end, which the honorific column says.
std::u32string WithoutHonorific(const std::u32string& name, std::u32string_view honorific) {
  const std::u32string_view trimmed = TrimSpaces(honorific);
  if (trimmed.empty() || name.size() <= trimmed.size() || !name.ends_with(trimmed)) return name;
  return std::u32string(
      TrimSpaces(std::u32string_view(name).substr(0, name.size() - trimmed.size())));
}

// The company's reading without the legal form's at its start or end, which a company is not
// sorted by; hiragana and katakana alike.
std::u32string CompanySortKey(const std::u32string& reading) {
  const std::u32string katakana = KatakanaForm(reading);
  for (const std::u32string_view form : kLegalFormReadings) {
    if (katakana.size() <= form.size()) continue;
    if (katakana.starts_with(form)) {
      return std::u32string(TrimSpaces(std::u32string_view(reading).substr(form.size())));
    }
    if (katakana.ends_with(form)) {
      return std::u32string(
          TrimSpaces(std::u32string_view(reading).substr(0, reading.size() - form.size())));
    }
  }
  return reading;
}

// Every field of the contact empty, the room of its texts kept.
void Clear(Contact& c) {
  for (std::u32string* text :
       {&c.name, &c.nameReading, &c.company, &c.companyReading, &c.department, &c.title,
        &c.honorific, &c.jointNames, &c.postalCode, &c.address}) {
    text->clear();
  }
  c.telephones.clear();
  c.emails.clear();
  c.urls.clear();
  c.otherAddresses.clear();
  c.notes.clear();
  c.business = false;
  c.organisation = false;
  // CompleteContact sets the rest from these.
}

}  // namespace

Contact ContactOf(FileType type, const Record& record) {
  Contact contact;
  ContactOf(type, record, contact);
  return contact;
}

void ContactOf(FileType type, const Record& record, Contact& contact) {
  Clear(contact);
  if (type == FileType::kCards) {
    CardContact(record, contact);
  } else {
    AddressContact(record, contact);
  }
  contact.postalCode = PostalCodeForm(contact.postalCode);
  TakePostalCode(contact);
  TakeTrailingHonorific(type, contact);
  TakeBracketedCompany(type, contact);
  TakePersonAtCompany(type, contact);
  TakeJointHonorific(contact);
  if (IsOrganisation(type, contact)) MakeOrganisation(type, contact);
  TypeWorkNumbers(contact);
  CompleteContact(contact);
}

void CompleteContact(Contact& c) {
  std::tie(c.nameParts.family, c.nameParts.given) = SplitName(c.name);
  std::tie(c.readings.family, c.readings.given) = NameReadings(c);
  c.displayName = DisplayName(c);
  // The reading of what the display name shows: the company's where it shows the company, or a
  // company's reading where nothing else is read.
  const bool byCompany = c.name.empty() && (!c.company.empty() || c.nameReading.empty());
  c.companySortKey = CompanySortKey(c.companyReading);
  c.displayReading = byCompany ? c.companySortKey : c.nameReading;
  c.note = NoteText(c);
  c.jointNameList = SplitJointNames(c.jointNames);
  for (std::u32string& name : c.jointNameList) name = WithoutHonorific(name, c.honorific);
  c.hasAddress = !c.address.empty() || !c.postalCode.empty();
  c.postal.parts = SplitAddress(c.address);
  std::tie(c.postal.number, c.postal.building) = SplitBuilding(c.postal.parts.street);
  c.postal.label = PostalLabel(c.postalCode, c.address);
  for (OtherAddress& other : c.otherAddresses) {
    other.forms.parts = SplitAddress(other.address);
    std::tie(other.forms.number, other.forms.building) = SplitBuilding(other.forms.parts.street);
    other.forms.label = PostalLabel(other.postalCode, other.address);
  }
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

std::u32string PostalLabel(const std::u32string& postalCode, const std::u32string& address) {
  std::u32string label = postalCode;
  if (!label.empty() && label.front() != U'〒') label.insert(0, U"〒");
  if (!address.empty()) label += (label.empty() ? U"" : U"\n") + address;
  return label;
}

std::u32string_view HonorificAtEnd(std::u32string_view name) {
  const std::u32string_view group = EndingOf(name, kGroupHonorifics);
  return group.empty() ? EndingOf(name, kPersonHonorifics) : group;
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
