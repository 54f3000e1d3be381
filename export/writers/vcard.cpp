// vCard 3.0 (RFC 2426, with the X-PHONETIC properties that contacts applications read) and
// vCard 4.0 (RFC 6350, with the phonetic alternatives of RFC 9554): one card per record, CRLF
// line ends, lines folded at 75 octets between characters and never before a space.
#include "writers/vcard.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contacts/address_parts.h"
#include "contacts/char_forms.h"
#include "contacts/contact.h"
#include "contacts/contact_fields.h"
#include "contacts/record_uid.h"

namespace quarn::exporter {
namespace {

constexpr std::size_t kFoldWidth = 75;
constexpr std::string_view kProductId = "PRODID:-//quarn//quarn//EN";

// A text value: backslash, comma, semicolon and line break escaped.
std::string Value(const std::u32string& text) {
  std::string out;
  AppendEach(out, text, 4, [](char* at, char32_t c) {
    if (c == U'\\' || c == U',' || c == U';') {
      *at++ = '\\';
      *at++ = static_cast<char>(c);
      return at;
    }
    if (c == U'\n') {
      *at++ = '\\';
      *at++ = 'n';
      return at;
    }
    return PutUtf8(at, c);
  });
  return out;
}

// A parameter value between double quotes, with the caret escapes of RFC 6868.
std::string QuotedParameter(const std::u32string& text) {
  std::string out = "\"";
  AppendEach(out, text, 4, [](char* at, char32_t c) {
    const char caret = c == U'^' ? '^' : c == U'\n' ? 'n' : c == U'"' ? '\'' : '\0';
    if (caret == '\0') return PutUtf8(at, c);
    *at++ = '^';
    *at++ = caret;
    return at;
  });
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
    const std::u32string note = NoteText(c);
    if (!note.empty()) Line("NOTE:" + Value(note));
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
    const auto [familyReading, givenReading] = NameReadings(c);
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

}  // namespace

bool WriteVcard(FileType type, const Record& record, const VcardOptions& options, TextOutput& out) {
  if (!HoldsText(record)) return false;
  VcardWriter(out, options).Write(ContactOf(type, record), RecordUid(type, record));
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
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenOutputFile(path.c_str()),
                                                             std::fclose);
  if (!file || std::fwrite(written.data(), 1, written.size(), file.get()) != written.size() ||
      std::fflush(file.get()) != 0) {
    throw OutputError();
  }
}

}  // namespace quarn::exporter
