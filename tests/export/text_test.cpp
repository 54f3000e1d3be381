// Field text: the built-in code page 932 table against the platform's converter, and the
// decoding of stored text into Unicode with its warnings.
#include "quarn/text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "capture.h"
#include "quarn/text_pieces.h"
#include "read/cp932.h"
#include "read/field_text.h"
#include "run_program.h"

namespace quarn::exporter {
namespace {

// The platform's reading of `bytes` as code page 932: one code point, or 0 when it refuses.
char32_t PlatformCp932(iconv_t converter, std::string bytes) {
  char out[8];
  char* in = bytes.data();
  char* outPtr = out;
  std::size_t inLeft = bytes.size();
  std::size_t outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
      outPtr - out != 4) {
    return 0;
  }
  char32_t cp = 0;
  for (int i = 3; i >= 0; --i) cp = cp << 8 | static_cast<unsigned char>(out[i]);
  return cp;
}

TEST(Cp932TableTest, AgreesWithThePlatformConverter) {
  const iconv_t converter = iconv_open("UTF-32LE", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP932 converter";
  int assigned = 0;
  for (unsigned code = 0; code <= 0xEFFF; ++code) {
    const bool single = code < 0x100;
    if (single && !IsByteTextChar(static_cast<std::uint8_t>(code))) continue;
    if (!single && ((code >> 8) < 0x81 || ((code >> 8) > 0x9F && (code >> 8) < 0xE0) ||
                    (code & 0xFF) < 0x40 || (code & 0xFF) == 0x7F || (code & 0xFF) > 0xFC)) {
      continue;
    }
    std::string bytes;
    if (!single) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    const char32_t expected = PlatformCp932(converter, bytes);
    ASSERT_EQ(ShiftJisToUnicode(static_cast<std::uint16_t>(code)), expected) << std::hex << code;
    if (expected != 0) ++assigned;
  }
  iconv_close(converter);
  EXPECT_GT(assigned, 7000);
}

// Past lead byte 0xEF (the user-defined rows 0xF0-0xF9 and the bytes after them) no code is a
// character, though every trail byte there is one the table's rows take.
TEST(Cp932TableTest, NoCharacterPastLeadByteEF) {
  for (unsigned lead = 0xF0; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      ASSERT_EQ(ShiftJisToUnicode(static_cast<std::uint16_t>(lead << 8 | trail)), 0u)
          << std::hex << lead << trail;
    }
  }
}

std::string Codes(std::initializer_list<std::uint16_t> codes) {
  std::string bytes;
  for (const std::uint16_t code : codes) {
    bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
  }
  return bytes;
}

struct DecodeCase {
  const char* name;
  std::string stored;
  StoredText kind;
  std::string utf8;
  std::string warning;  // empty: none
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextTest, GivesUnicodeAndOneWarningPerField) {
  testing::CapturedOutput program;  // the program-start state of the flags and settings
  Diagnostics diagnostics;
  const Text text = DecodeText(reinterpret_cast<const std::uint8_t*>(GetParam().stored.data()),
                               static_cast<std::int16_t>(GetParam().stored.size()), GetParam().kind,
                               100, diagnostics);
  EXPECT_EQ(testing::Escaped(ToUtf8(text)), testing::Escaped(GetParam().utf8));
  if (GetParam().warning.empty()) {
    EXPECT_FALSE(diagnostics.Any());
  } else {
    ASSERT_EQ(diagnostics.Count(), 1u);
    EXPECT_EQ(diagnostics.First().kind, AnomalyKind::kNoCharacter);
    EXPECT_EQ(diagnostics.First().offset, 100u);
    EXPECT_EQ(diagnostics.First().message, GetParam().warning);
  }
}

// The check that identify makes without text must find and report what the decoding does.
TEST_P(DecodeTextTest, CheckWithoutTextReportsAsTheDecodingDoes) {
  testing::CapturedOutput program;
  Diagnostics diagnostics;
  const bool noCharacter = HoldsNoCharacter(
      reinterpret_cast<const std::uint8_t*>(GetParam().stored.data()),
      static_cast<std::int16_t>(GetParam().stored.size()), GetParam().kind, 100, diagnostics);
  EXPECT_EQ(noCharacter, !GetParam().warning.empty());
  EXPECT_EQ(diagnostics.Any() ? diagnostics.First().message : "", GetParam().warning);
}

// The UTF-8 form is the same text, with the same report.
TEST_P(DecodeTextTest, Utf8FormIsTheSameText) {
  testing::CapturedOutput program;
  Diagnostics diagnostics;
  Utf8Text text;
  const bool noCharacter = AppendDecodedUtf8(
      text, reinterpret_cast<const std::uint8_t*>(GetParam().stored.data()),
      static_cast<std::int16_t>(GetParam().stored.size()), GetParam().kind, 100, diagnostics);
  EXPECT_EQ(testing::Escaped(std::string(text.view())), testing::Escaped(GetParam().utf8));
  EXPECT_EQ(noCharacter, !GetParam().warning.empty());
  EXPECT_EQ(diagnostics.Any() ? diagnostics.First().message : "", GetParam().warning);
}

constexpr StoredText kDevice = StoredText::kDevice;
constexpr StoredText kByte = StoredText::kByte;

INSTANTIATE_TEST_SUITE_P(
    Fields, DecodeTextTest,
    ::testing::Values(
        DecodeCase{"KanaAndKanji", Codes({0x2422, 0x3021}), kDevice, "あ亜", ""},
        DecodeCase{"HalfWidthAsked", Codes({0xA422, 0x24A2, 0xA341}), kDevice, "ｱｱA", ""},
        DecodeCase{"HalfWidthYenIsTheCp932Backslash", Codes({0xA16F}), kDevice, "\\", ""},
        DecodeCase{"WaveDashAsCodePage932MapsIt", Codes({0x2141}), kDevice, "\xEF\xBD\x9E", ""},
        DecodeCase{"LineBreaksAreLineFeeds", Codes({0x2422, 0x0D21, 0x0DA1, 0x2422}), kDevice,
                   "あ\n\nｱ", ""},
        DecodeCase{"FillDroppedSpacesKept", Codes({0x0000, 0x1F01, 0x0D20, 0x1F02}), kDevice, "  ",
                   ""},
        DecodeCase{"CodeOutsideTheGrid", Codes({0x0041, 0x2422}), kDevice, "\xEF\xBF\xBDあ",
                   "1 code written as U+FFFD; the first: code 0x0041 (attribute bits cleared) "
                   "is no JIS X 0208 character"},
        DecodeCase{"CodeWithoutACp932Character", Codes({0x7E7E, 0x2922}), kDevice,
                   "\xEF\xBF\xBD\xEF\xBF\xBD",
                   "2 codes written as U+FFFD; the first: Shift-JIS code 0xeffc has no "
                   "character in code page 932"},
        DecodeCase{"OddLastByte", Codes({0x2422}) + "0", kDevice, "あ\xEF\xBF\xBD",
                   "1 code written as U+FFFD; the first: byte 0x30 is no character"},
        // Runs of eight codes of the grid and more are taken whole, up to the first other.
        DecodeCase{"LongRunThenAHalfWidthRequest",
                   Codes({0x2422, 0x3021, 0x2422, 0x3021, 0x2422, 0x3021, 0x2422, 0x3021, 0x2422,
                          0x0DA1, 0x2422, 0x2422}),
                   kDevice, "あ亜あ亜あ亜あ亜あ\nｱあ", ""},
        DecodeCase{"NoCharacterInsideALongRun",
                   Codes({0x2422, 0x2422, 0x2422, 0x2422, 0x2422, 0x2422, 0x2922, 0x2422, 0x2422,
                          0x2422, 0x0000, 0x7E7E}),
                   kDevice, "ああああああ\xEF\xBF\xBDあああ\xEF\xBF\xBD",
                   "2 codes written as U+FFFD; the first: Shift-JIS code 0x8541 has no "
                   "character in code page 932"},
        DecodeCase{"ByteText",
                   std::string("\xb6\xde"
                               "A\0~",
                               5),
                   kByte, "ｶﾞA~", ""},
        DecodeCase{"ByteOutsideTheByteText", "A\x80", kByte, "A\xEF\xBF\xBD",
                   "1 code written as U+FFFD; the first: byte 0x80 is no character"}),
    [](const auto& info) { return info.param.name; });

TEST(DecodeTextTest, MaskedTextIsStarsAndKeepsNoCharacter) {
  testing::CapturedOutput program;
  Diagnostics diagnostics;
  RunSettings.mask = 1;
  const std::string stored = Codes({0x2422, 0x0041, 0x1F01, 0x0000});
  const Text text = DecodeText(reinterpret_cast<const std::uint8_t*>(stored.data()),
                               static_cast<std::int16_t>(stored.size()), kDevice, 0, diagnostics);
  RunSettings.mask = 0;
  EXPECT_EQ(ToUtf8(text), "＊＊ ");
  EXPECT_FALSE(diagnostics.Any());
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0].sjis, 0x8196);
}

