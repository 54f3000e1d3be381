#include "quarn/directory_walk.h"

#include "quarn/mem_bin_file.h"

namespace quarn {

int ListNextEntry(DirectoryVisitor& visitor) {
  DirectoryEntry entry;
  entry.offset = BytesConsumed;
  const std::int16_t kind = ReadByte(InputCursor);
  if (kind < 0) return 0;
  entry.kind = static_cast<std::uint8_t>(kind);
  for (int i = 0; i < kDirectoryBodySize; ++i) {
    const std::int16_t byte = ReadByte(InputCursor);
    if (byte < 0) {
      visitor.OnTruncatedEntry(entry.offset, entry.kind, i);
      return 0;
    }
    entry.body[i] = static_cast<std::uint8_t>(byte);
  }
  visitor.OnEntry(entry);
  return 1;
}

}  // namespace quarn
