#include "quarn/card_walk.h"

#include "quarn/mem_bin_file.h"

namespace quarn {

void SkipCardFileHeader() {
  SkipBytes(InputCursor, kCardFileHeaderSize);
}

int DumpCard(CardVisitor& visitor) {
  const std::uint32_t recordStart = BytesConsumed;
  const std::uint16_t recordLength = ReadWord(InputCursor);
  // The format's only end mark is a length of 0; a length word the data cannot hold whole
  // ends the walk the same way.
  if (BytesConsumed - recordStart < 2 || recordLength == 0) return 0;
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
  return how == CardEnd::kRecordEnd ? 1 : 0;
}

}  // namespace quarn