// Fill between masked characters is dropped; the other codes of the fill's row are stars.
TEST(DecodeTextTest, MaskedTextDropsFillInsideIt) {
  testing::CapturedOutput program;
  Diagnostics diagnostics;
  RunSettings.mask = 1;
  const std::string stored = Codes({0x0000, 0x2422, 0x0000, 0x0001, 0x0100, 0x2422});
  const Text text = DecodeText(reinterpret_cast<const std::uint8_t*>(stored.data()),
                               static_cast<std::int16_t>(stored.size()), kDevice, 0, diagnostics);
  RunSettings.mask = 0;
  EXPECT_EQ(ToUtf8(text), "＊＊＊＊");
  EXPECT_FALSE(diagnostics.Any());
}

// A code that is no character in the plain state is a "＊" like any other when masked, and the
// check without text says so too.
TEST(DecodeTextTest, CheckOfMaskedTextFindsNoCharacterMissing) {
  testing::CapturedOutput program;
  Diagnostics diagnostics;
  RunSettings.mask = 1;
  const std::string stored = Codes({0x2922, 0x7E7E});
  const bool noCharacter =
      HoldsNoCharacter(reinterpret_cast<const std::uint8_t*>(stored.data()),
                       static_cast<std::int16_t>(stored.size()), kDevice, 0, diagnostics);
  RunSettings.mask = 0;
  EXPECT_FALSE(noCharacter);
  EXPECT_FALSE(diagnostics.Any());
}

