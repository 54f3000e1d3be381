#include "quarn/address_walk.h"

#include "quarn/mem_bin_file.h"

namespace quarn {
namespace {

bool CarriesColumn(std::uint16_t kind, int column) {
  return kind == kElevenFieldKind || Kind6ColumnMask[column] == '1';
}

// Reads one entry's fields. The data ending inside one field leaves that column cut; the
// fields after it read as empty, their headers being -1.
void ReadAddressEntry(AddressEntry& entry) {
  for (int column = 0; column < kAddressEntryFields; ++column) {
    if (!CarriesColumn(entry.kind, column)) {
      entry.states[column] = AddressFieldState::kNotCarried;
    } else if (ReadItemField(entry.fields[column]) == 1) {
      entry.states[column] = AddressFieldState::kRead;
    } else {
      entry.states[column] = AddressFieldState::kCut;
    }
  }
}

}  // namespace

std::uint32_t ReadAddressFileHeader() {
  SkipBytes(InputCursor, kAddressFileLeadSize);
  const std::uint16_t dataLength = ReadWord(InputCursor);
  const std::uint32_t dataEnd = BytesConsumed + dataLength;
  SkipBytes(InputCursor, kAddressFileTailSize);
  return dataEnd;
}

int DumpPacket(AddressVisitor& visitor) {
  const std::uint32_t packetStart = BytesConsumed;
  const std::uint16_t length = ReadWord(InputCursor);
  const std::uint16_t count = ReadWord(InputCursor);
  const std::uint16_t kind = ReadWord(InputCursor);
  visitor.OnPacket(packetStart, length, count, kind);
  if (length == 0) {
    visitor.OnAddressWalkEnd(AddressWalkEnd::kEmptyPacket, BytesConsumed);
    return 0;
  }
  const std::uint64_t packetEnd = EndOf(packetStart, length);
  if (kind == kElevenFieldKind || kind == kSixFieldKind) {
    AddressEntry entry;
    entry.kind = kind;
    for (std::uint32_t index = 0; index < count; ++index) {
      if (BytesConsumed >= packetEnd) {
        visitor.OnAddressWalkEnd(AddressWalkEnd::kPacketFailure, BytesConsumed);
        return 0;
      }
      entry.offset = BytesConsumed;
      ReadAddressEntry(entry);
      visitor.OnAddressEntry(entry);
    }
  }
  if (BytesConsumed < packetEnd) {
    const auto gap = static_cast<std::uint32_t>(packetEnd - BytesConsumed);
    if (SkipBytes(InputCursor, gap) < gap) {
      visitor.OnAddressWalkEnd(AddressWalkEnd::kDataEnded, BytesConsumed);
      return 0;
    }
  }
  return 1;
}

void WalkPackets(AddressVisitor& visitor, std::uint32_t dataEnd) {
  while (BytesConsumed < dataEnd) {
    if (DumpPacket(visitor) == 0) return;
  }
  visitor.OnAddressWalkEnd(AddressWalkEnd::kDataEnd, BytesConsumed);
}

}  // namespace quarn
