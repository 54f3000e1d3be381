// The walk over a directory file: 27-byte slots back to back from the first byte, no header
// and no end mark.
//
//   offset 0   kind byte (0x00: empty slot)
//   offset 1   file name, 16 bytes of device text
//   offset 17  password, 10 bytes of device text
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

inline constexpr int kDirectoryNameSize = 16;
inline constexpr int kDirectoryPasswordSize = 10;
inline constexpr int kDirectoryBodySize = kDirectoryNameSize + kDirectoryPasswordSize;
inline constexpr int kDirectorySlotSize = 1 + kDirectoryBodySize;  // the kind byte and the body
inline constexpr std::uint8_t kEmptySlot = 0x00;

struct DirectoryEntry {
  DirectoryEntry() = default;
  // Not copied: `body` may point into `copy`.
  DirectoryEntry(const DirectoryEntry&) = delete;
  DirectoryEntry& operator=(const DirectoryEntry&) = delete;

  const std::uint8_t* Name() const { return body; }
  const std::uint8_t* Password() const { return body + kDirectoryNameSize; }

  std::uint32_t offset = 0;  // of the kind byte
  std::uint8_t kind = 0;
  // The body where it lies in the loaded file, or in `copy` for a slot across two blocks.
  const std::uint8_t* body = nullptr;
  std::array<std::uint8_t, kDirectoryBodySize> copy;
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

}  // namespace quarn
