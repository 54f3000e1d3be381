// vCard 3.0 (RFC 2426, with the X-PHONETIC properties that contacts applications read) and
// vCard 4.0 (RFC 6350): one card per record, lines folded at 75 octets, CRLF line ends.
#include <optional>
#include <string>
#include <vector>

#include "writers.h"

namespace quarn::exporter {
namespace {

constexpr std::size_t kFoldWidth = 75;

// The fields of a contact, as Unicode, from either file type.
struct Contact {
  std::u32string name;
  std::u32string nameReading;
  std::u32string honorific;
  std::u32string company;
  std::u32string companyReading;
  std::u32string department;
  std::u32string title;
  std::vector<std::u32string> telephones;
  std::u32string postalCode;
  std::u32string address;
  std::vector<std::u32string> notes;
  bool business = false;  // a business card: telephone and address are of work
};

std::u32string Unicode(const Text& text) {
  std::u32string out;
  for (const TextChar& c : text) out += c.cp;
  return out;
}

std::u32string Cell(const Record& record, int column) {
  return record.cells[column] ? Unicode(*record.cells[column]) : std::u32string();
}

// The full-width katakana (or punctuation) of each half-width katakana U+FF61-U+FF9F.
constexpr char16_t kFullWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
constexpr char32_t kHalfVoiced = 0xFF9E;
constexpr char32_t kHalfSemiVoiced = 0xFF9F;

bool TakesVoicedMark(char32_t full) {
  return (full >= 0x30AB && full <= 0x30C8 && full != 0x30C3) || (full >= 0x30CF && full <= 0x30DB);
}
bool TakesSemiVoicedMark(char32_t full) {
  return full >= 0x30CF && full <= 0x30DB;
}

// Half-width katakana to full-width, a sound mark joined with the kana before it (ｶﾞ → ガ).
std::u32string ToFullWidthKana(const std::u32string& text) {
  std::u32string out;
  bool joinable = false;  // the last character is a kana converted here, still without a mark
  for (const char32_t c : text) {
    const char32_t previous = joinable ? out.back() : 0;
    joinable = false;
    if (c < 0xFF61 || c > 0xFF9F) {
      out += c;
    } else if (c == kHalfVoiced && previous == 0x30A6) {
      out.back() = 0x30F4;  // ヴ
    } else if (c == kHalfVoiced && TakesVoicedMark(previous)) {
      out.back() = previous + 1;
    } else if (c == kHalfSemiVoiced && TakesSemiVoicedMark(previous)) {
      out.back() = previous + 2;
    } else {
      out += kFullWidthKana[c - 0xFF61];
      joinable = true;
    }
  }
  return out;
}

bool IsSpace(char32_t c) {
  return c == U' ' || c == 0x3000;
}

// A name split at its first space, full- or half-width, into family and given name.
std::pair<std::u32string, std::u32string> SplitName(const std::u32string& name) {
  std::size_t space = 0;
  while (space < name.size() && !IsSpace(name[space])) ++space;
  std::size_t given = space;
  while (given < name.size() && IsSpace(name[given])) ++given;
  return {name.substr(0, space), name.substr(given)};
}

// The columns of the two file types, as records.h names them.
enum CardColumn {
  kCompanyReading,
  kNameReading,
  kCompany,
  kName,
  kTelephone,
  kDepartment,
  kJobTitle,
  kCardPostalCode,
  kCardAddress,
  kFirstOther,
  kCardColumnCount = 15,
};
enum AddressColumn {
  kReading,
  kAddressName,
  kAddressCompany,
  kDepartmentPosition,
  kHonorific,
  kTelephone1,
  kTelephone2,
  kAddressPostalCode,
  kAddressAddress,
  kRemarks,
  kJointNames,
};

Contact CardContact(const Record& record) {
  Contact contact;
  contact.business = true;
  contact.companyReading = ToFullWidthKana(Cell(record, kCompanyReading));
  contact.nameReading = ToFullWidthKana(Cell(record, kNameReading));
  contact.company = Cell(record, kCompany);
  contact.name = Cell(record, kName);
  contact.department = Cell(record, kDepartment);
  contact.title = Cell(record, kJobTitle);
  contact.postalCode = Cell(record, kCardPostalCode);
  contact.address = Cell(record, kCardAddress);
  for (const Item& item : record.items) {
    if (item.column == kTelephone && !item.text.empty()) {
      contact.telephones.push_back(Unicode(item.text));
    }
  }
  // "その他 N: ", as the labelled listing names the free items.
  for (int column = kFirstOther; column < static_cast<int>(record.cells.size()); ++column) {
    const std::u32string text = Cell(record, column);
    if (text.empty()) continue;
    const std::u32string label = column < kCardColumnCount
                                     ? U"その他 " + std::u32string(1, U'1' + (column - kFirstOther))
                                     : U"column 15";
    contact.notes.push_back(label + U": " + text);
  }
  return contact;
}

Contact AddressContact(const Record& record) {
  Contact contact;
  contact.nameReading = ToFullWidthKana(Cell(record, kReading));
  contact.name = Cell(record, kAddressName);
  contact.company = Cell(record, kAddressCompany);
  contact.title = Cell(record, kDepartmentPosition);
  contact.honorific = Cell(record, kHonorific);
  for (const int column : {kTelephone1, kTelephone2}) {
    if (!Cell(record, column).empty()) contact.telephones.push_back(Cell(record, column));
  }
  contact.postalCode = Cell(record, kAddressPostalCode);
  contact.address = Cell(record, kAddressAddress);
  if (!Cell(record, kRemarks).empty()) contact.notes.push_back(Cell(record, kRemarks));
  if (!Cell(record, kJointNames).empty()) {
    contact.notes.push_back(U"連名: " + Cell(record, kJointNames));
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

class VcardWriter {
 public:
  VcardWriter(TextOutput& out, bool version4) : out_(out), version4_(version4) {}

  void Write(const Contact& c) {
    Line("BEGIN:VCARD");
    Line(version4_ ? "VERSION:4.0" : "VERSION:3.0");
    Line("FN:" + Value(c.name.empty() ? c.company : c.name));
    WriteName(c);
    WriteOrganisation(c);
    if (!c.title.empty()) Line("TITLE:" + Value(c.title));
    for (const std::u32string& telephone : c.telephones) {
      Line("TEL" + Type(c, "WORK,VOICE", "work,voice") + ":" + Value(telephone));
    }
    WriteAddress(c);
    if (!c.notes.empty()) {
      std::u32string note;
      for (const std::u32string& part : c.notes) note += (note.empty() ? U"" : U"\n") + part;
      Line("NOTE:" + Value(note));
    }
    Line("END:VCARD");
  }

 private:
  std::string Type(const Contact& c, std::string_view three, std::string_view four) const {
    if (!c.business) return "";
    return ";TYPE=" + std::string(version4_ ? four : three);
  }

  void WriteName(const Contact& c) {
    const auto [family, given] = SplitName(c.name);
    const auto [familyReading, givenReading] = SplitName(c.nameReading);
    std::string property = "N";
    if (version4_ && !c.nameReading.empty()) {
      property +=
          ";SORT-AS=" + QuotedParameter(givenReading.empty() ? familyReading
                                                             : familyReading + U"," + givenReading);
    }
    Line(property + ":" + Value(family) + ";" + Value(given) + ";;;" + Value(c.honorific));
    if (version4_) return;
    if (!familyReading.empty()) Line("X-PHONETIC-LAST-NAME:" + Value(familyReading));
    if (!givenReading.empty()) Line("X-PHONETIC-FIRST-NAME:" + Value(givenReading));
  }

  void WriteOrganisation(const Contact& c) {
    if (c.company.empty() && c.department.empty()) return;
    std::string property = "ORG";
    if (version4_ && !c.companyReading.empty()) {
      property += ";SORT-AS=" + QuotedParameter(c.companyReading);
    }
    std::string value = Value(c.company);
    if (!c.department.empty()) {
      value += ';';
      value += Value(c.department);
    }
    Line(property + ":" + value);
    if (!c.companyReading.empty()) Line("X-PHONETIC-ORG:" + Value(c.companyReading));
  }

  void WriteAddress(const Contact& c) {
    if (c.postalCode.empty() && c.address.empty()) return;
    std::u32string label = c.postalCode.empty() ? U"" : U"〒" + c.postalCode;
    if (!c.address.empty()) label += (label.empty() ? U"" : U"\n") + c.address;
    const std::string value = ";;" + Value(c.address) + ";;;" + Value(c.postalCode) + ";";
    const std::string type = Type(c, "WORK", "work");
    if (version4_) {
      Line("ADR" + type + ";LABEL=" + QuotedParameter(label) + ":" + value);
    } else {
      Line("ADR" + type + ":" + value);
      Line("LABEL" + type + ":" + Value(label));
    }
  }

  // One content line, folded: at most 75 octets a line, a continuation beginning with a
  // space, no UTF-8 character split.
  void Line(const std::string& line) {
    std::size_t start = 0;
    std::size_t width = kFoldWidth;
    while (line.size() - start > width) {
      std::size_t end = start + width;
      while ((static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
      out_.Raw(std::string_view(line).substr(start, end - start));
      out_.Raw("\r\n ");
      start = end;
      width = kFoldWidth - 1;
    }
    out_.Raw(std::string_view(line).substr(start));
    out_.Raw("\r\n");
  }

  TextOutput& out_;
  bool version4_;
};

}  // namespace

void WriteVcard(FileType type, const Record& record, bool version4, TextOutput& out) {
  VcardWriter(out, version4)
      .Write(type == FileType::kCards ? CardContact(record) : AddressContact(record));
}

}  // namespace quarn::exporter
