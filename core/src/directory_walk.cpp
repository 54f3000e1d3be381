#include "quarn/directory_walk.h"

#include <array>

#include "quarn/mem_bin_file.h"
#include "quarn/output.h"

namespace quarn {
namespace {

struct KindLabel {
  std::uint8_t kind;
  std::string_view label;
};
constexpr std::array<KindLabel, 7> kKindLabels = {{
    {0x06, "\x95\xb6\x8f\x91      "},           // "文書      "
    {0xF1, "\xb1\xc4\xde\xda\xbd     "},        // "ｱﾄﾞﾚｽ     "
    {0xF4, "\xbd\xb9\xbc\xde\xad\xb0\xd9   "},  // "ｽｹｼﾞｭｰﾙ   "
    {0xF6, "ZT\x96\xbc\x8eh    "},              // "ZT名刺    "
    {0xF7, "ZT\x83\x81\x83\x82    "},           // "ZTメモ    "
    {0xF8, "ZT\x97\x5c\x92\xe8    "},           // "ZT予定    "
    {0xFA, "ZT\x8e\x84\x8e\xab\x8f\x91  "},     // "ZT私辞書  "
}};

// Every kind byte's label, looked up in one load instead of a search.
constexpr auto kLabelOfKind = [] {
  std::array<std::string_view, 256> labels{};
  for (const KindLabel& known : kKindLabels) labels[known.kind] = known.label;
  return labels;
}();

}  // namespace

std::string_view DirectoryKindLabel(std::uint8_t kind) {
  return kLabelOfKind[kind];
}

std::string AnyKindLabel(std::uint8_t kind) {
  // "不明[" and "h] ".
  constexpr std::string_view kUnknownKindOpen = "\x95s\x96\xbe[";
  constexpr std::string_view kUnknownKindClose = "h] ";
  const std::string_view label = DirectoryKindLabel(kind);
  return label.empty() ? HexLabel(kUnknownKindOpen, kind, kUnknownKindClose) : std::string(label);
}

int ListNextEntry(DirectoryVisitor& visitor) {
  DirectoryEntry entry;
  entry.offset = BytesConsumed;
  // Every slot but one that reaches the last byte of the data is read where it lies, and moved
  // past at once.
  MemBinFile* file = InputCursor;
  if (file->InPlaceLimit() > kDirectorySlotSize) {
    const std::uint8_t* slot = file->InPlace();
    entry.kind = slot[0];
    entry.body = slot + 1;
    ConsumeInPlace(file, kDirectorySlotSize);
    visitor.OnEntry(entry);
    return 1;
  }
  const std::int16_t kind = ReadByte(InputCursor);
  if (kind < 0) return 0;
  entry.kind = static_cast<std::uint8_t>(kind);
  entry.body = InputCursor->InPlace();
  const std::uint32_t got = SkipBytes(InputCursor, kDirectoryBodySize);
  if (got < kDirectoryBodySize) {
    visitor.OnTruncatedEntry(entry.offset, entry.kind, static_cast<int>(got));
    return 0;
  }
  visitor.OnEntry(entry);
  return 1;
}

DirectoryWalkEnd WalkDirectory(DirectoryVisitor& visitor) {
  for (;;) {
    const std::uint32_t slot = BytesConsumed;
    if (ListNextEntry(visitor) == 0) {
      return BytesConsumed == slot ? DirectoryWalkEnd::kDataEnd
                                   : DirectoryWalkEnd::kDataEndedInSlot;
    }
  }
}

}  // namespace quarn