// The decoding's steps themselves, as the reference of both forms: each piece as UTF-8, U+FFFD
// for what is no character.
class StepsReference {
 public:
  void Char(std::uint16_t sj) {
    const char32_t cp = ShiftJisToUnicode(sj);
    AppendUtf8(utf8, cp != 0 ? cp : kReplacementChar);
    sjis.push_back(cp != 0 ? sj : '?');
  }
  void LineBreak() {
    utf8 += '\n';
    sjis.push_back('\n');
  }
  void BadCode(std::uint8_t, std::uint8_t) { BadByte(0); }
  void BadByte(std::uint8_t) {
    AppendUtf8(utf8, kReplacementChar);
    sjis.push_back('?');
  }
  std::string utf8;
  std::vector<std::uint16_t> sjis;  // what code page 932 output writes for each character
};

std::vector<std::uint16_t> SjisOf(const Text& text) {
  std::vector<std::uint16_t> codes;
  for (const TextChar& c : text) codes.push_back(c.sjis);
  return codes;
}

// What the decoding leaves behind for the next field: the half-width requests.
std::pair<int, int> PendingHalfWidth() {
  return {halfWidthFromBit15, halfWidthFromBit7};
}

// Every stored code, in each state a field can begin in and between two characters, decodes to
// what the steps give, the same UTF-8 in both forms, with the same report and the same state left
// for the next field; and the UTF-8 form says it may need an escape exactly where a character does.
TEST(Utf8FormTest, EveryCodeInEveryStateAsTheUnicodeForm) {
  testing::CapturedOutput program;
  struct State {
    const char* name;
    int mask, bit15, bit7;
  };
  const State states[] = {{"plain", 0, 0, 0},
                          {"bit 15 pending", 0, 1, 0},
                          {"bit 7 pending", 0, 0, 1},
                          {"masked", 1, 0, 0}};
  for (const State& state : states) {
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
      const std::string stored = Codes({0x2422, static_cast<std::uint16_t>(code), 0x3021});
      const auto* data = reinterpret_cast<const std::uint8_t*>(stored.data());
      const auto count = static_cast<std::int16_t>(stored.size());
      const auto start = [&] {
        RunSettings.mask = state.mask;
        halfWidthFromBit15 = static_cast<std::int16_t>(state.bit15);
        halfWidthFromBit7 = static_cast<std::int16_t>(state.bit7);
      };
      start();
      StepsReference steps;
      DecodeDeviceText(data, count, steps);
      const auto stepsLeft = PendingHalfWidth();
      start();
      Diagnostics unicodeReport;
      const Text unicode = DecodeText(data, count, kDevice, 0, unicodeReport);
      const auto unicodeLeft = PendingHalfWidth();
      start();
      Diagnostics utf8Report;
      Utf8Text utf8;
      AppendDecodedUtf8(utf8, data, count, kDevice, 0, utf8Report);
      bool escapable = false;
      for (const TextChar& c : unicode) escapable = escapable || MayBeEscaped(c.cp);
      ASSERT_EQ(ToUtf8(unicode), steps.utf8) << state.name << " " << std::hex << code;
      ASSERT_EQ(unicodeLeft, stepsLeft) << state.name << " " << std::hex << code;
      ASSERT_EQ(SjisOf(unicode), steps.sjis) << state.name << " " << std::hex << code;
      ASSERT_EQ(utf8.view(), ToUtf8(unicode)) << state.name << " " << std::hex << code;
      ASSERT_EQ(utf8.escapable(), escapable) << state.name << " " << std::hex << code;
      ASSERT_EQ(utf8Report.Any() ? utf8Report.First().message : "",
                unicodeReport.Any() ? unicodeReport.First().message : "")
          << state.name << " " << std::hex << code;
      ASSERT_EQ(PendingHalfWidth(), unicodeLeft) << state.name << " " << std::hex << code;
    }
  }
  RunSettings.mask = 0;
  halfWidthFromBit15 = halfWidthFromBit7 = 0;
}

