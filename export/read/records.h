// The records of a data file as the walks find them, decoded and ready for any output format.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/anomalies.h"
#include "read/field_text.h"
#include "read/file_types.h"

namespace quarn::exporter {

// One stored text field of a card or an address entry.
struct Item {
  std::uint32_t offset;  // of its 4 header bytes
  int type;              // the item type byte
  int column;            // its column among the file type's columns
  int totalLength;       // the stated total length, header included
  Text text;
};

struct Record {
  // Where it begins: a directory slot's kind byte, a card's length word, an entry's first field.
  std::uint32_t offset;
  std::uint32_t length;      // bytes: the slot size, the card's stated length, the entry's fields
  int kind = -1;             // the directory slot's kind byte or the address packet's kind
  std::uint32_t packet = 0;  // an address entry's packet
  std::vector<Item> items;   // cards and address entries, in file order
  std::vector<std::optional<Text>> cells;  // by column (cards: all 16); empty: no such field
  bool noCharacter = false;                // a field holds a code that is no character

  template <class Column>
  const std::optional<Text>& Cell(Column column) const {
    return cells[ColumnIndex(column)];
  }
  template <class Column>
  std::optional<Text>& Cell(Column column) {
    return cells[ColumnIndex(column)];
  }
};

// An address packet as its header states it.
struct Packet {
  std::uint32_t offset;
  std::uint16_t length;
  std::uint16_t count;
  std::uint16_t kind;
};

// Why the walk over a file stopped.
enum class WalkEnd {
  kDataEnd,          // the end of the data, where a slot, record or packet was due
  kDataEndInSlot,    // directory: the end of the data inside a slot
  kEndMark,          // cards: the record of length 0
  kDataEndInRecord,  // cards: the end of the data inside a record
  kPacketAreaEnd,    // addresses: the end of the packet area
  kEmptyPacket,      // addresses: a packet of length 0
  kPacketFailure,    // addresses: a packet announcing more entries than it holds
};

// The reason as inspect states it.
std::string_view WalkEndText(WalkEnd end);

// What a walk over a file found, besides its records: how many, where and why it stopped, and
// the file's own structure for identify and inspect.
struct WalkSummary {
  FileType type;
  std::span<const std::string_view> columns;
  std::size_t recordsRead = 0;      // records the walk reported, handed on or not
  std::size_t recordsHandedOn = 0;  // records given to the sink
  std::uint32_t walkEnd = 0;
  WalkEnd walkEndReason = WalkEnd::kDataEnd;
  std::uint32_t fileSize = 0;
  std::uint32_t dataEnd = 0;  // addresses: the end of the packet area
};

// A file's records, each held, with their columns.
struct Table {
  FileType type;
  std::span<const std::string_view> columns;
  std::vector<Record> records;
};

// Receives each record as the walk finishes it, and the parts of the file that hold none.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // The sink may take the record's room; what it leaves there the walk reuses for the next.
  virtual void OnRecord(Record&& record) = 0;
  // False when the sink needs no text: the fields are then only checked for codes that are no
  // character, and each item's text is empty and so is each cell that a field fills.
  virtual bool TakesText() const { return true; }
  // The header of a card or address file has been read (the summary holds the data end).
  virtual void OnFileHeader(const WalkSummary&) {}
  // A card as its record begins, then each of its items as it is read: the record itself
  // follows through OnRecord once its items are over.
  virtual void OnCardBegin(const Record&) {}
  virtual void OnCardItem(const Item&) {}
  // An address packet that begins inside the data, as its header states it; before its entries.
  virtual void OnPacket(const Packet&) {}
  // A directory slot of kind 0x00.
  virtual void OnEmptySlot(std::uint32_t /*offset*/) {}
};

// Runs the walk of `type` over the loaded input, from its start, handing each record to
// `sink`; a card's record has all sixteen columns (ColumnsOf tells those of the input).
WalkSummary WalkRecords(FileType type, Diagnostics& diagnostics, RecordSink& sink);

// Every record of the walk of `type`, in the columns of the input.
Table CollectRecords(FileType type, Diagnostics& diagnostics);

// The columns of `type`'s records in the loaded input: for cards the fifteen, and column_15
// when an item's type asks for it.
std::span<const std::string_view> ColumnsOf(FileType type);

// The directory kinds and their labels as the listing shows them, without the padding.
Text DirectoryKindText(std::uint8_t kind);

}  // namespace quarn::exporter
