// vCard 3.0 (RFC 2426) and vCard 4.0 (RFC 6350), with the readings in the X-PHONETIC
// properties and SORT-STRING or SORT-AS that contacts applications read: one card per record,
// CRLF line ends, lines folded at 75 octets between characters and never before a space.
// No second N of RFC 9554's phonetic alternatives: Radicale refuses a card with one, and khard
// drops it.
#include "writers/vcard.h"

#include <optional>
#include <string>
#include <vector>

#include "contacts/contact.h"
#include "contacts/record_uid.h"
#include "io/output_file.h"

namespace quarn::exporter {
namespace {

constexpr std::size_t kFoldWidth = 75;
constexpr std::size_t kLineRoom = 256;  // most properties fit
constexpr std::string_view kProductId = "PRODID:-//quarn//quarn//EN";

// A text value: backslash, comma, semicolon and line break escaped; the semicolon only where
// `semicolon` asks, as 4.0 asks for it only in the compound properties (N, ADR, ORG), whose
// components it separates, and readers such as ical.js show the escape elsewhere.
void AppendValue(std::string& out, const std::u32string& text, bool semicolon) {
  AppendEach(out, text, 4, [semicolon](char* at, char32_t c) {
    if (c >= 0x80) return PutUtf8ByTable(at, c);
    if (c == U'\\' || c == U',' || (c == U';' && semicolon)) {
      *at++ = '\\';
      *at++ = static_cast<char>(c);
      return at;
    }
    if (c == U'\n') {
      *at++ = '\\';
      *at++ = 'n';
      return at;
    }
    *at = static_cast<char>(c);
    return at + 1;
  });
}

// A parameter value between double quotes, with the caret escapes of RFC 6868.
void AppendQuotedParameter(std::string& out, const std::u32string& text) {
  out += '"';
  AppendEach(out, text, 4, [](char* at, char32_t c) {
    const char caret = c == U'^' ? '^' : c == U'\n' ? 'n' : c == U'"' ? '\'' : '\0';
    if (caret == '\0') return PutUtf8ByTable(at, c);
    *at++ = '^';
    *at++ = caret;
    return at;
  });
  out += '"';
}

// Writes a contact's properties, each made in one line buffer, so that a property costs no
// allocation of its own.
class VcardWriter {
 public:
  VcardWriter(TextOutput& out, const VcardOptions& options)
      : out_(out), options_(options), line_(LineRoom()) {}

  void Write(const Contact& c, const std::string& uid) {
    Line("BEGIN:VCARD");
    Line(version4() ? "VERSION:4.0" : "VERSION:3.0");
    Line(kProductId);
    Begin(version4() ? "UID:urn:uuid:" : "UID:").Add(uid).End();
    if (c.organisation) Line(version4() ? "KIND:org" : "X-ABShowAs:COMPANY");
    Begin("FN:").Plain(c.displayName).End();
    WriteName(c);
    WriteOrganisation(c);
    if (!c.title.empty()) Begin("TITLE:").Plain(c.title).End();
    for (const Telephone& telephone : c.telephones) {
      Begin("TEL").Types(telephone.types).Add(":").Add(telephone.number).End();
    }
    for (const std::string& email : c.emails) {
      const std::string_view type = version4()   ? (c.business ? ";TYPE=work" : "")
                                    : c.business ? ";TYPE=INTERNET,WORK"
                                                 : ";TYPE=INTERNET";
      Begin("EMAIL").Add(type).Add(":").Add(email).End();
    }
    for (const std::string& url : c.urls) Begin("URL:").Add(url).End();
    WriteAddresses(c);
    if (!options_.category.empty()) Begin("CATEGORIES:").Plain(options_.category).End();
    if (!c.note.empty()) Begin("NOTE:").Plain(c.note).End();
    Line("END:VCARD");
  }

 private:
  bool version4() const { return options_.version4; }

  // The property being made: Begin, its pieces, End.
  VcardWriter& Begin(std::string_view start) {
    // Not assign: GCC 12 at -O3 takes that for an overlapping copy (-Wrestrict).
    line_.clear();
    line_.append(start);
    return *this;
  }
  VcardWriter& Add(std::string_view piece) {
    line_.append(piece);
    return *this;
  }
  // A value of a compound property's component.
  VcardWriter& Value(const std::u32string& text) {
    AppendValue(line_, text, true);
    return *this;
  }
  // A value of a property that is not compound.
  VcardWriter& Plain(const std::u32string& text) {
    AppendValue(line_, text, !version4());
    return *this;
  }
  VcardWriter& Quoted(const std::u32string& text) {
    AppendQuotedParameter(line_, text);
    return *this;
  }
  // ";TYPE=" and the types, upper case in 3.0 and lower case in 4.0.
  VcardWriter& Types(unsigned types) {
    // VOICE is the default type of 3.0, and readers such as abook drop a number typed VOICE
    // alone.
    if (types == kVoice && !version4()) return *this;
    static constexpr std::pair<unsigned, std::string_view> kNames[] = {
        {kWork, "WORK"}, {kHome, "HOME"}, {kCell, "CELL"}, {kFax, "FAX"}, {kVoice, "VOICE"}};
    bool first = true;
    for (const auto& [type, name] : kNames) {
      if ((types & type) == 0) continue;
      line_ += first ? ";TYPE=" : ",";
      first = false;
      for (const char c : name) line_ += version4() ? static_cast<char>(c | 0x20) : c;
    }
    return *this;
  }
  void End() { Line(line_); }

