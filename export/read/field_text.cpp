#include "read/field_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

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

// What a stored code gives in the plain state, as one 4-byte store writes it: up to three bytes
// of UTF-8 (the characters of code page 932 all lie in the Basic Multilingual Plane), their
// count, whether the character MayBeEscaped, and kBySteps for the codes that the table does not
// read: those that are no character, and those that leave the plain state.
namespace utf8_entry {
constexpr std::uint32_t kEscapable = 1u << 24;
constexpr std::uint32_t kBySteps = 1u << 25;
constexpr std::uint32_t kLengthShift = 30;  // the top bits, so that one shift reads the count

constexpr std::uint32_t Of(char32_t cp) {
  std::uint32_t bytes = 0;
  int length = 0;
  if (cp < 0x80) {
    bytes = cp;
    length = 1;
  } else if (cp < 0x800) {
    bytes = (0xC0 | cp >> 6) | (0x80 | (cp & 0x3F)) << 8;
    length = 2;
  } else {
    bytes = (0xE0 | cp >> 12) | (0x80 | (cp >> 6 & 0x3F)) << 8 | (0x80 | (cp & 0x3F)) << 16;
    length = 3;
  }
  return bytes | static_cast<std::uint32_t>(length) << kLengthShift |
         (MayBeEscaped(cp) ? kEscapable : 0);
}

// The entry of the Shift-JIS code `sj`, or kBySteps where code page 932 has no character for it.
std::uint32_t OfShiftJis(std::uint16_t sj, const std::array<char16_t, 1 << 16>& unicode) {
  return sj != 0 && unicode[sj] != 0 ? Of(unicode[sj]) : kBySteps;
}

// Writes the entry's bytes at `at`, which has room for four; returns their end.
inline char* Put(char* at, std::uint32_t entry) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &entry, sizeof entry);
  } else {
    for (int i = 0; i < 3; ++i) at[i] = static_cast<char>(entry >> (8 * i));
  }
  return at + (entry >> kLengthShift);
}
}  // namespace utf8_entry

// What a control code gives by the decoding's own steps, when they leave the state as it was.
class ControlCodeReading {
 public:
  explicit ControlCodeReading(std::uint16_t code) {
    const std::int16_t bit15 = halfWidthFromBit15;
    const std::int16_t bit7 = halfWidthFromBit7;
    halfWidthFromBit15 = halfWidthFromBit7 = 0;
    control_ = DecodeControlCode(code, *this);
    stays_ = (halfWidthFromBit15 | halfWidthFromBit7) == 0;
    halfWidthFromBit15 = bit15;
    halfWidthFromBit7 = bit7;
  }
  // The entry of the control code, or kBySteps for a code that is none or changes the state.
  std::uint32_t Entry() const {
    if (!control_ || !stays_) return utf8_entry::kBySteps;
    return chars_ == 0 ? 0 : utf8_entry::Of(cp_);
  }

  void Char(std::uint16_t sj) { Take(ShiftJisToUnicode(sj)); }
  void LineBreak() { Take(U'\n'); }

 private:
  void Take(char32_t cp) {
    cp_ = cp;
    ++chars_;
  }
  bool control_ = false;
  bool stays_ = true;
  int chars_ = 0;
  char32_t cp_ = 0;
};

// The entry of every stored code of device text in the plain state: what CharacterTable holds
// for the codes of the grid (with and without attribute bits), as the decoding's plain state
// reads it, and the control codes, all in the rows 0x00, 0x0D and 0x1F, that keep that state.
// Every other code takes the steps.
const std::uint32_t* BuildUtf8OfDeviceCode() {
  static std::array<std::uint32_t, 1 << 16> table;
  table.fill(utf8_entry::kBySteps);
  const std::array<char16_t, 1 << 16>& unicode = UnicodeOfShiftJis();
  for (unsigned first = 0x21; first <= 0x7E; ++first) {
    for (unsigned second = 0x21; second <= 0x7E; ++second) {
      for (const unsigned bits : {0x0000, 0x0080, 0x8000, 0x8080}) {
        const unsigned code = (first << 8 | second) | bits;
        table[code] = utf8_entry::OfShiftJis(CharacterTable[code], unicode);
      }
    }
  }
  for (const unsigned row : {0x00, 0x0D, 0x1F}) {
    for (unsigned second = 0; second < 0x100; ++second) {
      const auto code = static_cast<std::uint16_t>(row << 8 | second);
      if (CharacterTable[code] == 0) table[code] = ControlCodeReading(code).Entry();
    }
  }
  table[device_code::kFill] = 0;
  return table.data();
}

