#include "read/field_text.h"

#include <array>
#include <bitset>

#include "base/messages.h"
#include "quarn/output.h"
#include "quarn/shift_jis.h"
#include "quarn/text_pieces.h"
#include "read/cp932.h"

namespace quarn::exporter {
namespace {

constexpr std::uint16_t kReplacementSjis = '?';

// Counts the codes of one field that are no character, so that the field gets one report naming
// the first of them; the report's text is made only where it is wanted.
class NoCharacterCount {
 public:
  enum class Why { kNoCp932, kBadCode, kBadByte };
  void Count(Why why, unsigned code) {
    if (replaced_++ != 0) return;
    firstWhy_ = why;
    firstCode_ = code;
  }
  bool Any() const { return replaced_ != 0; }
  void ReportTo(Diagnostics& diagnostics, std::uint32_t where) const {
    if (replaced_ == 0) return;
    diagnostics.Report(AnomalyKind::kNoCharacter, where, [&] {
      return Say(replaced_ == 1 ? "{0} code written as U+FFFD; the first: {1}"
                                : "{0} codes written as U+FFFD; the first: {1}",
                 {std::to_string(replaced_), FirstText()});
    });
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

// The Unicode character of each Shift-JIS code, 0 where code page 932 has none: one lookup per
// character instead of ShiftJisToUnicode's tests. Only the rows that hold characters are
// written, so that the rest of the table is never touched.
const std::array<char16_t, 1 << 16>& UnicodeOfShiftJis() {
  static std::array<char16_t, 1 << 16> table;  // zero-initialised: no character
  static const bool kFilled = [] {
    const auto fill = [](unsigned code) {
      table[code] = static_cast<char16_t>(ShiftJisToUnicode(static_cast<std::uint16_t>(code)));
    };
    for (unsigned code = 0; code < 0x100; ++code) fill(code);
    for (unsigned lead = 0x81; lead <= 0xEF; lead = lead == 0x9F ? 0xE0 : lead + 1) {
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) fill(lead << 8 | trail);
    }
    return true;
  }();
  static_cast<void>(kFilled);
  return table;
}

// Whether the decoding of device text, starting now, is in its plain state: nothing masked, no
// half-width form pending, and the code page the one that CharacterTable serves whole.
bool InPlainState() {
  return RunSettings.mask == 0 && (halfWidthFromBit15 | halfWidthFromBit7) == 0 &&
         HostCodePage == kShiftJisCodePage;
}

// The stored codes that the plain state reads as a character of code page 932, and fill, which
// it drops: a bit each, so that a check of a field reads a table that stays in the nearest
// cache. None of them changes the state.
const std::bitset<1 << 16>& PlainCharacterCodes() {
  static const std::bitset<1 << 16> kKnown = [] {
    const std::array<char16_t, 1 << 16>& unicode = UnicodeOfShiftJis();
    std::bitset<1 << 16> known;
    for (unsigned code = 0; code < known.size(); ++code) {
      const std::uint16_t sj = CharacterTable[code];
      known[code] = code == device_code::kFill || (sj != 0 && unicode[sj] != 0);
    }
    return known;
  }();
  return kKnown;
}

// The most characters that `count` stored bytes decode to: one per code, and one for a last
// byte without a partner.
std::size_t MostChars(std::int16_t count, StoredText kind) {
  if (count <= 0) return 0;
  return kind == StoredText::kByte ? static_cast<std::size_t>(count)
                                   : static_cast<std::size_t>(count + 1) / 2;
}

// Collects the pieces of one field as Unicode at `at`, which has room for MostChars, or with
// `kKeepText` false only checks them. The codes that are no character go to a count apart, so
// that the sink itself can live in registers while the decoding runs.
template <bool kKeepText>
class UnicodeSink {
 public:
  using Why = NoCharacterCount::Why;
  UnicodeSink(TextChar* at, NoCharacterCount& count) : at_(at), count_(count) {}

  void Char(std::uint16_t sj) {
    const char16_t cp = unicode_[sj];
    if (cp == 0) {
      Replace(Why::kNoCp932, sj);
    } else if constexpr (kKeepText) {
      *at_++ = {cp, sj};
    }
  }
  // Codes of the grid, as Char would take them one by one: the decoding's plain state gives
  // the Shift-JIS code of each.
  int GridRun(const std::uint8_t* data, int codes) {
    int n = 0;
    for (; n < codes && IsGridByte(data[2 * n]) && IsGridByte(data[2 * n + 1]); ++n) {
      Char(JisToShiftJis(static_cast<std::uint16_t>(data[2 * n] << 8 | data[2 * n + 1])));
    }
    return n;
  }
  void LineBreak() {
    if constexpr (kKeepText) *at_++ = {U'\n', '\n'};
  }
  void BadCode(std::uint8_t first, std::uint8_t second) {
    Replace(Why::kBadCode, static_cast<unsigned>(first << 8 | second));
  }
  void BadByte(std::uint8_t byte) { Replace(Why::kBadByte, byte); }

  TextChar* end() const { return at_; }

 private:
  void Replace(Why why, unsigned code) {
    count_.Count(why, code);
    if constexpr (kKeepText) *at_++ = {kReplacementChar, kReplacementSjis};
  }

  TextChar* at_;
  NoCharacterCount& count_;
  const char16_t* unicode_ = UnicodeOfShiftJis().data();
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

std::u32string ToUnicode(const Text& text) {
  std::u32string unicode;
  unicode.reserve(text.size());
  for (const TextChar& c : text) unicode += c.cp;
  return unicode;
}

Text DecodeText(const std::uint8_t* data, std::int16_t count, StoredText kind, std::uint32_t where,
                Diagnostics& diagnostics) {
  Text text;
  AppendDecodedText(text, data, count, kind, where, diagnostics);
  return text;
}

bool AppendDecodedText(Text& text, const std::uint8_t* data, std::int16_t count, StoredText kind,
                       std::uint32_t where, Diagnostics& diagnostics) {
  const std::size_t start = text.size();
  text.resize(start + MostChars(count, kind));
  NoCharacterCount noCharacter;
  UnicodeSink<true> sink(text.data() + start, noCharacter);
  Decode(data, count, kind, sink);
  text.resize(static_cast<std::size_t>(sink.end() - text.data()));
  noCharacter.ReportTo(diagnostics, where);
  return noCharacter.Any();
}

bool HoldsNoCharacter(const std::uint8_t* data, std::int16_t count, StoredText kind,
                      std::uint32_t where, Diagnostics& diagnostics) {
  // The codes that the plain state reads as they are, from the start, need no decoding; the
  // decoding takes over from the first other, in the state it would have reached there.
  int plain = 0;
  if (kind == StoredText::kDevice && InPlainState()) {
    const std::bitset<1 << 16>& known = PlainCharacterCodes();
    while (plain + 1 < count && known[data[plain] << 8 | data[plain + 1]]) plain += 2;
  }
  NoCharacterCount noCharacter;
  UnicodeSink<false> sink(nullptr, noCharacter);
  Decode(data + plain, static_cast<std::int16_t>(count - plain), kind, sink);
  noCharacter.ReportTo(diagnostics, where);
  return noCharacter.Any();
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

void AppendUtf8(std::string& out, const Text& text) {
  AppendEach(out, text, 4, [](char* at, const TextChar& c) { return PutUtf8(at, c.cp); });
}

std::string ToUtf8(const Text& text) {
  std::string out;
  AppendUtf8(out, text);
  return out;
}

}  // namespace quarn::exporter
