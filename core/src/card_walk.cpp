#include "quarn/card_walk.h"

#include "quarn/mem_bin_file.h"

namespace quarn {

void SkipCardFileHeader() {
  SkipBytes(InputCursor, kCardFileHeaderSize);
}

int DumpCard(CardVisitor& visitor) {
  return ReadCard(visitor) ? 0 : 1;
}

CardWalkStop WalkCards(CardVisitor& visitor) {
  return WalkCardsOf(visitor);
}

}  // namespace quarn
