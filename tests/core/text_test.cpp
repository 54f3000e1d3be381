#include "quarn/text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "fixture.h"
#include "quarn/half_width_table.h"
#include "quarn/shift_jis.h"
#include "quarn/text_pieces.h"
#include "run_program.h"

namespace quarn {
namespace {

using fixture::Sjis;
using testing::CapturedOutput;
using testing::Escaped;

std::string Codes(std::initializer_list<std::uint16_t> codes) {
  std::string bytes;
  for (const std::uint16_t code : codes) {
    bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
  }
  return bytes;
}

std::string RenderDevice(CapturedOutput& output, const std::string& bytes) {
  const std::size_t before = output.Text().size();
  PrintDeviceText(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                  static_cast<std::int16_t>(bytes.size()));
  return output.Text().substr(before);
}

struct DeviceCase {
  const char* name;
  std::string stored;
  std::string written;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name;
}

class DeviceTextTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceTextTest, WritesShiftJis) {
  CapturedOutput output;
  EXPECT_EQ(Escaped(RenderDevice(output, GetParam().stored)), Escaped(GetParam().written));
  EXPECT_EQ(halfWidthFromBit15, 0);
  EXPECT_EQ(halfWidthFromBit7, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DeviceTextTest,
    ::testing::Values(
        DeviceCase{"Hiragana", Codes({0x2422}), "\x82\xa0"},
        DeviceCase{"Kanji", Codes({0x3021}), "\x88\x9f"},
        DeviceCase{"LastCellOfTheGrid", Codes({0x7E7E}), "\xef\xfc"},
        DeviceCase{"Bit15AsksForHalfWidth", Codes({0xA422}), "\xb1"},
        DeviceCase{"Bit7AsksForHalfWidth", Codes({0x24A2}), "\xb1"},
        DeviceCase{"BothBits", Codes({0xA4A2}), "\xb1"},
        DeviceCase{"VoicedKanaLosesItsMark", Codes({0xA52C}), "\xb6"},  // ガ
        DeviceCase{"FullWidthLetter", Codes({0xA341}), "A"},
        DeviceCase{"IdeographicSpace", Codes({0xA121}), " "},
        DeviceCase{"KanjiHasNoHalfWidthForm", Codes({0xB021}), "\x88\x9f"},
        DeviceCase{"BackslashHasNoHalfWidthForm", Codes({0xA140}), "\x81\x5f"},
        DeviceCase{"IterationMarkHasNoHalfWidthForm", Codes({0xA133}), "\x81\x52"},
        DeviceCase{"NoJisCode", Codes({0x0041}), "\\x00\\x41"},
        DeviceCase{"NoJisCodeAfterClearingBit15", Codes({0x8041}), "\\x00\\x41"},
        DeviceCase{"RowAboveTheGrid", Codes({0x7F21}), "\\x7f\\x21"},
        DeviceCase{"FillAndControl", Codes({0x0000, 0x0D20, 0x2422, 0x0000}), "\x82\xa0"},
        DeviceCase{"LineBreak", Codes({0x0D21}), "\\n"},
        DeviceCase{"Spaces", Codes({0x1F01, 0x1F02}), "  "},
        DeviceCase{"StoredLineBreakWithBit15IsACharacter", Codes({0x8D21}), "\\x0d\\x21"},
        DeviceCase{"HalfWidthLineBreakCarriesToTheNextCharacter", Codes({0x0DA1, 0x2422}),
                   "\\n\xb1"},
        DeviceCase{"PendingRequestPassesOverControlCodes", Codes({0x0DA1, 0x0D21, 0x2422}),
                   "\\n\\n\xb1"},
        DeviceCase{"RequestIsUsedUpByOneCharacter", Codes({0xA422, 0x2422}), "\xb1\x82\xa0"},
        DeviceCase{"RequestIsUsedUpByAnEscape", Codes({0x8041, 0x2422}), "\\x00\\x41\x82\xa0"},
        DeviceCase{"OddCountEscapesTheLoneByte", std::string("\x24\x22\x30", 3), "\x82\xa0\\x30"},
        DeviceCase{"OneByte", std::string("\x00", 1), "\\x00"}),
    [](const auto& info) { return info.param.name; });

TEST(DeviceTextTest, ZeroOrNegativeCountWritesNothing) {
  CapturedOutput output;
  const std::uint8_t bytes[] = {0x24, 0x22};
  PrintDeviceText(bytes, 0);
  PrintDeviceText(bytes, -2);
  EXPECT_EQ(output.Text(), "");
}

TEST(DeviceTextTest, PendingRequestOutlivesTheCall) {
  CapturedOutput output;
  EXPECT_EQ(RenderDevice(output, Codes({0x2422, 0x0DA1})), "\x82\xa0\\n");
  EXPECT_EQ(halfWidthFromBit7, 1);
  EXPECT_EQ(RenderDevice(output, Codes({0x2422})), "\xb1");
  EXPECT_EQ(halfWidthFromBit7, 0);
}

TEST(DeviceTextTest, MaskHidesCharactersButNotControlCodes) {
  CapturedOutput output;
  RunSettings.mask = 1;
  EXPECT_EQ(RenderDevice(output, Codes({0x2422, 0x2424})), "\x81\x96\x81\x96");
  EXPECT_EQ(RenderDevice(output, Codes({0x0D21, 0x0000, 0x1F01, 0x1F02})), "\\n  ");
  EXPECT_EQ(RenderDevice(output, Codes({0xA422, 0x0041})), "\x81\x96\x81\x96")
      << "masked characters set no request";
  EXPECT_EQ(halfWidthFromBit15, 0);
  EXPECT_EQ(RenderDevice(output, Codes({0x0DA1, 0x2422})), "\\n\x81\x96");
  EXPECT_EQ(halfWidthFromBit7, 1) << "a masked character passes over a pending request";
  RunSettings.mask = 0;
  EXPECT_EQ(RenderDevice(output, Codes({0x2422})), "\xb1");
}

// The control codes share their rows (0x00, 0x0D, 0x1F) with codes that are characters; masked,
// those are stars like any other, attribute bits or not.
TEST(DeviceTextTest, MaskHidesTheOtherCodesOfTheControlRows) {
  CapturedOutput output;
  RunSettings.mask = 1;
  EXPECT_EQ(RenderDevice(output, Codes({0x0D22, 0x0D41, 0x1F00, 0x1F03, 0x0001, 0x8D21, 0x9F01})),
            "\x81\x96\x81\x96\x81\x96\x81\x96\x81\x96\x81\x96\x81\x96");
  EXPECT_EQ(halfWidthFromBit15 | halfWidthFromBit7, 0);
  RunSettings.mask = 0;
}

// The decoding steps for one code, written out without any shortcut: what PrintDeviceText
// must write for that code in every state.
struct StepsSink {
  void Char(std::uint16_t sj) {
    if (sj >= 256) text += static_cast<char>(sj >> 8);
    text += static_cast<char>(sj & 0xFF);
  }
  void LineBreak() { text += "\\n"; }
  void BadCode(std::uint8_t first, std::uint8_t second) {
    BadByte(first);
    BadByte(second);
  }
  void BadByte(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    text += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
  }
  std::string text;
};

// The states a code can meet: mask, pending requests, code page.
struct TextState {
  std::int16_t mask, fromBit15, fromBit7;
  int codePage;
};
constexpr TextState kTextStates[] = {{0, 0, 0, 932}, {0, 1, 0, 932}, {0, 0, 1, 932},
                                     {1, 0, 0, 932}, {1, 0, 1, 932}, {0, 0, 0, 1252},
                                     {0, 1, 0, 1252}};

using Renderer = std::string (*)(CapturedOutput&, const std::string&);

// Renders `codes` from `state` with `render`, and after them the lone byte of an odd count where
// one is given: the text written and the requests left must be those of the decoding steps,
// code by code.
::testing::AssertionResult FollowsTheSteps(CapturedOutput& output, const TextState& state,
                                           const std::vector<std::uint16_t>& codes,
                                           Renderer render = RenderDevice,
                                           std::optional<std::uint8_t> loneByte = {}) {
  const auto set = [&] {
    HostCodePage = state.codePage;
    RunSettings.mask = state.mask;
    halfWidthFromBit15 = state.fromBit15;
    halfWidthFromBit7 = state.fromBit7;
  };
  set();
  StepsSink steps;
  std::string bytes;
  for (const std::uint16_t code : codes) {
    DecodeCode(code, steps);
    bytes += Codes({code});
  }
  if (loneByte) {
    steps.BadByte(*loneByte);
    bytes += static_cast<char>(*loneByte);
  }
  const std::int16_t stepsFlags[] = {halfWidthFromBit15, halfWidthFromBit7};
  set();
  const std::string written = render(output, bytes);
  if (written == steps.text && halfWidthFromBit15 == stepsFlags[0] &&
      halfWidthFromBit7 == stepsFlags[1]) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << Escaped(written) << " and requests " << halfWidthFromBit15 << halfWidthFromBit7
         << " instead of " << Escaped(steps.text) << " and " << stepsFlags[0] << stepsFlags[1]
         << " for " << Escaped(bytes) << ", mask " << state.mask << ", requests " << state.fromBit15
         << state.fromBit7 << ", code page " << state.codePage;
}

TEST(DeviceTextTest, EveryCodeInEveryStateFollowsTheDecodingSteps) {
  CapturedOutput output;
  for (const TextState state : kTextStates) {
    for (unsigned code = 0; code < 0x10000; ++code) {
      ASSERT_TRUE(FollowsTheSteps(output, state, {static_cast<std::uint16_t>(code)}));
    }
  }
  HostCodePage = kShiftJisCodePage;
  ResetRunState();
}

// Long runs of grid codes take the vector path: every code, in every state, within the first
// eight codes of such a run and within the next eight renders as the steps say.
TEST(DeviceTextTest, EveryCodeAmidLongRunsFollowsTheDecodingSteps) {
  CapturedOutput output;
  constexpr std::uint16_t kGrid = 0x3021;  // 亜
  for (const TextState state : kTextStates) {
    for (unsigned code = 0; code < 0x10000; ++code) {
      const auto c = static_cast<std::uint16_t>(code);
      ASSERT_TRUE(FollowsTheSteps(
          output, state,
          {kGrid, kGrid, c, kGrid, kGrid, kGrid, kGrid, kGrid, kGrid, kGrid, kGrid, c, kGrid}));
    }
  }
  HostCodePage = kShiftJisCodePage;
  ResetRunState();
}

// Text of sixteen codes or more takes the vector path for its runs of grid codes and the table
// between them: every code, in every state, inside the first vector, after a run that ends
// inside a vector, and in the tail renders as the steps say.
TEST(DeviceTextTest, EveryCodeInLongTextFollowsTheDecodingSteps) {
  CapturedOutput output;
  constexpr std::uint16_t kGrid = 0x3021;
  for (const TextState state : kTextStates) {
    for (unsigned code = 0; code < 0x10000; ++code) {
      std::vector<std::uint16_t> codes(34, kGrid);
      for (const int place : {3, 20, 31}) codes[place] = static_cast<std::uint16_t>(code);
      ASSERT_TRUE(FollowsTheSteps(output, state, codes));
    }
  }
  HostCodePage = kShiftJisCodePage;
  ResetRunState();
}

// Runs of every length around the vector widths (8 codes, and the 16 from which text takes the
// vector path), each ended by a code of every kind the printer tells apart, after and before
// text that is no run: the output and the requests are those of the steps.
TEST(DeviceTextTest, RunsAroundTheVectorWidthsFollowTheDecodingSteps) {
  constexpr std::uint16_t kEnds[] = {0x0000, 0x2422, 0xA330, 0x24A2, 0x0D21, 0x0DA1, 0x1F01,
                                     0x0D20, 0x0041, 0x8000, 0x7F21, 0x2121, 0x3021};
  CapturedOutput output;
  for (const TextState state : kTextStates) {
    for (int length = 0; length <= 41; ++length) {
      for (const std::uint16_t end : kEnds) {
        std::vector<std::uint16_t> codes = {0xA331, 0x0000};
        codes.insert(codes.end(), static_cast<std::size_t>(length), std::uint16_t{0x4F54});
        codes.push_back(end);
        codes.insert(codes.end(), {0x2422, 0x0000, 0x0000});
        ASSERT_TRUE(FollowsTheSteps(output, state, codes)) << "run of " << length;
        codes.erase(codes.begin(), codes.begin() + 2);
        ASSERT_TRUE(FollowsTheSteps(output, state, codes)) << "run of " << length;
      }
    }
  }
  HostCodePage = kShiftJisCodePage;
  ResetRunState();
}

// The renderers that the programs call inline, into room reserved for the field.
template <char* (*render)(const std::uint8_t*, std::int16_t, char*)>
std::string RenderInto(CapturedOutput& output, const std::string& bytes) {
  const std::size_t before = output.Text().size();
  const auto count = static_cast<std::int16_t>(bytes.size());
  char* out = Out.Reserve(RenderedSizeLimit(count) + kShortTextRoom);
  Out.Commit(render(reinterpret_cast<const std::uint8_t*>(bytes.data()), count, out));
  return output.Text().substr(before);
}
template <int kCount>
char* Fixed(const std::uint8_t* data, std::int16_t count, char* out) {
  EXPECT_EQ(count, kCount);
  return RenderFixedDeviceText<kCount>(data, out);
}
// RenderShortDeviceText as a card printer calls it, told the state as PlainByTable() has it; the
// state it keeps must be what PlainByTable() says after the field.
char* ShortField(const std::uint8_t* data, std::int16_t count, char* out) {
  bool plain = rendering::PlainByTable();
  char* const end = RenderShortDeviceText(data, count, out, plain);
  EXPECT_EQ(plain, rendering::PlainByTable());
  return end;
}

// A directory slot's name and password (8 and 5 codes) and a card item's short text (fewer
// codes than take the vector path, and an odd count): every code, in every state, at the first
// and the last place of the field renders as the steps say.
TEST(DeviceTextTest, EveryCodeInTheInlineRenderersFollowsTheDecodingSteps) {
  struct Field {
    Renderer render;
    int codes;
    bool loneByte;
  };
  const Field fields[] = {{RenderInto<Fixed<16>>, 8, false},
                          {RenderInto<Fixed<10>>, 5, false},
                          {RenderInto<ShortField>, 1, false},
                          {RenderInto<ShortField>, 15, false},
                          {RenderInto<ShortField>, 4, true}};
  CapturedOutput output;
  constexpr std::uint16_t kGrid = 0x3021;
  for (const Field& field : fields) {
    for (const TextState state : kTextStates) {
      for (unsigned code = 0; code < 0x10000; ++code) {
        for (const int place : {0, field.codes - 1}) {
          std::vector<std::uint16_t> codes(static_cast<std::size_t>(field.codes), kGrid);
          codes[static_cast<std::size_t>(place)] = static_cast<std::uint16_t>(code);
          ASSERT_TRUE(
              FollowsTheSteps(output, state, codes, field.render,
                              field.loneByte ? std::optional<std::uint8_t>(0x7F) : std::nullopt))
              << field.codes << " codes, place " << place;
        }
      }
    }
  }
  HostCodePage = kShiftJisCodePage;
  ResetRunState();
}

// A card item's short field is entered at the place its length gives: fields of every length up
// to one past the unrolled sequence, with each kind of code the tables tell apart (a half-width
// line break, which only the steps render, and escapes, whose 8 bytes fill the most room) at
// every place, fields of escapes alone, and each with a lone byte after its codes, render as the
// steps say in every state.
TEST(DeviceTextTest, ShortFieldsOfEveryLengthFollowTheDecodingSteps) {
  constexpr std::uint16_t kKinds[] = {0x0DA1, 0x0041, 0xA331, 0x0D21, 0x0000,
                                      0x1F01, 0x24A2, 0x7E7E, 0x8D21};
  constexpr std::uint16_t kGrid = 0x3021;
  CapturedOutput output;
  for (const TextState state : kTextStates) {
    for (int length = 0; length <= rendering::kShortText / 2 + 1; ++length) {
      const auto size = static_cast<std::size_t>(length);
      ASSERT_TRUE(FollowsTheSteps(output, state, std::vector<std::uint16_t>(size, 0x0041),
                                  RenderInto<ShortField>))
          << length << " escapes";
      ASSERT_TRUE(FollowsTheSteps(output, state, std::vector<std::uint16_t>(size, kGrid),
                                  RenderInto<ShortField>, std::optional<std::uint8_t>(0x41)))
          << length << " codes and a lone byte";
      for (std::size_t place = 0; place < size; ++place) {
        for (const std::uint16_t kind : kKinds) {
          std::vector<std::uint16_t> codes(size, kGrid);
          codes[place] = kind;
          ASSERT_TRUE(FollowsTheSteps(output, state, codes, RenderInto<ShortField>))
              << length << " codes, place " << place;
        }
      }
    }
  }
  HostCodePage = kShiftJisCodePage;
  ResetRunState();
}

// The short field's one test for a code that needs the steps rests on the table: only the
// half-width line break is marked, and no other code renders to more than an escape's 8 bytes.
// Where every code of the longest short field is one, the writes stay within kShortTextRoom.
TEST(DeviceTextTest, ShortFieldsStayWithinTheirRoom) {
  for (unsigned code = 0; code < 0x10000; ++code) {
    const unsigned length = rendering::kPlain.length[code];
    if (code == device_code::kHalfWidthLineBreak) {
      ASSERT_EQ(length, rendering::kBySteps + 2);
    } else {
      ASSERT_LE(length, 8u) << code;
    }
  }
  CapturedOutput output;
  constexpr int kCodes = rendering::kShortText / 2 - 1;
  const std::string field = [] {
    std::string codes;
    for (int i = 0; i < kCodes; ++i) codes += Codes({device_code::kHalfWidthLineBreak});
    return codes;
  }();
  constexpr char kUntouched = '~';
  std::vector<char> room(kShortTextRoom + 16, kUntouched);
  bool plain = true;
  char* const end =
      RenderShortDeviceText(reinterpret_cast<const std::uint8_t*>(field.data()),
                            static_cast<std::int16_t>(field.size()), room.data(), plain);
  std::string expected;
  for (int i = 0; i < kCodes; ++i) expected += "\\n";
  EXPECT_EQ(std::string(room.data(), end), expected);
  EXPECT_FALSE(plain) << "the half-width request is left pending";
  EXPECT_EQ(std::string(room.begin() + kShortTextRoom, room.end()), std::string(16, kUntouched));
  ResetRunState();
}

// The vector conversion of grid runs against the one code at a time: runs of every length up
// to two vectors and a tail, and every code at the places of a vector, of the second one and of
// the tail.
TEST(GridRunTest, VectorPathAgreesWithOneByOne) {
  constexpr std::uint8_t kGrid[] = {0x30, 0x21};
  for (int length = 0; length <= 19; ++length) {
    for (int place = 0; place <= length; ++place) {
      const bool everyCode = length == 19 && (place < 8 || place == 12 || place == 17);
      for (unsigned code = 0; code < 0x10000; code += everyCode ? 1 : 0x10000) {
        std::vector<std::uint8_t> data;
        for (int i = 0; i < length; ++i) data.insert(data.end(), kGrid, kGrid + 2);
        if (place < length) {
          data[2 * place] = static_cast<std::uint8_t>(code >> 8);
          data[2 * place + 1] = static_cast<std::uint8_t>(code & 0xFF);
        }
        char vector[64] = {};
        char single[64] = {};
        const int n = GridRunToShiftJis(data.data(), length, vector);
        ASSERT_EQ(n, GridRunToShiftJisOneByOne(data.data(), length, single))
            << "length " << length << ", code " << code << " at " << place;
        ASSERT_EQ(std::string(vector, 2 * n), std::string(single, 2 * n))
            << "length " << length << ", code " << code << " at " << place;
      }
    }
  }
}

TEST(DeviceTextTest, OtherCodePagesHaveNoHalfWidthForms) {
  CapturedOutput output;
  HostCodePage = 1252;
  EXPECT_EQ(RenderDevice(output, Codes({0xA422, 0x24A2, 0x0DA1, 0x2422})),
            "\x82\xa0\x82\xa0\\n\x82\xa0");
  EXPECT_EQ(halfWidthFromBit7, 0);
  EXPECT_EQ(ToHalfWidth(0x82A0), 0x82A0);
}

// PrintJisChar alone: the step of the printer that takes a code without its attribute bits, so
// that the requests it honours were left by an earlier code or call.
struct JisCharCase {
  const char* name;
  std::uint8_t first, second;
  std::int16_t fromBit15, fromBit7;
  int codePage;
  std::string written;
};

void PrintTo(const JisCharCase& c, std::ostream* os) {
  *os << c.name;
}

class JisCharTest : public ::testing::TestWithParam<JisCharCase> {};

TEST_P(JisCharTest, WritesTheCodeAndClearsThePendingRequests) {
  const JisCharCase& c = GetParam();
  CapturedOutput output;
  HostCodePage = c.codePage;
  halfWidthFromBit15 = c.fromBit15;
  halfWidthFromBit7 = c.fromBit7;
  PrintJisChar(c.first, c.second);
  EXPECT_EQ(Escaped(output.Text()), Escaped(c.written));
  EXPECT_EQ(halfWidthFromBit15, 0);
  EXPECT_EQ(halfWidthFromBit7, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, JisCharTest,
    ::testing::Values(JisCharCase{"Kana", 0x24, 0x22, 0, 0, 932, "\x82\xa0"},
                      JisCharCase{"KanaAfterBit15", 0x24, 0x22, 1, 0, 932, "\xb1"},
                      JisCharCase{"KanaAfterBit7", 0x24, 0x22, 0, 1, 932, "\xb1"},
                      JisCharCase{"LetterAfterBoth", 0x23, 0x41, 1, 1, 932, "A"},
                      JisCharCase{"KanjiHasNoHalfWidthForm", 0x30, 0x21, 1, 0, 932, "\x88\x9f"},
                      JisCharCase{"KanaUnderCodePage1252", 0x24, 0x22, 1, 0, 1252, "\x82\xa0"},
                      JisCharCase{"OutsideTheGrid", 0x7F, 0x21, 0, 0, 932, "\\x7f\\x21"},
                      JisCharCase{"OutsideTheGridAfterARequest", 0x20, 0x41, 0, 1, 932,
                                  "\\x20\\x41"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ByteCase {
  std::string stored;
  std::string written;
};

void PrintTo(const ByteCase& c, std::ostream* os) {
  *os << testing::Escaped(c.stored);
}

class ByteTextTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ByteTextTest, WritesCharactersAndEscapesTheRest) {
  CapturedOutput output;
  PrintByteText(reinterpret_cast<const std::uint8_t*>(GetParam().stored.data()),
                static_cast<std::int16_t>(GetParam().stored.size()));
  EXPECT_EQ(Escaped(output.Text()), Escaped(GetParam().written));
}

INSTANTIATE_TEST_SUITE_P(Bytes, ByteTextTest,
                         ::testing::Values(ByteCase{std::string("A\0B", 3), "AB"},
                                           ByteCase{"\x7f", "\\x7f"}, ByteCase{"\xa0", "\\xa0"},
                                           ByteCase{"\xe0", "\\xe0"}, ByteCase{"\x0a", "\\x0a"},
                                           ByteCase{"\x1f", "\\x1f"}, ByteCase{" ~", " ~"},
                                           ByteCase{"\xa1\xb1\xdf", "\xa1\xb1\xdf"},
                                           ByteCase{"\x80\xff", "\\x80\\xff"}, ByteCase{"", ""}));

// Every byte amid characters and fill, against the steps of DecodeByteText.
TEST(ByteTextTest, EveryByteFollowsTheDecodingSteps) {
  CapturedOutput output;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::string stored = std::string("A\0\xb1", 3) + static_cast<char>(byte) + "Z";
    StepsSink steps;
    DecodeByteText(reinterpret_cast<const std::uint8_t*>(stored.data()),
                   static_cast<std::int16_t>(stored.size()), steps);
    const std::size_t before = output.Text().size();
    PrintByteText(reinterpret_cast<const std::uint8_t*>(stored.data()),
                  static_cast<std::int16_t>(stored.size()));
    ASSERT_EQ(Escaped(output.Text().substr(before)), Escaped(steps.text)) << byte;
  }
}

// A reading's short field is entered at the place its length gives: every byte at the first and
// the last place of fields of every length up to one past the unrolled sequence, against the
// steps of DecodeByteText.
TEST(ByteTextTest, ShortFieldsOfEveryLengthFollowTheDecodingSteps) {
  CapturedOutput output;
  constexpr int kUnrolled = 16;  // fields shorter than this take RenderShortByteText's sequence
  for (int length = 0; length <= kUnrolled; ++length) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (const int place : {0, length - 1}) {
        std::string stored(static_cast<std::size_t>(length), '\xb1');
        if (place >= 0) stored[static_cast<std::size_t>(place)] = static_cast<char>(byte);
        StepsSink steps;
        DecodeByteText(reinterpret_cast<const std::uint8_t*>(stored.data()),
                       static_cast<std::int16_t>(stored.size()), steps);
        const std::string written = RenderInto<RenderShortByteText>(output, stored);
        ASSERT_EQ(Escaped(written), Escaped(steps.text)) << length << " bytes, " << byte;
      }
    }
  }
}

TEST(ByteTextTest, NegativeCountWritesNothing) {
  CapturedOutput output;
  const std::uint8_t bytes[] = {'A'};
  PrintByteText(bytes, -1);
  EXPECT_EQ(output.Text(), "");
}

// Every cell of the 94 x 94 grid converts; where JIS X 0208 assigns a character the result is
// the platform converter's Shift-JIS code for it.
TEST(JisToShiftJisTest, AgreesWithThePlatformOnTheWholeGrid) {
  const iconv_t converter = iconv_open("CP932", "EUC-JP");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::set<std::uint16_t> seen;
  int compared = 0;
  for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
      const std::uint16_t sj = JisToShiftJis(static_cast<std::uint16_t>(j1 << 8 | j2));
      ASSERT_NE(sj, 0);
      seen.insert(sj);
      char euc[2] = {static_cast<char>(j1 | 0x80), static_cast<char>(j2 | 0x80)};
      char out[4];
      char* in = euc;
      char* outPtr = out;
      std::size_t inLeft = 2;
      std::size_t outLeft = sizeof out;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
          outPtr - out == 2 && j1 != 0x2D) {  // row 13 is where vendor mappings differ
        ++compared;
        ASSERT_EQ(sj, static_cast<std::uint8_t>(out[0]) << 8 | static_cast<std::uint8_t>(out[1]))
            << std::hex << j1 << j2;
      }
    }
  }
  iconv_close(converter);
  EXPECT_EQ(seen.size(), 94u * 94u);
  EXPECT_GT(compared, 6000);
  EXPECT_EQ(JisToShiftJis(0x2020), 0);
  EXPECT_EQ(JisToShiftJis(0x217F), 0);
  EXPECT_EQ(JisToShiftJis(0x0041), 0);
}

