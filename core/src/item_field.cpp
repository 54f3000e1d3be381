#include "quarn/item_field.h"

#include "quarn/mem_bin_file.h"

namespace quarn {

namespace {

void SetHeader(ItemField& field, const std::uint8_t* header) {
  field.totalLength = header[0];
  field.header1 = header[1];
  field.itemType = header[2];
  field.header3 = header[3];
}

}  // namespace

int ReadItemField(ItemField& field) {
  // Most fields lie whole inside the current block: read where they lie, and moved past at once.
  MemBinFile* file = InputCursor;
  const std::uint32_t limit = file->InPlaceLimit();
  if (limit > kItemHeaderSize) {
    const std::uint8_t* bytes = file->InPlace();
    const int length = bytes[0] - kItemHeaderSize;
    const std::uint32_t payload = length > 0 ? static_cast<std::uint32_t>(length) : 0;
    if (kItemHeaderSize + payload < limit) {
      SetHeader(field, bytes);
      field.payloadLength = static_cast<std::int16_t>(payload);
      field.inPlace = bytes + kItemHeaderSize;
      ConsumeInPlace(file, kItemHeaderSize + payload);
      return 1;
    }
  }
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
  field.inPlace = nullptr;
  if (ReadBytes(InputCursor, field.copy.data(), wanted) < wanted) {
    field.payloadLength = 0;
    return 0;
  }
  return 1;
}

}  // namespace quarn
