// How the card and directory walks end: the kind of end and where the last record began, which
// quarn reports, and what the visitor saw on the way.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "fixture.h"
#include "quarn/card_walk.h"
#include "quarn/directory_walk.h"

namespace quarn {
namespace {

using fixture::BuildFixture;
using testing::CapturedOutput;
using testing::LoadBytes;

class CardCounter final : public CardVisitor {
 public:
  void OnCardBegin(std::uint32_t, std::uint16_t, std::uint64_t) override { ++begun; }
  void OnCardItem(std::uint32_t, const ItemField&) override { ++items; }
  void OnCardEnd(CardEnd how) override { cut += how == CardEnd::kDataEnded ? 1 : 0; }
  int begun = 0;
  int items = 0;
  int cut = 0;
};

struct CardWalkCase {
  const char* name;
  std::string records;  // after the 62-byte file header
  CardWalkEnd how;
  std::uint32_t record;
  int cards;
  int items;
};

class CardWalkTest : public ::testing::TestWithParam<CardWalkCase> {};

TEST_P(CardWalkTest, EndsAsTheDataSays) {
  const CardWalkCase& c = GetParam();
  CapturedOutput output;
  LoadBytes(std::string(kCardFileHeaderSize, '\0') + c.records);
  SkipCardFileHeader();
  CardCounter counter;
  const CardWalkStop stop = WalkCards(counter);
  EXPECT_EQ(stop.how, c.how);
  EXPECT_EQ(stop.record, c.record);
  EXPECT_EQ(counter.begun, c.cards);
  EXPECT_EQ(counter.items, c.items);
  EXPECT_EQ(counter.cut, c.how == CardWalkEnd::kDataEndedInCard ? 1 : 0);
}

// A card of 10 bytes: its length word and one item of 4 payload bytes.
const std::string kCard("\x0A\x00\x08\x00\x13\x00\x24\x22\x24\x24", 10);
const std::string kEndMark("\x00\x00", 2);

INSTANTIATE_TEST_SUITE_P(
    Ends, CardWalkTest,
    ::testing::Values(
        CardWalkCase{"EndMarkFirst", kEndMark + "after", CardWalkEnd::kEndMark, 62, 0, 0},
        CardWalkCase{"EndMarkAfterTwoCards", kCard + kCard + kEndMark, CardWalkEnd::kEndMark, 82, 2,
                     2},
        CardWalkCase{"NoRecords", "", CardWalkEnd::kDataEnd, 62, 0, 0},
        CardWalkCase{"LengthWordCut", kCard + "\x05", CardWalkEnd::kDataEnd, 72, 1, 1},
        // A length word read whole with nothing after it begins a card, which the data cuts.
        CardWalkCase{"NothingAfterTheLengthWord", kCard.substr(0, 2), CardWalkEnd::kDataEndedInCard,
                     62, 1, 0},
        CardWalkCase{"ItemCut", kCard + kCard.substr(0, 7), CardWalkEnd::kDataEndedInCard, 72, 2,
                     1}),
    [](const auto& info) { return info.param.name; });

// Every event of a card walk as a line: offsets, lengths, ends, each item's header and payload.
struct CardEvents {
  void OnCardBegin(std::uint32_t offset, std::uint16_t length, std::uint64_t end) {
    seen += "card " + std::to_string(offset) + " " + std::to_string(length) + " " +
            std::to_string(end) + "\n";
  }
  void OnCardItem(std::uint32_t offset, const ItemField& item) {
    seen += "item " + std::to_string(offset);
    for (const int field :
         {item.totalLength, item.header1, item.itemType, item.header3, item.payloadLength}) {
      seen += " " + std::to_string(field);
    }
    seen += " [" +
            std::string(reinterpret_cast<const char*>(item.Payload()),
                        static_cast<std::size_t>(item.payloadLength)) +
            "]\n";
  }
  void OnCardEnd(CardEnd how) { seen += how == CardEnd::kDataEnded ? "cut\n" : "end\n"; }
  std::string seen;
};

// The events of one walk over `file`, its stop and where the cursor was left.
template <CardWalkStop (*walk)(CardEvents&)>
std::string CardWalkEvents(const std::string& file) {
  LoadBytes(file);
  SkipCardFileHeader();
  CardEvents events;
  const CardWalkStop stop = walk(events);
  return events.seen + "stop " + std::to_string(static_cast<int>(stop.how)) + " " +
         std::to_string(stop.record) + ", cursor " + std::to_string(BytesConsumed) + " " +
         std::to_string(InputCursor->GetPosition());
}

// The walk over records and items in place reports what the walk through the cursor does, on a
// file with every shape of record and item and on each of its cuts: an end at any byte lands
// in a length word, an item header, a payload, or the last byte the in-place span leaves out.
TEST(CardWalkTest, InPlaceWalkReportsWhatTheCursorReads) {
  CapturedOutput output;
  const std::string file = BuildFixture(
      "zeros 62 record { item 0x10 { bytes \"ABC\" } item 0x13 \"山田\" } "
      "record { item 0x13 len=0 { } item 0x14 len=3 { } item 0x15 len=4 { } item 0x16 \"部\" } "
      "u16 2 u16 1 item 0x12 \"社\" u16 6 item 0x18 \"東京都\" "
      "record len=9 { item 0x13 \"甲\" item 0x14 \"乙\" } "
      "record { item 0x11 { bytes \"ﾔﾏﾀﾞ\" } } u16 0 record { item 0x13 \"後\" }");
  for (std::size_t cut = kCardFileHeaderSize; cut <= file.size(); ++cut) {
    const std::string part = file.substr(0, cut);
    ASSERT_EQ(CardWalkEvents<WalkCardsInPlace<CardEvents>>(part),
              CardWalkEvents<WalkCardsOf<CardEvents>>(part))
        << "cut at " << cut;
  }
}

class SlotCounter final : public DirectoryVisitor {
 public:
  void OnEntry(const DirectoryEntry&) override { ++whole; }
  void OnTruncatedEntry(std::uint32_t, std::uint8_t, int bodyBytes) override {
    truncatedBody = bodyBytes;
  }
  int whole = 0;
  int truncatedBody = -1;
};

struct DirectoryWalkCase {
  std::size_t size;
  DirectoryWalkEnd how;
  int whole;
  int truncatedBody;  // -1: no slot cut short
};

class DirectoryWalkTest : public ::testing::TestWithParam<DirectoryWalkCase> {};

TEST_P(DirectoryWalkTest, EndsAtTheEndOfTheData) {
  const DirectoryWalkCase& c = GetParam();
  CapturedOutput output;
  LoadBytes(std::string(c.size, '\x06'));
  SlotCounter counter;
  EXPECT_EQ(WalkDirectory(counter), c.how);
  EXPECT_EQ(counter.whole, c.whole);
  EXPECT_EQ(counter.truncatedBody, c.truncatedBody);
  EXPECT_EQ(BytesConsumed, c.size);
}

// 38 slots are 1026 bytes: one of them lies across the first block's end.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DirectoryWalkTest,
    ::testing::Values(DirectoryWalkCase{0, DirectoryWalkEnd::kDataEnd, 0, -1},
                      DirectoryWalkCase{54, DirectoryWalkEnd::kDataEnd, 2, -1},
                      DirectoryWalkCase{1026, DirectoryWalkEnd::kDataEnd, 38, -1},
                      DirectoryWalkCase{28, DirectoryWalkEnd::kDataEndedInSlot, 1, 0},
                      DirectoryWalkCase{1036, DirectoryWalkEnd::kDataEndedInSlot, 38, 9}));

}  // namespace
}  // namespace quarn