  void WriteName(const Contact& c) {
    const auto& [family, given] = c.nameParts;
    const auto& [familyReading, givenReading] = c.readings;
    Begin("N");
    if (version4() && !c.nameReading.empty()) {
      Add(";SORT-AS=")
          .Quoted(givenReading.empty() ? familyReading : familyReading + U"," + givenReading);
    }
    Add(":").Value(family).Add(";").Value(given).Add(";;;").End();
    if (!familyReading.empty()) Begin("X-PHONETIC-LAST-NAME:").Plain(familyReading).End();
    if (!givenReading.empty()) Begin("X-PHONETIC-FIRST-NAME:").Plain(givenReading).End();
    if (version4()) return;
    // The reading of what FN shows, for the applications that sort by SORT-STRING.
    if (!c.displayReading.empty()) Begin("SORT-STRING:").Plain(c.displayReading).End();
  }

  void WriteOrganisation(const Contact& c) {
    if (!c.company.empty() || !c.department.empty()) {
      Begin("ORG");
      if (version4() && !c.companySortKey.empty()) Add(";SORT-AS=").Quoted(c.companySortKey);
      Add(":").Value(c.company);
      if (!c.department.empty()) Add(";").Value(c.department);
      End();
    }
    if (!c.companyReading.empty()) Begin("X-PHONETIC-ORG:").Plain(c.companyReading).End();
  }

  void WriteAddresses(const Contact& c) {
    if (c.hasAddress) WriteAddress(c.postal, c.postalCode);
    for (const OtherAddress& other : c.otherAddresses) WriteAddress(other.forms, other.postalCode);
  }

  void WriteAddress(const ContactAddress& address, const std::u32string& postalCode) {
    const AddressParts& parts = address.parts;
    Begin("ADR").Types(address.type);
    if (version4()) Add(";LABEL=").Quoted(address.label);
    Add(":;;").Value(parts.street).Add(";").Value(parts.locality).Add(";").Value(parts.region);
    Add(";").Value(postalCode).Add(";").End();
    if (!version4()) Begin("LABEL").Types(address.type).Add(":").Plain(address.label).End();
  }

  // The end of the next physical line of `line` from `start`: at most `width` octets, between
  // two characters, and not right before a space, which some readers lose at the fold.
  static std::size_t FoldPoint(std::string_view line, std::size_t start, std::size_t width) {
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
  void Line(std::string_view line) {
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

  // The line buffer, kept from card to card.
  static std::string& LineRoom() {
    thread_local std::string line = [] {
      std::string room;
      room.reserve(kLineRoom);
      return room;
    }();
    return line;
  }

  TextOutput& out_;
  const VcardOptions& options_;
  std::string& line_;
};

}  // namespace

void WriteVcard(FileType type, const Record& record, const std::string& uid,
                const VcardOptions& options, TextOutput& out) {
  thread_local Contact contact;  // its room kept from card to card
  ContactOf(type, record, contact);
  VcardWriter(out, options).Write(contact, uid);
}

void WriteContactVcard(const Contact& contact, const std::string& uid, const VcardOptions& options,
                       TextOutput& out) {
  VcardWriter(out, options).Write(contact, uid);
}

void VcardFolderWriter::OnRecord(Record&& record) {
  if (!HoldsText(record)) {
    empty_.Add(record.offset);
    return;
  }
  const std::string uid = uids_.Next(record);
  std::string written;
  OutputWriter buffer(-1);
  buffer.CaptureTo(&written);
  TextOutput text(buffer, Encoding::kUtf8);
  WriteVcard(type_, record, uid, options_, text);
  buffer.Flush();
  // Each card as -o writes its file: whole or not at all, and never over a name that was
  // taken after the folder was found empty.
  OutputFile file(folder_ + "/" + uid + ".vcf", {}, true);
  OutputWriter out(file.fd());
  out.Write(written);
  out.Flush();
  file.Commit(false);  // the folder is synced once, after the last card
}

}  // namespace quarn::exporter
