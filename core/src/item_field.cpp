#include "quarn/item_field.h"

#include "quarn/mem_bin_file.h"

namespace quarn {

int ReadItemField(ItemField& field) {
  field.totalLength = ReadByte(InputCursor);
  field.header1 = ReadByte(InputCursor);
  field.itemType = ReadByte(InputCursor);
  field.header3 = ReadByte(InputCursor);
  const auto length = static_cast<std::int16_t>(field.totalLength - kItemHeaderSize);
  field.payloadLength = length > 0 ? length : 0;
  for (std::int16_t i = 0; i < field.payloadLength; ++i) {
    const std::int16_t byte = ReadByte(InputCursor);
    if (byte < 0) {
      field.payloadLength = 0;
      return 0;
    }
    field.payload[i] = static_cast<std::uint8_t>(byte);
  }
  return 1;
}

}  // namespace quarn