// 1-byte text, every byte between two characters, and a field of a byte alone.
TEST(Utf8FormTest, EveryByteOfByteTextAsTheUnicodeForm) {
  testing::CapturedOutput program;
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (const std::string& stored : {std::string(1, static_cast<char>(byte)),
                                      "A" + std::string(1, static_cast<char>(byte)) + "\xB1"}) {
      const auto* data = reinterpret_cast<const std::uint8_t*>(stored.data());
      const auto count = static_cast<std::int16_t>(stored.size());
      StepsReference steps;
      DecodeByteText(data, count, steps);
      Diagnostics unicodeReport;
      const Text unicode = DecodeText(data, count, kByte, 0, unicodeReport);
      EXPECT_EQ(ToUtf8(unicode), steps.utf8) << std::hex << byte;
      EXPECT_EQ(SjisOf(unicode), steps.sjis) << std::hex << byte;
      Diagnostics utf8Report;
      Utf8Text utf8;
      AppendDecodedUtf8(utf8, data, count, kByte, 0, utf8Report);
      bool escapable = false;
      for (const TextChar& c : unicode) escapable = escapable || MayBeEscaped(c.cp);
      EXPECT_EQ(utf8.view(), ToUtf8(unicode)) << std::hex << byte;
      EXPECT_EQ(utf8.escapable(), escapable) << std::hex << byte;
      EXPECT_EQ(utf8Report.Count(), unicodeReport.Count()) << std::hex << byte;
    }
  }
}

// Appended texts keep what came before through the growth of the room, and a copy is its own.
TEST(Utf8FormTest, TextsGrowAndCopy) {
  Utf8Text text;
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    const std::string piece = std::to_string(i) + "あ";
    text.Append(piece, i == 50);
    expected += piece;
  }
  EXPECT_EQ(text.view(), expected);
  EXPECT_TRUE(text.escapable());
  Utf8Text copy = text;
  text.clear();
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(text.escapable());
  EXPECT_EQ(copy.view(), expected);
  Utf8Text moved = std::move(copy);
  EXPECT_EQ(moved.view(), expected);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved text is empty
}

TEST(TextFromShiftJisTest, ReadsLabelsOfBothWidths) {
  EXPECT_EQ(ToUtf8(TextFromShiftJis("ZT\x96\xbc\x8eh \xb1\xc4\xde")), "ZT名刺 ｱﾄﾞ");
  const Text text = TextFromShiftJis("\x96\xbc");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].sjis, 0x96BC);
  // A lead byte outside code page 932's rows takes its partner and gives no character, as does
  // one alone at the end.
  EXPECT_EQ(ToUtf8(TextFromShiftJis("\x80\x41\xf0\x40\xa0\x40\x81")), "\uFFFD\uFFFD\uFFFD\uFFFD");
}

// The table's UTF-8 is PutUtf8's for every code point of the plane it holds, and beyond it.
TEST(PutUtf8Test, ByTableAsComputed) {
  for (char32_t cp = 0; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 0x1001) {
    char computed[4];
    char byTable[4];
    const std::string_view expected(computed, PutUtf8(computed, cp) - computed);
    ASSERT_EQ(std::string_view(byTable, PutUtf8ByTable(byTable, cp) - byTable), expected)
        << std::hex << static_cast<std::uint32_t>(cp);
  }
}

TEST(PutUtf8Test, WritesEachLengthUpToItsLastCodePoint) {
  const std::pair<char32_t, const char*> cases[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xD7, "\xC3\x97"},  // ×
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [cp, utf8] : cases) {
    char bytes[4];
    EXPECT_EQ(testing::Escaped(std::string(bytes, PutUtf8(bytes, cp))), testing::Escaped(utf8))
        << std::hex << static_cast<std::uint32_t>(cp);
  }
}

TEST(TextFromUtf8Test, ReadsSequencesOfEachLength) {
  const Text text = TextFromUtf8("Aé名𠮷Z");
  ASSERT_EQ(text.size(), 5u);
  EXPECT_EQ(ToUtf8(text), "Aé名𠮷Z");
  EXPECT_EQ(text[2].sjis, 0x96BC);
}

}  // namespace
}  // namespace quarn::exporter
