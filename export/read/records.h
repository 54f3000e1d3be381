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

// The form in which a walk hands on the records' text.
enum class TextForm {
  kNone,     // no text: the fields are only checked for codes that are no character
  kUnicode,  // Text, in the items and the cells
  kUtf8,     // UTF-8, in the record's utf8Cells: cards and address entries only
};

// One stored text field of a card or an address entry.
struct Item {
  std::uint32_t offset;  // of its 4 header bytes
  int type;              // the item type byte
  int column;            // its column among the file type's columns
  int totalLength;       // the stated total length, header included
  Text text;             // TextForm::kUnicode
  // TextForm::kUtf8: where its text lies in the cell of its column, which joins the texts of
  // the items of one column with a line feed.
  std::uint32_t utf8Begin = 0;
  std::uint32_t utf8Size = 0;
};

// A cell of the UTF-8 form: `filled` when a field gave it text, even none.
struct Utf8Cell {
  Utf8Text text;
  bool filled = false;
};

struct Record {
  // Where it begins: a directory slot's kind byte, a card's length word, an entry's first field.
  std::uint32_t offset;
  std::uint32_t length;      // bytes: the slot size, the card's stated length, the entry's fields
  int kind = -1;             // the directory slot's kind byte or the address packet's kind
  std::uint32_t packet = 0;  // an address entry's packet
  std::vector<Item> items;   // cards and address entries, in file order
  TextForm form = TextForm::kUnicode;
  // By column (cards: all 16); empty: no such field. TextForm::kUnicode; with kNone each cell
  // that a field fills is there, without text.
  std::vector<std::optional<Text>> cells;
  std::vector<Utf8Cell> utf8Cells;  // the same, TextForm::kUtf8
  bool noCharacter = false;         // a field holds a code that is no character

  // The UTF-8 form's text of `item`, escapable where its cell is.
  Utf8Span Utf8Of(const Item& item) const {
    const Utf8Text& cell = utf8Cells[item.column].text;
    return {cell.view().substr(item.utf8Begin, item.utf8Size), cell.escapable()};
  }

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
  // The form of the text that the sink takes. A walk may hand on kUnicode for kUtf8 (the
  // directory does); with kNone the records hold no text and no items (OnCardItem hands on a
  // card's), and a cell is empty or not there.
  virtual TextForm Form() const { return TextForm::kUnicode; }
  // The header of a card or address file has been read (the summary holds the data end).
  virtual void OnFileHeader(const WalkSummary&) {}
  // A card as its record begins, then each of its items as it is read: the record itself
  // follows through OnRecord once its items are over.
  virtual void OnCardBegin(const Record&) {}
  virtual void OnCardItem(const Item&) {}
  // Whether the sink does anything in OnCardItem: a walk asks once, and spares a call for each
  // item where it does not.
  virtual bool TakesCardItems() const { return true; }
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
