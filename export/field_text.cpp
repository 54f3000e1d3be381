#include "field_text.h"

#include <bitset>

#include "cp932.h"
#include "messages.h"
#include "quarn/output.h"
#include "quarn/text_pieces.h"

namespace quarn::exporter {
namespace {

constexpr std::uint16_t kReplacementSjis = '?';

// Counts the codes of one field that are no character, so that the field gets one report naming
// the first of them; the report's text is made only where it is wanted.
class NoCharacterCount {
 public:
  bool Any() const { return replaced_ != 0; }
  void ReportTo(Diagnostics& diagnostics, std::uint32_t where) const {
    if (replaced_ == 0) return;
    diagnostics.Report(AnomalyKind::kNoCharacter, where, [&] {
      return Say(replaced_ == 1 ? "{0} code written as U+FFFD; the first: {1}"
                                : "{0} codes written as U+FFFD; the first: {1}",
                 {std::to_string(replaced_), FirstText()});
    });
  }

 protected:
  enum class Why { kNoCp932, kBadCode, kBadByte };
  void Count(Why why, unsigned code) {
    if (replaced_++ != 0) return;
    firstWhy_ = why;
    firstCode_ = code;
  }

 private:
  std::string FirstText() const {
    switch (firstWhy_) {
      case Why::kNoCp932:
        return Say("Shift-JIS code {0} has no character in code page 932", {Hex(firstCode_, 4)});
      case Why::kBadCode:
        return Say("code {0} (attribute bits cleared) is no JIS X 0208 character",
                   {Hex(firstCode_, 4)});
      case Why::kBadByte:
        return Say("byte {0} is no character", {Hex(firstCode_)});
    }
    return {};
  }

  int replaced_ = 0;
  Why firstWhy_ = Why::kNoCp932;
  unsigned firstCode_ = 0;
};

// Whether code page 932 has a character for each Shift-JIS code: a bit each, so that a check
// of a field without decoding it reads a table small enough to stay in the nearest cache.
const std::bitset<1 << 16>& Cp932Characters() {
  static const std::bitset<1 << 16> kHas = [] {
    std::bitset<1 << 16> has;
    for (unsigned code = 0; code < has.size(); ++code) {
      has[code] = ShiftJisToUnicode(static_cast<std::uint16_t>(code)) != 0;
    }
    return has;
  }();
  return kHas;
}

// Collects the pieces of one field as Unicode, or with `kKeepText` false only checks them.
template <bool kKeepText>
class UnicodeSink : public NoCharacterCount {
 public:
  explicit UnicodeSink(Text* text) : text_(text) {}

  void Char(std::uint16_t sj) {
    if constexpr (kKeepText) {
      const char32_t cp = ShiftJisToUnicode(sj);
      if (cp == 0) {
        Replace(Why::kNoCp932, sj);
      } else {
        text_->push_back({cp, sj});
      }
    } else if (!has_[sj]) {
      Replace(Why::kNoCp932, sj);
    }
  }
  void LineBreak() {
    if constexpr (kKeepText) text_->push_back({U'\n', '\n'});
  }
  void BadCode(std::uint8_t first, std::uint8_t second) {
    Replace(Why::kBadCode, static_cast<unsigned>(first << 8 | second));
  }
  void BadByte(std::uint8_t byte) { Replace(Why::kBadByte, byte); }

 private:
  void Replace(Why why, unsigned code) {
    Count(why, code);
    if constexpr (kKeepText) text_->push_back({kReplacementChar, kReplacementSjis});
  }

  Text* text_;
  const std::bitset<1 << 16>& has_ = Cp932Characters();
};

template <class Sink>
void Decode(const std::uint8_t* data, std::int16_t count, StoredText kind, Sink& sink) {
  if (kind == StoredText::kDevice) {
    DecodeDeviceText(data, count, sink);
  } else {
    DecodeByteText(data, count, sink);
  }
}

}  // namespace

std::string Hex(unsigned value, int digits) {
  std::string text = "0x";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    text += kHexDigits[(value >> shift) & 0xF];
  return text;
}

Text DecodeText(const std::uint8_t* data, std::int16_t count, StoredText kind, std::uint32_t where,
                Diagnostics& diagnostics) {
  Text text;
  AppendDecodedText(text, data, count, kind, where, diagnostics);
  return text;
}

bool AppendDecodedText(Text& text, const std::uint8_t* data, std::int16_t count, StoredText kind,
                       std::uint32_t where, Diagnostics& diagnostics) {
  UnicodeSink<true> sink(&text);
  Decode(data, count, kind, sink);
  sink.ReportTo(diagnostics, where);
  return sink.Any();
}

bool HoldsNoCharacter(const std::uint8_t* data, std::int16_t count, StoredText kind,
                      std::uint32_t where, Diagnostics& diagnostics) {
  UnicodeSink<false> sink(nullptr);
  Decode(data, count, kind, sink);
  sink.ReportTo(diagnostics, where);
  return sink.Any();
}

Text TextFromShiftJis(std::string_view sjis) {
  Text text;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    std::uint16_t code = static_cast<std::uint8_t>(sjis[i]);
    if (code >= 0x80 && !(code >= 0xA1 && code <= 0xDF) && i + 1 < sjis.size()) {
      code = static_cast<std::uint16_t>(code << 8 | static_cast<std::uint8_t>(sjis[++i]));
    }
    const char32_t cp = ShiftJisToUnicode(code);
    text.push_back(cp != 0 ? TextChar{cp, code} : TextChar{kReplacementChar, kReplacementSjis});
  }
  return text;
}

Text TextFromUnicode(std::u32string_view unicode) {
  // Code page 932 by Unicode character, built from the forward table once.
  static const std::vector<std::uint16_t> kCodes = [] {
    std::vector<std::uint16_t> codes(0x10000);
    for (unsigned code = 1; code <= 0xFFFF; ++code) {
      const char32_t cp = ShiftJisToUnicode(static_cast<std::uint16_t>(code));
      if (cp != 0 && cp < codes.size() && codes[cp] == 0)
        codes[cp] = static_cast<std::uint16_t>(code);
    }
    return codes;
  }();
  Text text;
  for (const char32_t cp : unicode) {
    const std::uint16_t code = cp < kCodes.size() ? kCodes[cp] : 0;
    text.push_back({cp, code != 0 ? code : kReplacementSjis});
  }
  return text;
}

Text TextFromUtf8(std::string_view utf8) {
  std::u32string unicode;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    unicode += cp;
    i += length;
  }
  return TextFromUnicode(unicode);
}

Text TextFromAscii(std::string_view ascii) {
  Text text;
  for (const char c : ascii)
    text.push_back({static_cast<unsigned char>(c), static_cast<unsigned char>(c)});
  return text;
}

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, PutUtf8(bytes, cp));
}

std::string ToUtf8(const Text& text) {
  std::string out;
  for (const TextChar& c : text) AppendUtf8(out, c.cp);
  return out;
}

}  // namespace quarn::exporter
