// Record and packet ends near the 4 GiB limit of positions: a length read near the end of a
// file of almost 4 GiB reaches past 2^32, and the end must not wrap round to a small position.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "capture.h"
#include "fixture.h"
#include "quarn/address_walk.h"
#include "quarn/card_walk.h"

namespace quarn {
namespace {

using fixture::BuildFixture;
using testing::CapturedOutput;
using testing::LoadBytes;

// Loads `bytes` as the last bytes of a file of 2^32 - 1 bytes, the largest that loads: the
// walk's position starts where they would begin.
void LoadAsTheEndOfTheLargestFile(const std::string& bytes) {
  LoadBytes(bytes);
  BytesConsumed =
      std::numeric_limits<std::uint32_t>::max() - static_cast<std::uint32_t>(bytes.size());
}

// What a walk reported, one word per event.
class Events final : public CardVisitor, public AddressVisitor {
 public:
  void OnCardBegin(std::uint32_t, std::uint16_t, std::uint64_t) override { seen.push_back("card"); }
  void OnCardItem(std::uint32_t, const ItemField&) override { seen.push_back("item"); }
  void OnCardEnd(CardEnd how) override {
    seen.push_back(how == CardEnd::kDataEnded ? "cut" : "end");
  }
  void OnPacket(std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t) override {
    seen.push_back("packet");
  }
  void OnAddressEntry(const AddressEntry&) override { seen.push_back("entry"); }
  void OnAddressWalkEnd(AddressWalkEnd how, std::uint32_t) override {
    seen.push_back(how == AddressWalkEnd::kDataEnded       ? "data ended"
                   : how == AddressWalkEnd::kPacketFailure ? "packet failure"
                                                           : "other end");
  }
  std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

TEST(WalkEndTest, CardWhoseRecordReachesPast4GiBKeepsItsItems) {
  CapturedOutput output;
  LoadAsTheEndOfTheLargestFile(
      BuildFixture("record len=100 { item 0x13 \"山田\" item 0x14 \"03\" }"));
  Events events;
  EXPECT_EQ(DumpCard(events), 0);
  EXPECT_EQ(events.seen, (Seen{"card", "item", "item", "cut"}));
}

TEST(WalkEndTest, CardInPlaceWhoseRecordReachesPast4GiBKeepsItsItems) {
  CapturedOutput output;
  LoadAsTheEndOfTheLargestFile(
      BuildFixture("record len=100 { item 0x13 \"山田\" item 0x14 \"03\" item 0x15 \"部\" }"));
  Events events;
  const CardWalkStop stop = WalkCardsInPlace(events);
  EXPECT_EQ(stop.how, CardWalkEnd::kDataEndedInCard);
  EXPECT_EQ(events.seen, (Seen{"card", "item", "item", "item", "cut"}));
}

TEST(WalkEndTest, PacketThatReachesPast4GiBHasItsEntriesRead) {
  CapturedOutput output;
  std::string entry;
  for (int column = 0; column < kAddressEntryFields; ++column) entry += "item 0 \"佐藤\" ";
  LoadAsTheEndOfTheLargestFile(BuildFixture("packet 1 11 len=300 { " + entry + "}"));
  Events events;
  WalkPackets(events, std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(events.seen, (Seen{"packet", "entry", "data ended"}));
}

}  // namespace
}  // namespace quarn