TEST(HalfWidthTableTest, CoversEvery1ByteCharacterAndEveryKanaOnce) {
  std::set<std::uint16_t> fullCodes;
  std::set<std::uint8_t> halfCodes;
  for (const auto& [full, half] : HalfWidthTable) {
    fullCodes.insert(full);
    halfCodes.insert(half);
    EXPECT_EQ(ToHalfWidth(full), half) << std::hex << full;
  }
  EXPECT_EQ(fullCodes.size(), 272u) << "no full-width code twice";
  EXPECT_EQ(halfCodes.size(), 95u + 63u) << "ASCII 0x20-0x7E and katakana 0xA1-0xDF";
  for (std::uint16_t kana = 0x829F; kana <= 0x82F1; ++kana) EXPECT_TRUE(fullCodes.count(kana));
  for (std::uint16_t kana = 0x8340; kana <= 0x8396; ++kana) {
    if (kana != 0x837F) {
      EXPECT_TRUE(fullCodes.count(kana)) << std::hex << kana;
    }
  }
}

TEST(HalfWidthTableTest, MapsTheNamedForms) {
  struct Pair {
    const char* full;
    const char* half;
  };
  for (const Pair& pair : std::vector<Pair>{
           {"　", " "}, {"０", "0"}, {"Ｚ", "Z"}, {"ａ", "a"}, {"￥", "\\"}, {"￣", "~"},
           {"”", "\""}, {"‘", "`"},  {"。", "｡"}, {"゛", "ﾞ"}, {"゜", "ﾟ"},  {"ー", "ｰ"},
           {"ヲ", "ｦ"}, {"ン", "ﾝ"}, {"ぁ", "ｧ"}, {"っ", "ｯ"}, {"ゃ", "ｬ"},  {"を", "ｦ"},
           {"ん", "ﾝ"}, {"が", "ｶ"}, {"ガ", "ｶ"}, {"ぱ", "ﾊ"}, {"パ", "ﾊ"},  {"ヅ", "ﾂ"},
           {"ゎ", "ﾜ"}, {"ヮ", "ﾜ"}, {"ゐ", "ｲ"}, {"ヰ", "ｲ"}, {"ゑ", "ｴ"},  {"ヱ", "ｴ"},
           {"ヴ", "ｳ"}, {"ヵ", "ｶ"}, {"ヶ", "ｹ"}, {"・", "･"}, {"「", "｢"}}) {
    const std::string full = Sjis(pair.full);
    const std::string half = Sjis(pair.half);
    ASSERT_EQ(full.size(), 2u);
    ASSERT_EQ(half.size(), 1u);
    const auto code = static_cast<std::uint16_t>(static_cast<std::uint8_t>(full[0]) << 8 |
                                                 static_cast<std::uint8_t>(full[1]));
    EXPECT_EQ(ToHalfWidth(code), static_cast<std::uint8_t>(half[0])) << pair.full;
  }
  for (const char* none : {"＼", "～", "ヽ", "ヾ", "ゝ", "ゞ", "亜", "Α", "─"}) {
    const std::string full = Sjis(none);
    const auto code = static_cast<std::uint16_t>(static_cast<std::uint8_t>(full[0]) << 8 |
                                                 static_cast<std::uint8_t>(full[1]));
    EXPECT_EQ(ToHalfWidth(code), code) << none;
  }
}

