// The walk over a business-card file: a 62-byte file header, then card records back to back.
//
// A record is a little-endian 16-bit length (the two length bytes included; 0 ends the cards)
// followed by item fields. The position is compared with the record end only before each
// item: an item that begins inside the record is read whole, and the next record begins where
// it ended.
#pragma once

#include <cstdint>
#include <optional>

#include "quarn/item_field.h"
#include "quarn/mem_bin_file.h"

namespace quarn {

inline constexpr int kCardFileHeaderSize = 62;
// A record's length word, and so the size of the record of length 0 that ends the cards.
inline constexpr int kCardLengthSize = 2;

// The item types of a card, 0x10 to 0x1E: one for each column of the listing.
inline constexpr int kFirstCardItemType = 0x10;
inline constexpr int kLastCardItemType = 0x1E;
inline constexpr int kCardItemTypeCount = kLastCardItemType - kFirstCardItemType + 1;
// The readings of the company and the name, the items stored as 1-byte text; every other item
// is device text.
inline constexpr int kCompanyReadingType = 0x10;
inline constexpr int kNameReadingType = 0x11;

// The column of an item of any type: the low four bits of the type.
constexpr int CardItemColumn(int type) {
  return type & 0x0F;
}
constexpr bool IsCardItemType(int type) {
  return type >= kFirstCardItemType && type <= kLastCardItemType;
}
constexpr bool IsReadingItemType(int type) {
  return type == kCompanyReadingType || type == kNameReadingType;
}

// How the items of a card came to an end.
enum class CardEnd {
  kRecordEnd,  // the position reached the record end
  kDataEnded,  // the data ran out before the next item, or inside an item
};

// What the walk finds, in file order.
class CardVisitor {
 public:
  virtual ~CardVisitor() = default;
  // `end` is the record start plus its length, which may lie past the end of the data.
  virtual void OnCardBegin(std::uint32_t offset, std::uint16_t length, std::uint64_t end) = 0;
  // An item read whole; `offset` is that of its header.
  virtual void OnCardItem(std::uint32_t offset, const ItemField& item) = 0;
  virtual void OnCardEnd(CardEnd how) = 0;
};

// Reads and drops the file header.
void SkipCardFileHeader();

// Reads the record at the cursor and reports its items. Returns 1 to go on with the next
// record; 0 when the walk is over: a record length of 0, a length word cut short by the end
// of the data (nothing is reported for either), or a card whose items ran into the end of the
// data (reported, ending with CardEnd::kDataEnded).
int DumpCard(CardVisitor& visitor);

// How the walk over the cards came to an end.
enum class CardWalkEnd {
  kEndMark,          // a record of length 0
  kDataEnd,          // the data ended where a record's length word was due, or inside it
  kDataEndedInCard,  // the data ran out inside a card (reported, with CardEnd::kDataEnded)
};
struct CardWalkStop {
  CardWalkEnd how;
  std::uint32_t record;  // where the last record began: the end mark, the cut word or card
};

// The records from the cursor on, each reported, up to the end of the walk.
CardWalkStop WalkCards(CardVisitor& visitor);

// The items from the cursor up to `recordEnd`, each read through ReadItemField and reported; how
// the card came to an end.
template <class Visitor>
CardEnd ReadItems(Visitor& visitor, std::uint64_t recordEnd) {
  ItemField item;
  while (BytesConsumed < recordEnd) {
    const std::uint32_t itemStart = BytesConsumed;
    if (ReadItemField(item) == 0 || item.HeaderCut()) return CardEnd::kDataEnded;
    visitor.OnCardItem(itemStart, item);
  }
  return CardEnd::kRecordEnd;
}

// Reads the record at the cursor and reports its items; how the walk ends, when it does. A
// template, so that the calls to a visitor of a final class are direct and inlined.
template <class Visitor>
std::optional<CardWalkEnd> ReadCard(Visitor& visitor) {
  const std::uint32_t recordStart = BytesConsumed;
  const std::uint16_t recordLength = ReadWord(InputCursor);
  // The format's only end mark is a length of 0; a length word the data cannot hold whole
  // ends the walk the same way.
  if (BytesConsumed - recordStart < kCardLengthSize) return CardWalkEnd::kDataEnd;
  if (recordLength == 0) return CardWalkEnd::kEndMark;
  const std::uint64_t recordEnd = EndOf(recordStart, recordLength);
  visitor.OnCardBegin(recordStart, recordLength, recordEnd);
  const CardEnd how = ReadItems(visitor, recordEnd);
  visitor.OnCardEnd(how);
  if (how == CardEnd::kDataEnded) return CardWalkEnd::kDataEndedInCard;
  return std::nullopt;
}

// WalkCards, for a visitor of any class.
template <class Visitor>
CardWalkStop WalkCardsOf(Visitor& visitor) {
  for (;;) {
    const std::uint32_t record = BytesConsumed;
    if (const std::optional<CardWalkEnd> end = ReadCard(visitor)) return {*end, record};
  }
}

// The records from the cursor on whose length words lie in place (InPlaceLimit: all the data but
// its last byte), and their items that do, each reported where it lies and all then moved past
// at once, so that the position stays in a register meanwhile: BytesConsumed stays at the first
// record until the last was reported. A card whose item does not lie so is ended through the
// cursor. Returns how the walk ended, if it did; nothing at a length word that does not lie in
// place, with the cursor at it.
template <class Visitor>
std::optional<CardWalkStop> ReadCardsInPlace(Visitor& visitor) {
  MemBinFile* const file = InputCursor;
  const std::uint8_t* const bytes = file->InPlace();
  const std::uint32_t limit = file->InPlaceLimit();
  const std::uint32_t start = BytesConsumed;
  std::uint32_t used = 0;
  while (limit - used > kCardLengthSize) {
    const std::uint32_t record = start + used;
    const auto length = static_cast<std::uint16_t>(bytes[used] | bytes[used + 1] << 8);
    if (length == 0) {
      ConsumeInPlace(file, used + kCardLengthSize);
      return CardWalkStop{CardWalkEnd::kEndMark, record};
    }
    // The record's end counted from the first byte in place, where it cannot wrap round.
    const std::uint64_t end = std::uint64_t{used} + length;
    visitor.OnCardBegin(record, length, EndOf(record, length));
    used += kCardLengthSize;
    ItemField item;
    // Every byte the walk reaches here lies in place: each step leaves at least one.
    while (used < end && WholeItemFieldInPlace(bytes + used, limit - used, item)) {
      visitor.OnCardItem(start + used, item);
      used += ItemFieldSize(item);
    }
    if (used < end) {
      // An item that reaches the last byte of the data, or past it.
      ConsumeInPlace(file, used);
      const CardEnd how = ReadItems(visitor, EndOf(record, length));
      visitor.OnCardEnd(how);
      if (how == CardEnd::kDataEnded) return CardWalkStop{CardWalkEnd::kDataEndedInCard, record};
      return std::nullopt;
    }
    visitor.OnCardEnd(CardEnd::kRecordEnd);
  }
  ConsumeInPlace(file, used);
  return std::nullopt;
}

// WalkCardsOf for a visitor that does not read BytesConsumed while the walk reports to it: the
// records that lie in place through ReadCardsInPlace, the others through the cursor.
template <class Visitor>
CardWalkStop WalkCardsInPlace(Visitor& visitor) {
  for (;;) {
    if (const std::optional<CardWalkStop> stop = ReadCardsInPlace(visitor)) return *stop;
    const std::uint32_t record = BytesConsumed;
    if (const std::optional<CardWalkEnd> end = ReadCard(visitor)) return {*end, record};
  }
}

}  // namespace quarn
