#include "quarn/card_walk.h"

#include <optional>

#include "quarn/mem_bin_file.h"

namespace quarn {
namespace {

// Reads the record at the cursor and reports its items; how the walk ends, when it does.
std::optional<CardWalkEnd> ReadCard(CardVisitor& visitor) {
  const std::uint32_t recordStart = BytesConsumed;
  const std::uint16_t recordLength = ReadWord(InputCursor);
  // The format's only end mark is a length of 0; a length word the data cannot hold whole
  // ends the walk the same way.
  if (BytesConsumed - recordStart < kCardLengthSize) return CardWalkEnd::kDataEnd;
  if (recordLength == 0) return CardWalkEnd::kEndMark;
  const std::uint64_t recordEnd = EndOf(recordStart, recordLength);
  visitor.OnCardBegin(recordStart, recordLength, recordEnd);
  CardEnd how = CardEnd::kRecordEnd;
  ItemField item;
  while (BytesConsumed < recordEnd) {
    const std::uint32_t itemStart = BytesConsumed;
    if (ReadItemField(item) == 0 || item.HeaderCut()) {
      how = CardEnd::kDataEnded;
      break;
    }
    visitor.OnCardItem(itemStart, item);
  }
  visitor.OnCardEnd(how);
  if (how == CardEnd::kDataEnded) return CardWalkEnd::kDataEndedInCard;
  return std::nullopt;
}

}  // namespace

void SkipCardFileHeader() {
  SkipBytes(InputCursor, kCardFileHeaderSize);
}

int DumpCard(CardVisitor& visitor) {
  return ReadCard(visitor) ? 0 : 1;
}

CardWalkStop WalkCards(CardVisitor& visitor) {
  for (;;) {
    const std::uint32_t record = BytesConsumed;
    if (const std::optional<CardWalkEnd> end = ReadCard(visitor)) return {*end, record};
  }
}

}  // namespace quarn
