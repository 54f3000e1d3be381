// The walk over an address-book file.
//
//   offset 0   16 bytes, not interpreted
//   offset 16  data length: bytes from offset 18 to the end of the packet area
//   offset 18  32 bytes, not interpreted
//   offset 50  packets, back to back, up to the end of the packet area
//
// A packet is three little-endian words (length, its 6 header bytes included; entry count;
// kind) and a body. Kinds 11 and 6 hold entry-count entries of item fields, 11 or 6 of them;
// the rest of a body is skipped. Positions are tested only before each packet and each entry:
// a packet or an entry that begins inside its bounds is read to its end.
#pragma once

#include <array>
#include <cstdint>

#include "quarn/item_field.h"

namespace quarn {

inline constexpr int kAddressFileLeadSize = 16;
// Where the bytes that the data length counts begin: after the lead and the length word.
inline constexpr int kAddressDataStart = kAddressFileLeadSize + 2;
inline constexpr int kAddressFileTailSize = 32;
// The whole header, where the packets begin.
inline constexpr int kAddressFileHeaderSize = kAddressDataStart + kAddressFileTailSize;
// The fields of an entry of kind 11, one per column of the listing.
inline constexpr int kAddressEntryFields = 11;
inline constexpr std::uint16_t kElevenFieldKind = 11;
inline constexpr std::uint16_t kSixFieldKind = 6;
// The columns, from column 1 on, that a kind-6 entry carries.
inline constexpr char Kind6ColumnMask[] = "01110001101";

// What became of one of an entry's fields.
enum class AddressFieldState {
  kNotCarried,  // the entry's kind has no such field
  kRead,        // the field was read
  kCut,         // the data ended inside the field's payload
};

struct AddressEntry {
  std::uint32_t offset;
  std::uint16_t kind;
  std::array<AddressFieldState, kAddressEntryFields> states;
  std::array<ItemField, kAddressEntryFields> fields;  // where the state is kRead
};

// How the walk came to an end.
enum class AddressWalkEnd {
  kDataEnd,        // the position reached the end of the packet area
  kEmptyPacket,    // a packet of length 0
  kPacketFailure,  // a packet announced more entries than it holds
  kDataEnded,      // the data ran out while a packet was skipped to its end
};

// What the walk finds, in file order.
class AddressVisitor {
 public:
  virtual ~AddressVisitor() = default;
  virtual void OnPacket(std::uint32_t offset, std::uint16_t length, std::uint16_t count,
                        std::uint16_t kind) = 0;
  virtual void OnAddressEntry(const AddressEntry& entry) = 0;
  // The walk is over; `offset` is where it stopped.
  virtual void OnAddressWalkEnd(AddressWalkEnd how, std::uint32_t offset) = 0;
};

// Reads the file header and returns the end of the packet area (DataEnd).
std::uint32_t ReadAddressFileHeader();

// Reads the packet at the cursor and reports its entries. Returns 1 to go on with the next
// packet, 0 when the walk is over (reported through OnAddressWalkEnd).
int DumpPacket(AddressVisitor& visitor);

// The packets from the cursor up to `dataEnd`, each reported, then the end of the walk.
void WalkPackets(AddressVisitor& visitor, std::uint32_t dataEnd);

}  // namespace quarn