// The table above, built at the first call; a call costs a test.
inline const std::uint32_t* Utf8OfDeviceCode() {
  static const std::uint32_t* const kTable = BuildUtf8OfDeviceCode();
  return kTable;
}

// The entry of every byte of 1-byte text: fill gives nothing, a character its UTF-8, any other
// byte takes the steps.
const std::uint32_t* BuildUtf8OfTextByte() {
  static std::array<std::uint32_t, 256> table;
  for (unsigned byte = 1; byte < table.size(); ++byte) {
    table[byte] =
        IsByteTextChar(static_cast<std::uint8_t>(byte))
            ? utf8_entry::OfShiftJis(static_cast<std::uint16_t>(byte), UnicodeOfShiftJis())
            : utf8_entry::kBySteps;
  }
  return table.data();
}

inline const std::uint32_t* Utf8OfTextByte() {
  static const std::uint32_t* const kTable = BuildUtf8OfTextByte();
  return kTable;
}

// What a stored code gives in the plain state as Text, from its UTF-8 entry: its character, as
// one 8-byte store writes it over a TextChar, and in the bytes after the character's (a
// TextChar's padding) how many characters it gives, none or one, and whether it takes the steps.
struct CharEntry {
  char32_t cp = 0;
  std::uint16_t sjis = 0;
  std::uint8_t chars = 0;
  std::uint8_t bySteps = 0;
};
static_assert(sizeof(CharEntry) == sizeof(TextChar) &&
              offsetof(CharEntry, sjis) == offsetof(TextChar, sjis));

// `sj`: the code's Shift-JIS code, 0 for a control code, which gives an ASCII character.
CharEntry CharEntryOf(std::uint32_t entry, std::uint16_t sj,
                      const std::array<char16_t, 1 << 16>& unicode) {
  if ((entry & utf8_entry::kBySteps) != 0) return {0, 0, 0, 1};
  if ((entry >> utf8_entry::kLengthShift) == 0) return {};
  if (sj == 0) {
    const char32_t ascii = entry & 0x7F;
    return {ascii, static_cast<std::uint16_t>(ascii), 1, 0};
  }
  return {unicode[sj], sj, 1, 0};
}

// The entries of every stored code of device text and of every byte of 1-byte text.
const CharEntry* BuildCharsOfDeviceCode() {
  static std::array<CharEntry, 1 << 16> table;
  const std::uint32_t* entries = Utf8OfDeviceCode();
  for (unsigned code = 0; code < table.size(); ++code) {
    table[code] = CharEntryOf(entries[code], CharacterTable[code], UnicodeOfShiftJis());
  }
  return table.data();
}
const CharEntry* BuildCharsOfTextByte() {
  static std::array<CharEntry, 256> table;
  const std::uint32_t* entries = Utf8OfTextByte();
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    table[byte] = CharEntryOf(entries[byte], static_cast<std::uint16_t>(byte), UnicodeOfShiftJis());
  }
  return table.data();
}
inline const CharEntry* CharsOfDeviceCode() {
  static const CharEntry* const kTable = BuildCharsOfDeviceCode();
  return kTable;
}
inline const CharEntry* CharsOfTextByte() {
  static const CharEntry* const kTable = BuildCharsOfTextByte();
  return kTable;
}

// The most characters that `count` stored bytes decode to: one per code, and one for a last
// byte without a partner.
std::size_t MostChars(std::int16_t count, StoredText kind) {
  if (count <= 0) return 0;
  return kind == StoredText::kByte ? static_cast<std::size_t>(count)
                                   : static_cast<std::size_t>(count + 1) / 2;
}