// Each row of the grid that has 1-byte forms, written out in its own order, against those
// forms: a wrong entry of the table shows as a character out of line.
TEST(HalfWidthTableTest, MapsEachRowInOrder) {
  struct Row {
    const char* full;
    const char* half;
  };
  for (const Row& row : std::vector<Row>{
           {"　０１２３４５６７８９ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ",
            " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
           {"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ", "abcdefghijklmnopqrstuvwxyz"},
           {"！”＃＄％＆’（）＊＋，－．／：；＜＝＞？＠［￥］＾＿‘｛｜｝￣",
            "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
           {"。「」、・ー゛゜", "｡｢｣､･ｰﾞﾟ"},
           {"ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでと"
            "どなにぬねのはばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわゐ"
            "ゑをん",
            "ｧｱｨｲｩｳｪｴｫｵｶｶｷｷｸｸｹｹｺｺｻｻｼｼｽｽｾｾｿｿﾀﾀﾁﾁｯﾂﾂﾃﾃﾄ"
            "ﾄﾅﾆﾇﾈﾉﾊﾊﾊﾋﾋﾋﾌﾌﾌﾍﾍﾍﾎﾎﾎﾏﾐﾑﾒﾓｬﾔｭﾕｮﾖﾗﾘﾙﾚﾛﾜﾜｲ"
            "ｴｦﾝ"},
           {"ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデト"
            "ドナニヌネノハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヰ"
            "ヱヲンヴヵヶ",
            "ｧｱｨｲｩｳｪｴｫｵｶｶｷｷｸｸｹｹｺｺｻｻｼｼｽｽｾｾｿｿﾀﾀﾁﾁｯﾂﾂﾃﾃﾄ"
            "ﾄﾅﾆﾇﾈﾉﾊﾊﾊﾋﾋﾋﾌﾌﾌﾍﾍﾍﾎﾎﾎﾏﾐﾑﾒﾓｬﾔｭﾕｮﾖﾗﾘﾙﾚﾛﾜﾜｲ"
            "ｴｦﾝｳｶｹ"}}) {
    const std::string full = Sjis(row.full);
    const std::string half = Sjis(row.half);
    ASSERT_EQ(full.size(), 2 * half.size()) << row.full;
    for (std::size_t i = 0; i < half.size(); ++i) {
      const auto code = static_cast<std::uint16_t>(static_cast<std::uint8_t>(full[2 * i]) << 8 |
                                                   static_cast<std::uint8_t>(full[2 * i + 1]));
      EXPECT_EQ(ToHalfWidth(code), static_cast<std::uint8_t>(half[i])) << row.full << " at " << i;
    }
  }
}

TEST(RunSettingsTest, ResetSetsTheTextsAndKeepsTheMask) {
  CapturedOutput output;
  RunSettings.mask = 1;
  ResetRunSettings();
  EXPECT_STREQ(RunSettings.separator, ",");
  EXPECT_STREQ(RunSettings.lineEnd, "\n");
  EXPECT_EQ(RunSettings.mask, 1);
}

}  // namespace
}  // namespace quarn
