// The text field shared by the card and address formats: a 4-byte header, then the payload.
//
//   offset 0  total length, the 4 header bytes included
//   offset 1  not used
//   offset 2  item type
//   offset 3  not used
//   offset 4  payload, total length - 4 bytes (none when the total is below 4)
#pragma once

#include <cstdint>

#include "quarn/mem_bin_file.h"

namespace quarn {

inline constexpr int kItemHeaderSize = 4;
inline constexpr int kMaxItemPayload = 255 - kItemHeaderSize;

struct ItemField {
  // The header bytes as read: 0 to 255, or -1 where the data had ended.
  std::int16_t totalLength;
  std::int16_t header1;
  std::int16_t itemType;
  std::int16_t header3;
  // 0 when the total length is 4 or less (or -1).
  std::int16_t payloadLength;
  // The payload where it lies in the loaded file.
  const std::uint8_t* payload = nullptr;

  const std::uint8_t* Payload() const { return payload; }

  // True when the data ended inside the 4 header bytes.
  bool HeaderCut() const { return header3 < 0; }
};

// ReadItemField for a field that reaches the last byte of the data, or past it.
int ReadItemFieldAtDataEnd(ItemField& field);

// The field at `bytes`, the first of the `limit` bytes that lie in place (InPlaceLimit, at least
// one): true and `field` filled in where it lies whole among them, with room to spare for the
// cursor's step past it, as ConsumeInPlace needs; false where it does not, its header included.
[[gnu::always_inline]] inline bool WholeItemFieldInPlace(const std::uint8_t* bytes,
                                                         std::uint32_t limit, ItemField& field) {
  const int length = bytes[0] - kItemHeaderSize;
  const std::uint32_t payload = length > 0 ? static_cast<std::uint32_t>(length) : 0;
  if (kItemHeaderSize + payload >= limit) return false;
  field.totalLength = bytes[0];
  field.header1 = bytes[1];
  field.itemType = bytes[2];
  field.header3 = bytes[3];
  field.payloadLength = static_cast<std::int16_t>(payload);
  field.payload = bytes + kItemHeaderSize;
  return true;
}

// WholeItemFieldInPlace for any `limit`, none included.
[[gnu::always_inline]] inline bool ItemFieldInPlace(const std::uint8_t* bytes, std::uint32_t limit,
                                                    ItemField& field) {
  if (limit <= kItemHeaderSize) return false;
  return WholeItemFieldInPlace(bytes, limit, field);
}

// The bytes of a field read whole: its header and its payload.
inline std::uint32_t ItemFieldSize(const ItemField& field) {
  return kItemHeaderSize + static_cast<std::uint32_t>(field.payloadLength);
}

// Reads one field at the cursor. Returns 1 when the field was read, 0 when the data ended inside
// its payload (the bytes delivered until then stay consumed). A total length below 4 reads no
// payload: the next field begins right after the 4 header bytes.
inline int ReadItemField(ItemField& field) {
  // Every field but one that reaches the last byte of the data is read where it lies, and moved
  // past at once.
  MemBinFile* file = InputCursor;
  if (ItemFieldInPlace(file->InPlace(), file->InPlaceLimit(), field)) {
    ConsumeInPlace(file, ItemFieldSize(field));
    return 1;
  }
  return ReadItemFieldAtDataEnd(field);
}

}  // namespace quarn