// The most bytes of UTF-8 that `count` stored bytes decode to, and one more for the last
// character's 4-byte store.
std::size_t MostUtf8Bytes(std::int16_t count, StoredText kind) {
  return 3 * MostChars(count, kind) + 1;
}

// What the decoding keeps of each character: nothing (a check), the characters, or their UTF-8.
struct KeepNothing {
  void Keep(char32_t, std::uint16_t) {}
};

struct KeepChars {
  void Keep(char32_t cp, std::uint16_t sj) { *at++ = {cp, sj}; }
  TextChar* at;
};

// `at` has room for four bytes more than the characters kept take.
struct KeepUtf8 {
  void Keep(char32_t cp, std::uint16_t) {
    const std::uint32_t entry = utf8_entry::Of(cp);
    at = utf8_entry::Put(at, entry);
    escapable = escapable || (entry & utf8_entry::kEscapable) != 0;
  }
  char* at;
  bool escapable = false;
};

// Collects the pieces of one field into `keep`. The codes that are no character go to a count
// apart, so that the sink itself can live in registers while the decoding runs.
template <class Keeper>
class CharSink {
 public:
  using Why = NoCharacterCount::Why;
  CharSink(Keeper keep, NoCharacterCount& count) : keep(keep), count_(count) {}

  void Char(std::uint16_t sj) {
    const char16_t cp = unicode_[sj];
    if (cp == 0) {
      Replace(Why::kNoCp932, sj);
    } else {
      keep.Keep(cp, sj);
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
  void LineBreak() { keep.Keep(U'\n', '\n'); }
  void BadCode(std::uint8_t first, std::uint8_t second) {
    Replace(Why::kBadCode, static_cast<unsigned>(first << 8 | second));
  }
  void BadByte(std::uint8_t byte) { Replace(Why::kBadByte, byte); }

  Keeper keep;

 private:
  void Replace(Why why, unsigned code) {
    count_.Count(why, code);
    keep.Keep(kReplacementChar, kReplacementSjis);
  }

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

// The field's UTF-8 at `at` by the tables, a code at a time, with the marks of the entries
// gathered; kBySteps among them when the steps must decode the field instead.
struct TableReading {
  char* end;
  std::uint32_t marks;
};
// The code stored big-endian at `at`, read as one 2-byte load.
inline std::uint16_t StoredCode(const std::uint8_t* at) {
  std::uint16_t code;
  std::memcpy(&code, at, sizeof code);
  if constexpr (std::endian::native == std::endian::little) {
    code = static_cast<std::uint16_t>(code << 8 | code >> 8);
  }
  return code;
}

// With `kWrite` false only the marks are gathered: a check of the field.
template <bool kWrite>
TableReading ReadByTable(const std::uint8_t* data, std::int16_t count, StoredText kind, char* at) {
  std::uint32_t marks = 0;
  const auto take = [&](std::uint32_t entry) {
    if constexpr (kWrite) at = utf8_entry::Put(at, entry);
    marks |= entry;
  };
  if (count <= 0) return {at, 0};
  if (kind == StoredText::kByte) {
    const std::uint32_t* entries = Utf8OfTextByte();
    const std::uint8_t* const end = data + count;
    for (; end - data >= 2; data += 2) {
      take(entries[data[0]]);
      take(entries[data[1]]);
    }
    if (data != end) take(entries[*data]);
    return {at, marks};
  }
  if (!InPlainState() || count % 2 != 0) return {at, utf8_entry::kBySteps};
  const std::uint32_t* entries = Utf8OfDeviceCode();
  // Two codes a turn: the loop's own test and step are a fifth of a code's cost.
  const std::uint8_t* const end = data + count;
  for (; end - data >= 4; data += 4) {
    take(entries[StoredCode(data)]);
    take(entries[StoredCode(data + 2)]);
  }
  if (data != end) take(entries[StoredCode(data)]);
  return {at, marks};
}

// The field's characters at `at` by the tables, as ReadByTable reads its UTF-8; the end, or
// nullptr when the steps must decode the field instead.
TextChar* ReadCharsByTable(const std::uint8_t* data, std::int16_t count, StoredText kind,
                           TextChar* at) {
  if (count <= 0) return at;
  std::uint8_t bySteps = 0;
  const auto take = [&](const CharEntry& entry) {
    std::memcpy(static_cast<void*>(at), &entry, sizeof entry);
    at += entry.chars;
    bySteps |= entry.bySteps;
  };
  if (kind == StoredText::kByte) {
    const CharEntry* entries = CharsOfTextByte();
    for (const std::uint8_t* end = data + count; data != end; ++data) take(entries[*data]);
  } else {
    if (!InPlainState() || count % 2 != 0) return nullptr;
    const CharEntry* entries = CharsOfDeviceCode();
    for (const std::uint8_t* end = data + count; data != end; data += 2) {
      take(entries[StoredCode(data)]);
    }
  }
  return bySteps == 0 ? at : nullptr;
}

}  // namespace

std::u32string ToUnicode(const Text& text) {
  std::u32string unicode(text.size(), U'\0');
  std::transform(text.begin(), text.end(), unicode.begin(), [](const TextChar& c) { return c.cp; });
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
  if (const TextChar* end = ReadCharsByTable(data, count, kind, text.data() + start)) {
    text.resize(static_cast<std::size_t>(end - text.data()));
    return false;
  }
  NoCharacterCount noCharacter;
  CharSink<KeepChars> sink({text.data() + start}, noCharacter);
  Decode(data, count, kind, sink);
  text.resize(static_cast<std::size_t>(sink.keep.at - text.data()));
  noCharacter.ReportTo(diagnostics, where);
  return noCharacter.Any();
}

bool AppendDecodedUtf8(Utf8Text& text, const std::uint8_t* data, std::int16_t count,
                       StoredText kind, std::uint32_t where, Diagnostics& diagnostics) {
  char* const start = text.Room(MostUtf8Bytes(count, kind));
  const TableReading read = ReadByTable<true>(data, count, kind, start);
  if ((read.marks & utf8_entry::kBySteps) == 0) {
    text.Commit(read.end, (read.marks & utf8_entry::kEscapable) != 0);
    return false;
  }
  NoCharacterCount noCharacter;
  CharSink<KeepUtf8> sink({start}, noCharacter);
  Decode(data, count, kind, sink);
  text.Commit(sink.keep.at, sink.keep.escapable);
  noCharacter.ReportTo(diagnostics, where);
  return noCharacter.Any();
}

bool HoldsNoCharacter(const std::uint8_t* data, std::int16_t count, StoredText kind,
                      std::uint32_t where, Diagnostics& diagnostics) {
  // A field that the tables read whole holds only characters.
  if ((ReadByTable<false>(data, count, kind, nullptr).marks & utf8_entry::kBySteps) == 0) {
    return false;
  }
  NoCharacterCount noCharacter;
  CharSink<KeepNothing> sink({}, noCharacter);
  Decode(data, count, kind, sink);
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

const std::uint32_t* Utf8OfPlane0() {
  static std::array<std::uint32_t, 0x10000> table;
  static_assert(utf8_entry::kLengthShift == 30);  // as PutUtf8ByTable reads it
  for (char32_t cp = 0; cp < table.size(); ++cp)
    table[cp] = utf8_entry::Of(cp) & ~utf8_entry::kEscapable;
  return table.data();
}

void Utf8Text::Grow(std::size_t least) {
  const std::size_t capacity = std::max(least, 2 * capacity_);
  // new char[] leaves the bytes unset as make_unique_for_overwrite would, which the libc++ of
  // Debian's Emscripten lacks.
  std::unique_ptr<char[]> bytes(new char[capacity + kReadable]);
  if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, PutUtf8(bytes, cp));
}

void AppendUtf8(std::string& out, const Text& text) {
  AppendEach(out, text, 4, [](char* at, const TextChar& c) { return PutUtf8ByTable(at, c.cp); });
}

std::string ToUtf8(const Text& text) {
  std::string out;
  AppendUtf8(out, text);
  return out;
}

}  // namespace quarn::exporter
