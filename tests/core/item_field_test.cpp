#include "quarn/item_field.h"

#include <gtest/gtest.h>

#include <string>

#include "capture.h"

namespace quarn {
namespace {

using testing::CapturedOutput;
using testing::LoadBytes;

struct ItemCase {
  const char* name;
  std::string data;
  int result;
  std::int16_t header[4];
  std::int16_t payloadLength;
  std::uint32_t consumed;
};

void PrintTo(const ItemCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadItemFieldTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ReadItemFieldTest, ReadsTheHeaderAsItStandsAndThePayloadItPromises) {
  CapturedOutput output;
  LoadBytes(GetParam().data);
  ItemField field;
  EXPECT_EQ(ReadItemField(field), GetParam().result);
  EXPECT_EQ(field.totalLength, GetParam().header[0]);
  EXPECT_EQ(field.header1, GetParam().header[1]);
  EXPECT_EQ(field.itemType, GetParam().header[2]);
  EXPECT_EQ(field.header3, GetParam().header[3]);
  EXPECT_EQ(BytesConsumed, GetParam().consumed);
  // A field cut short has no payload, so that no caller reads past what was delivered.
  ASSERT_EQ(field.payloadLength, GetParam().payloadLength);
  if (GetParam().result == 1 && field.payloadLength > 0) {
    EXPECT_EQ(std::string(field.Payload(), field.Payload() + field.payloadLength),
              GetParam().data.substr(4, static_cast<std::size_t>(field.payloadLength)));
  }
}

const std::string kTail = "\x24\x22\x24\x24\x24\x26\x24\x28";

INSTANTIATE_TEST_SUITE_P(
    Fields, ReadItemFieldTest,
    ::testing::Values(
        ItemCase{"Payload", std::string("\x08\x00\x12\x00", 4) + kTail, 1, {8, 0, 0x12, 0}, 4, 8},
        ItemCase{"Total4", std::string("\x04\x01\x13\x02", 4) + kTail, 1, {4, 1, 0x13, 2}, 0, 4},
        ItemCase{"Total3", std::string("\x03\x00\x13\x00", 4) + kTail, 1, {3, 0, 0x13, 0}, 0, 4},
        ItemCase{"Total2", std::string("\x02\x00\x13\x00", 4) + kTail, 1, {2, 0, 0x13, 0}, 0, 4},
        ItemCase{"Total1", std::string("\x01\x00\x13\x00", 4) + kTail, 1, {1, 0, 0x13, 0}, 0, 4},
        ItemCase{"Total0", std::string("\x00\x00\x13\x00", 4) + kTail, 1, {0, 0, 0x13, 0}, 0, 4},
        ItemCase{"Total255",
                 std::string("\xff\x00\xff\x00", 4) + std::string(251, 'x') + "rest",
                 1,
                 {255, 0, 255, 0},
                 251,
                 255},
        ItemCase{"EndInsideTheHeader", "\x0a", 0, {10, -1, -1, -1}, 0, 1},
        ItemCase{"EndBeforeTheHeader", "", 1, {-1, -1, -1, -1}, 0, 0},
        ItemCase{"EndInsideAShortHeader", std::string("\x03\x00", 2), 1, {3, 0, -1, -1}, 0, 2},
        ItemCase{"EndInsideThePayload",
                 std::string("\x0a\x00\x13\x00\x24\x22", 6),
                 0,
                 {10, 0, 0x13, 0},
                 0,
                 6}),
    [](const auto& info) { return info.param.name; });

TEST(ReadItemFieldTest, NextFieldFollowsAShortTotal) {
  CapturedOutput output;
  LoadBytes(std::string("\x02\x00\x13\x00\x06\x00\x14\x00\x24\x22", 10));
  ItemField field;
  ASSERT_EQ(ReadItemField(field), 1);
  ASSERT_EQ(ReadItemField(field), 1);
  EXPECT_EQ(field.itemType, 0x14);
  EXPECT_EQ(field.payloadLength, 2);
  EXPECT_EQ(BytesConsumed, 10u);
}

// Fields of every total length, each followed by one byte read with ReadByte, after a lead of
// 0 to 15 such bytes: fields begin and end at every kind of place around the 1024-byte block
// boundaries. The last field is cut by the end of the data.
TEST(ReadItemFieldTest, ReadsFieldsAcrossBlockBoundariesAsTheyStand) {
  CapturedOutput output;
  constexpr char kMark = '\xA5';
  std::string fields;
  for (int total = 0; total < 256; ++total) {
    fields += std::string{static_cast<char>(total), '\x01', static_cast<char>(total / 2), '\x03'};
    for (int i = 4; i < total; ++i) fields += static_cast<char>(i * 13 + total);
    fields += kMark;
  }
  fields += std::string{'\x40', '\x01', '\x12', '\x03', 'a', 'b', 'c'};
  int endingWithTheirBlock = 0;
  for (std::size_t lead = 0; lead < 16; ++lead) {
    const std::string data = std::string(lead, kMark) + fields;
    LoadBytes(data);
    std::size_t at = 0;
    for (; at < lead; ++at) ASSERT_EQ(ReadByte(InputCursor), 0xA5);
    while (at + 4 <= data.size()) {
      const auto total = static_cast<std::uint8_t>(data[at]);
      const std::size_t payload = total > 4 ? total - 4u : 0u;
      const bool whole = at + 4 + payload <= data.size();
      ItemField field;
      ASSERT_EQ(ReadItemField(field), whole ? 1 : 0) << "lead " << lead << ", field at " << at;
      EXPECT_EQ(field.totalLength, total);
      EXPECT_EQ(field.itemType, static_cast<std::uint8_t>(data[at + 2]));
      EXPECT_EQ(field.header3, 3);
      if (!whole) {
        EXPECT_EQ(BytesConsumed, data.size());
        break;
      }
      ASSERT_EQ(field.payloadLength, static_cast<std::int16_t>(payload));
      ASSERT_EQ(std::string(field.Payload(), field.Payload() + payload),
                data.substr(at + 4, payload))
          << "lead " << lead << ", field at " << at;
      at += 4 + payload;
      if (at % 1024 == 0) ++endingWithTheirBlock;
      ASSERT_EQ(ReadByte(InputCursor), 0xA5) << "lead " << lead << ", byte " << at;
      ASSERT_EQ(BytesConsumed, ++at);
    }
  }
  EXPECT_GT(endingWithTheirBlock, 0) << "some field ends with its block";
}

}  // namespace
}  // namespace quarn
