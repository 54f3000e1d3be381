#include "quarn/item_field.h"

namespace quarn {

int ReadItemFieldAtDataEnd(ItemField& field) {
  // The header in one read; where the data ends inside it, the missing bytes read as -1.
  std::uint8_t header[kItemHeaderSize];
  const std::uint32_t got = ReadBytes(InputCursor, header, kItemHeaderSize);
  const auto headerByte = [&](std::uint32_t i) -> std::int16_t { return i < got ? header[i] : -1; };
  field.totalLength = headerByte(0);
  field.header1 = headerByte(1);
  field.itemType = headerByte(2);
  field.header3 = headerByte(3);
  const auto length = static_cast<std::int16_t>(field.totalLength - kItemHeaderSize);
  field.payloadLength = length > 0 ? length : 0;
  const auto wanted = static_cast<std::uint32_t>(field.payloadLength);
  field.payload = InputCursor->InPlace();
  if (SkipBytes(InputCursor, wanted) < wanted) {
    field.payloadLength = 0;
    return 0;
  }
  return 1;
}

}  // namespace quarn
