// The walk over a directory file: 27-byte slots back to back from the first byte, no header
// and no end mark.
//
//   offset 0   kind byte (0x00: empty slot)
//   offset 1   file name, 16 bytes of device text
//   offset 17  password, 10 bytes of device text
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quarn/mem_bin_file.h"

namespace quarn {

inline constexpr int kDirectoryNameSize = 16;
inline constexpr int kDirectoryPasswordSize = 10;
inline constexpr int kDirectoryBodySize = kDirectoryNameSize + kDirectoryPasswordSize;
inline constexpr int kDirectorySlotSize = 1 + kDirectoryBodySize;  // the kind byte and the body
inline constexpr std::uint8_t kEmptySlot = 0x00;

struct DirectoryEntry {
  const std::uint8_t* Name() const { return body; }
  const std::uint8_t* Password() const { return body + kDirectoryNameSize; }

  std::uint32_t offset = 0;  // of the kind byte
  std::uint8_t kind = 0;
  // The body where it lies in the loaded file.
  const std::uint8_t* body = nullptr;
};

// The label of a document kind in Shift-JIS, 10 bytes wide, space-padded; empty for a kind
// outside the table (the empty slot's kind included).
std::string_view DirectoryKindLabel(std::uint8_t kind);
// The label of every kind byte as the listing shows it, also 10 bytes: DirectoryKindLabel's, or
// "不明[XXh] " for a kind outside the table.
std::string AnyKindLabel(std::uint8_t kind);

// What the walk finds, in file order.
class DirectoryVisitor {
 public:
  virtual ~DirectoryVisitor() = default;
  // A whole slot, empty ones included.
  virtual void OnEntry(const DirectoryEntry& entry) = 0;
  // A slot cut short by the end of the data after its kind byte and `bodyBytes` body bytes.
  virtual void OnTruncatedEntry(std::uint32_t offset, std::uint8_t kind, int bodyBytes) = 0;
};

// Reads the slot at the cursor and reports it. Returns 1 when a slot was consumed, 0 when the
// data ended and the walk is over.
int ListNextEntry(DirectoryVisitor& visitor);

// How the walk over the slots came to an end: always at the end of the data.
enum class DirectoryWalkEnd {
  kDataEnd,          // between two slots
  kDataEndedInSlot,  // inside a slot (reported through OnTruncatedEntry)
};

// The slots from the cursor to the end of the data, each reported.
DirectoryWalkEnd WalkDirectory(DirectoryVisitor& visitor);

// The whole slots from the cursor that ListNextEntry would read in place, all but a slot that
// reaches the last byte of the data, each reported where it lies and then all moved past at once:
// no call per slot for a visitor of a final class. BytesConsumed stays at the first of them until
// the last was reported.
template <class Visitor>
void ListEntriesInPlace(Visitor& visitor) {
  MemBinFile* file = InputCursor;
  const std::uint32_t limit = file->InPlaceLimit();
  if (limit <= kDirectorySlotSize) return;
  const std::uint32_t slots = (limit - 1) / kDirectorySlotSize;
  const std::uint8_t* slot = file->InPlace();
  DirectoryEntry entry;
  for (std::uint32_t i = 0; i < slots; ++i, slot += kDirectorySlotSize) {
    entry.offset = BytesConsumed + i * kDirectorySlotSize;
    entry.kind = slot[0];
    entry.body = slot + 1;
    visitor.OnEntry(entry);
  }
  ConsumeInPlace(file, slots * kDirectorySlotSize);
}

// WalkDirectory through ListEntriesInPlace, for a visitor that does not read BytesConsumed; the
// slot at the end of the data, whole or cut short, by ListNextEntry.
template <class Visitor>
void WalkDirectoryInPlace(Visitor& visitor) {
  do {
    ListEntriesInPlace(visitor);
  } while (ListNextEntry(visitor) != 0);
}

}  // namespace quarn
