// vCard 3.0 (RFC 2426, with the X-PHONETIC properties that contacts applications read) and
// vCard 4.0 (RFC 6350, with the phonetic alternatives of RFC 9554): one card per record, CRLF
// line ends, lines folded at 75 octets between characters and never before a space.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "address_parts.h"
#include "char_forms.h"
#include "contact_fields.h"
#include "record_uid.h"
#include "writers.h"

namespace quarn::exporter {
namespace {

constexpr std::size_t kFoldWidth = 75;
constexpr std::string_view kProductId = "PRODID:-//quarn//quarn//EN";

struct Telephone {
  std::string number;  // DialableForm
  unsigned types;      // TelephoneType bits
};

// The fields of a contact, as Unicode, from either file type.
struct Contact {
  std::u32string name;
  std::u32string nameReading;
  std::u32string company;
  std::u32string companyReading;
  std::u32string department;
  std::u32string title;
  std::vector<Telephone> telephones;
  std::vector<std::string> emails;
  std::vector<std::string> urls;
  std::u32string postalCode;
  std::u32string address;
  std::vector<std::u32string> notes;
  bool business = false;  // a business card: telephone, e-mail and address are of work
};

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

// A name split at its first space, full- or half-width, into family and given name.
std::pair<std::u32string, std::u32string> SplitName(const std::u32string& name) {
  std::size_t space = 0;
  while (space < name.size() && !IsSpace(name[space])) ++space;
  std::size_t given = space;
  while (given < name.size() && IsSpace(name[given])) ++given;
  return {name.substr(0, space), name.substr(given)};
}

// A note line: the label of the field, ": " and its text; the text alone without a label.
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
  AddFreeText(contact, Cell(record, AddressColumn::kTelephone1), U"電話１", true, kVoice);
  AddFreeText(contact, Cell(record, AddressColumn::kTelephone2), U"電話２", true, kVoice);
  contact.postalCode = Cell(record, AddressColumn::kPostalCode);
  contact.address = Cell(record, AddressColumn::kAddress);
  AddFreeText(contact, Cell(record, AddressColumn::kRemarks), U"", false, kVoice);
  if (!Cell(record, AddressColumn::kJointNames).empty()) {
    contact.notes.push_back(NoteLine(U"連名", Cell(record, AddressColumn::kJointNames)));
  }
  // A form of address, not part of the name: a note keeps it through every contacts
  // application and back, where an honorific suffix of N would be shown as part of the name.
  if (!Cell(record, AddressColumn::kHonorific).empty()) {
    contact.notes.push_back(NoteLine(U"敬称", Cell(record, AddressColumn::kHonorific)));
  }
  return contact;
}

// A text value: backslash, comma, semicolon and line break escaped.
std::string Value(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) {
    if (c == U'\\' || c == U',' || c == U';') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == U'\n') {
      out += "\\n";
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

// A parameter value between double quotes, with the caret escapes of RFC 6868.
std::string QuotedParameter(const std::u32string& text) {
  std::string out = "\"";
  for (const char32_t c : text) {
    if (c == U'^') {
      out += "^^";
    } else if (c == U'\n') {
      out += "^n";
    } else if (c == U'"') {
      out += "^'";
    } else {
      AppendUtf8(out, c);
    }
  }
  return out + "\"";
}

// The ISO 15924 script of a reading: katakana, hiragana, or both.
std::string_view ReadingScript(const std::u32string& reading) {
  bool katakana = false;
  bool hiragana = false;
  for (const char32_t c : reading) {
    if (c >= 0x30A1 && c <= 0x30FA) katakana = true;
    if (c >= 0x3041 && c <= 0x3096) hiragana = true;
  }
  return katakana == hiragana ? "Hrkt" : katakana ? "Kana" : "Hira";
}

// The name that FN shows, never empty while the contact holds anything: the name, else the
// company, a reading, an e-mail address, a telephone number, a web address, the address or
// the first note.
std::u32string DisplayName(const Contact& c) {
  for (const std::u32string* text : {&c.name, &c.company, &c.nameReading, &c.companyReading}) {
    if (!text->empty()) return *text;
  }
  const auto ascii = [](const std::string& text) {
    return std::u32string(text.begin(), text.end());
  };
  if (!c.emails.empty()) return ascii(c.emails.front());
  if (!c.telephones.empty()) return ascii(c.telephones.front().number);
  if (!c.urls.empty()) return ascii(c.urls.front());
  for (const std::u32string* text : {&c.department, &c.title, &c.address, &c.postalCode}) {
    if (!text->empty()) return *text;
  }
  return c.notes.empty() ? std::u32string() : c.notes.front();
}

class VcardWriter {
 public:
  VcardWriter(TextOutput& out, const VcardOptions& options) : out_(out), options_(options) {}

  void Write(const Contact& c, const std::string& uid) {
    const std::u32string displayName = DisplayName(c);
    Line("BEGIN:VCARD");
    Line(version4() ? "VERSION:4.0" : "VERSION:3.0");
    Line(std::string(kProductId));
    Line(version4() ? "UID:urn:uuid:" + uid : "UID:" + uid);
    Line("FN:" + Value(displayName));
    WriteName(c);
    WriteOrganisation(c);
    if (!c.title.empty()) Line("TITLE:" + Value(c.title));
    for (const Telephone& telephone : c.telephones) {
      Line("TEL" + TypeParameter(telephone.types) + ":" + telephone.number);
    }
    for (const std::string& email : c.emails) {
      const std::string type = version4()   ? (c.business ? ";TYPE=work" : "")
                               : c.business ? ";TYPE=INTERNET,WORK"
                                            : ";TYPE=INTERNET";
      Line("EMAIL" + type + ":" + email);
    }
    for (const std::string& url : c.urls) Line("URL:" + url);
    WriteAddress(c);
    if (!c.notes.empty()) {
      std::u32string note;
      for (const std::u32string& part : c.notes) note += (note.empty() ? U"" : U"\n") + part;
      Line("NOTE:" + Value(note));
    }
    Line("END:VCARD");
  }

 private:
  bool version4() const { return options_.version4; }

  // ";TYPE=" and the types, upper case in 3.0 and lower case in 4.0.
  std::string TypeParameter(unsigned types) const {
    // VOICE is the default type of 3.0, and readers such as abook drop a number typed VOICE
    // alone.
    if (types == kVoice && !version4()) return "";
    static constexpr std::pair<unsigned, std::string_view> kNames[] = {
        {kWork, "WORK"}, {kHome, "HOME"}, {kCell, "CELL"}, {kFax, "FAX"}, {kVoice, "VOICE"}};
    std::string out;
    for (const auto& [type, name] : kNames) {
      if ((types & type) == 0) continue;
      out += out.empty() ? ";TYPE=" : ",";
      for (const char c : name) out += version4() ? static_cast<char>(c | 0x20) : c;
    }
    return out;
  }

  void WriteName(const Contact& c) {
    const auto [family, given] = SplitName(c.name);
    // A name without a space is the family name alone, and so its reading is the family's.
    auto [familyReading, givenReading] = SplitName(c.nameReading);
    if (!c.name.empty() && given.empty()) familyReading = c.nameReading, givenReading.clear();
    const std::string components = ";;;";
    if (!version4()) {
      Line("N:" + Value(family) + ";" + Value(given) + components);
    } else {
      std::string property = "N";
      if (!c.nameReading.empty()) {
        const std::u32string sortAs =
            givenReading.empty() ? familyReading : familyReading + U"," + givenReading;
        property += ";ALTID=1;SORT-AS=" + QuotedParameter(sortAs);
      }
      Line(property + ":" + Value(family) + ";" + Value(given) + components);
      if (!c.nameReading.empty()) {
        Line("N;ALTID=1;PHONETIC=script;SCRIPT=" + std::string(ReadingScript(c.nameReading)) + ":" +
             Value(familyReading) + ";" + Value(givenReading) + components);
      }
    }
    if (!familyReading.empty()) Line("X-PHONETIC-LAST-NAME:" + Value(familyReading));
    if (!givenReading.empty()) Line("X-PHONETIC-FIRST-NAME:" + Value(givenReading));
    if (version4()) return;
    // The reading of what FN shows, for the applications that sort by SORT-STRING.
    const bool byCompany = c.name.empty() && (!c.company.empty() || c.nameReading.empty());
    const std::u32string& sortString = byCompany ? c.companyReading : c.nameReading;
    if (!sortString.empty()) Line("SORT-STRING:" + Value(sortString));
  }

  void WriteOrganisation(const Contact& c) {
    if (!c.company.empty() || !c.department.empty()) {
      std::string property = "ORG";
      if (version4() && !c.companyReading.empty()) {
        property += ";SORT-AS=" + QuotedParameter(c.companyReading);
      }
      std::string value = Value(c.company);
      if (!c.department.empty()) {
        // Two appends, not ";" + temporary: GCC 12 warns of an overlap (-Wrestrict) in the
        // inlined concatenation that cannot happen.
        value += ';';
        value += Value(c.department);
      }
      Line(property + ":" + value);
    }
    if (!c.companyReading.empty()) Line("X-PHONETIC-ORG:" + Value(c.companyReading));
  }

  void WriteAddress(const Contact& c) {
    if (c.postalCode.empty() && c.address.empty()) return;
    std::u32string label = c.postalCode.empty() ? U"" : U"〒" + c.postalCode;
    if (!c.address.empty()) label += (label.empty() ? U"" : U"\n") + c.address;
    const AddressParts parts = SplitAddress(c.address);
    const std::string value = ";;" + Value(parts.street) + ";" + Value(parts.locality) + ";" +
                              Value(parts.region) + ";" + Value(c.postalCode) + ";";
    const std::string type = c.business ? (version4() ? ";TYPE=work" : ";TYPE=WORK") : "";
    if (version4()) {
      Line("ADR" + type + ";LABEL=" + QuotedParameter(label) + ":" + value);
    } else {
      Line("ADR" + type + ":" + value);
      Line("LABEL" + type + ":" + Value(label));
    }
  }

  // The end of the next physical line of `line` from `start`: at most `width` octets, between
  // two characters, and not right before a space, which some readers lose at the fold.
  static std::size_t FoldPoint(const std::string& line, std::size_t start, std::size_t width) {
    const auto charStart = [&](std::size_t at) {
      while ((static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
      return at;
    };
    const auto beforeSpace = [&](std::size_t at) {
      return line[at] == ' ' || line.compare(at, 3, "\xE3\x80\x80") == 0;
    };
    const std::size_t first = charStart(start + width);
    for (std::size_t end = first; end > start; end = charStart(end - 1)) {
      if (!beforeSpace(end)) return end;
    }
    return first;  // nothing but spaces: a fold before one cannot be helped
  }

  // One content line, folded unless the options say not to: a continuation begins with a
  // space.
  void Line(const std::string& line) {
    std::size_t start = 0;
    std::size_t width = kFoldWidth;
    while (options_.fold && line.size() - start > width) {
      const std::size_t end = FoldPoint(line, start, width);
      out_.Raw(std::string_view(line).substr(start, end - start));
      out_.Raw("\r\n ");
      start = end;
      width = kFoldWidth - 1;
    }
    out_.Raw(std::string_view(line).substr(start));
    out_.Raw("\r\n");
  }

  TextOutput& out_;
  VcardOptions options_;
};

bool HoldsText(const Record& record) {
  for (const std::optional<Text>& cell : record.cells) {
    if (cell && !cell->empty()) return true;
  }
  return false;
}

}  // namespace

bool WriteVcard(FileType type, const Record& record, const VcardOptions& options, TextOutput& out) {
  if (!HoldsText(record)) return false;
  VcardWriter(out, options)
      .Write(type == FileType::kCards ? CardContact(record) : AddressContact(record),
             RecordUid(type, record));
  return true;
}

void VcardFolderWriter::OnRecord(Record&& record) {
  std::string written;
  OutputWriter buffer(-1);
  buffer.CaptureTo(&written);
  TextOutput text(buffer, Encoding::kUtf8);
  if (!WriteVcard(type_, record, options_, text)) {
    empty_.Add(record.offset);
    return;
  }
  buffer.Flush();
  const std::string path = folder_ + "/" + RecordUid(type_, record) + ".vcf";
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             std::fclose);
  if (!file || std::fwrite(written.data(), 1, written.size(), file.get()) != written.size() ||
      std::fflush(file.get()) != 0) {
    throw OutputError();
  }
}

}  // namespace quarn::exporter
