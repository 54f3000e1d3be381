#include "read/records.h"

#include <array>
#include <bit>

#include "base/messages.h"
#include "quarn/address_walk.h"
#include "quarn/card_walk.h"
#include "quarn/directory_walk.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"

namespace quarn::exporter {

namespace {

// Puts the cursor back at the start of the input, with the state of the decoding as a run of a
// program starts with it.
void StartInputOver() {
  RewindInput();
  ResetRunState();
}

// Hands a finished record to the sink.
void Emit(WalkSummary& summary, RecordSink& sink, Record&& record) {
  ++summary.recordsHandedOn;
  sink.OnRecord(std::move(record));
}

// Keeps every record.
class Collector final : public RecordSink {
 public:
  explicit Collector(std::vector<Record>& records) : records_(records) {}
  void OnRecord(Record&& record) override { records_.push_back(std::move(record)); }

 private:
  std::vector<Record>& records_;
};

// Looks for an item whose type's low four bits are 0xF, decoding nothing.
class LastColumnFinder final : public CardVisitor {
 public:
  void OnCardBegin(std::uint32_t, std::uint16_t, std::uint64_t) override {}
  void OnCardItem(std::uint32_t, const ItemField& item) override {
    if (CardItemColumn(item.itemType) == ColumnIndex(CardColumn::kColumn15)) found = true;
  }
  void OnCardEnd(CardEnd) override {}
  bool found = false;
};

// The card columns of the loaded input: the fifteen, and column_15 when an item asks for it.
std::span<const std::string_view> CardColumns() {
  LastColumnFinder finder;
  SkipCardFileHeader();
  WalkCards(finder);
  StartInputOver();
  const std::span<const std::string_view> columns = kCardColumnNames;
  return finder.found ? columns : columns.first(ColumnIndex(CardColumn::kColumn15));
}

WalkSummary NewSummary(FileType type, std::span<const std::string_view> columns) {
  WalkSummary summary;
  summary.type = type;
  summary.columns = columns;
  return summary;
}

// The one record that a walk fills again and again. The texts of the last are kept, emptied,
// for the next, so that a walk whose sink leaves them allocates nothing per record; up to a
// bound, since a damaged record can join thousands of items in one cell, and each text keeps
// the room it once had.
class ReusedRecord {
 public:
  explicit ReusedRecord(TextForm form) : form_(form) {}

  // The next record, with `columns` cells, none filled.
  Record& Start(std::size_t columns, std::uint32_t offset, std::uint32_t length, int kind = -1,
                std::uint32_t packet = 0) {
    if (form_ == TextForm::kUnicode) {
      for (Item& item : record.items) GiveBack(item.text);
    }
    for (std::optional<Text>& cell : record.cells) {
      if (form_ == TextForm::kUnicode && cell) GiveBack(*cell);
      cell.reset();
    }
    record.form = form_;
    record.offset = offset;
    record.length = length;
    record.kind = kind;
    record.packet = packet;
    record.noCharacter = false;
    record.items.clear();
    if (form_ == TextForm::kUtf8) {
      // Only a field fills a cell of the UTF-8 form: the others are as the last Start left
      // them, or new where the sink took the cells.
      record.utf8Cells.resize(columns);
      for (std::uint32_t filled = filled_; filled != 0; filled &= filled - 1) {
        Utf8Cell& cell = record.utf8Cells[std::countr_zero(filled)];
        if (cell.text.capacity() > kSpareBytes) cell.text = {};
        cell.text.clear();
        cell.filled = false;
      }
    } else {
      record.cells.resize(columns);
    }
    filled_ = 0;
    return record;
  }
  // An empty text, with the room of an earlier one where there is one.
  Text NewText() {
    if (spare_.empty()) return {};
    Text text = std::move(spare_.back());
    spare_.pop_back();
    spareBytes_ -= text.capacity() * sizeof(TextChar);
    text.clear();
    return text;
  }
  // Fills `cell` with a copy of `text`, or with kNone an empty text.
  void Fill(std::optional<Text>& cell, const Text& text) {
    if (form_ == TextForm::kNone) {
      cell.emplace();
      return;
    }
    cell.emplace(NewText());
    AppendText(*cell, text);
  }
  // Whether a field has filled the cell of `column`.
  bool Filled(int column) const { return (filled_ >> column & 1) != 0; }
  // The text of `item` (whose text is empty) from `data`, added to the cell of its column, after
  // a line feed where a field has filled it already; true when a code is no character.
  bool ReadItem(Item& item, const std::uint8_t* data, std::int16_t count, StoredText kind,
                Diagnostics& diagnostics) {
    const bool repeated = Filled(item.column);
    filled_ |= 1u << item.column;
    if (form_ == TextForm::kNone)
      return HoldsNoCharacter(data, count, kind, item.offset, diagnostics);
    if (form_ == TextForm::kUtf8) {
      Utf8Cell& cell = record.utf8Cells[item.column];
      if (repeated) cell.text.Append("\n", true);
      cell.filled = true;
      item.utf8Begin = static_cast<std::uint32_t>(cell.text.size());
      const bool noCharacter =
          AppendDecodedUtf8(cell.text, data, count, kind, item.offset, diagnostics);
      item.utf8Size = static_cast<std::uint32_t>(cell.text.size() - item.utf8Begin);
      return noCharacter;
    }
    item.text = NewText();
    const bool noCharacter =
        AppendDecodedText(item.text, data, count, kind, item.offset, diagnostics);
    std::optional<Text>& cell = record.cells[item.column];
    if (!repeated) {
      Fill(cell, item.text);
    } else {
      cell->push_back({U'\n', '\n'});
      AppendText(*cell, item.text);
    }
    return noCharacter;
  }
  // Adds `item` to the record's items, which hold no item with kNone.
  void Keep(Item&& item) {
    if (form_ != TextForm::kNone) record.items.push_back(std::move(item));
  }
  // A field's text into `text`, or with kNone only checked; true when a code is no character.
  bool ReadText(Text& text, const std::uint8_t* data, std::int16_t count, StoredText kind,
                std::uint32_t where, Diagnostics& diagnostics) const {
    return form_ != TextForm::kNone ? AppendDecodedText(text, data, count, kind, where, diagnostics)
                                    : HoldsNoCharacter(data, count, kind, where, diagnostics);
  }

  Record record;

 private:
  // The room kept for the next records: that of a few hundred fields of a whole record, well
  // short of the file's own size.
  static constexpr std::size_t kSpareBytes = 256 << 10;

  void GiveBack(Text& text) {
    const std::size_t bytes = text.capacity() * sizeof(TextChar);
    if (bytes == 0 || spareBytes_ + bytes > kSpareBytes) return;
    spareBytes_ += bytes;
    spare_.push_back(std::move(text));
  }

  TextForm form_;
  std::uint32_t filled_ = 0;  // the columns that a field has filled, a bit each
  std::vector<Text> spare_;
  std::size_t spareBytes_ = 0;  // the room of the texts in spare_
};

// A column as the messages name it: in Japanese by the name the device's programs gave it.
std::string_view ColumnInMessages(FileType type, int column) {
  const FileTypeTraits& traits = TraitsOf(type);
  const bool japanese = MessageLanguage() == Language::kJapanese;
  return (japanese ? traits.japaneseColumns : traits.columns)[column];
}

void ReportRepeatedColumn(const Item& item, Diagnostics& diagnostics) {
  diagnostics.Report(AnomalyKind::kRepeatedColumn, item.offset, [&] {
    return Say("item type {0} repeats the column {1}; the texts are joined with a line break",
               {Hex(item.type), ColumnInMessages(FileType::kCards, item.column)});
  });
}

// The directory's records are in Text, or none.
TextForm DirectoryForm(const RecordSink& sink) {
  return sink.Form() == TextForm::kNone ? TextForm::kNone : TextForm::kUnicode;
}

class DirectoryCollector final : public DirectoryVisitor {
 public:
  DirectoryCollector(WalkSummary& summary, Diagnostics& diagnostics, RecordSink& sink)
      : summary_(summary), diagnostics_(diagnostics), sink_(sink), reused_(DirectoryForm(sink)) {}

  void OnEntry(const DirectoryEntry& entry) override {
    if (entry.kind == kEmptySlot) {
      sink_.OnEmptySlot(entry.offset);
      return;
    }
    ++summary_.recordsRead;
    reused_.Start(std::size(kDirectoryColumnNames), entry.offset, kDirectorySlotSize, entry.kind);
    reused_.Fill(reused_.record.Cell(DirectoryColumn::kKind), KindText(entry.kind));
    RunSettings.mask = 0;
    ReadField(DirectoryColumn::kName, entry.Name(), kDirectoryNameSize, entry.offset + 1);
    RunSettings.mask = 1;
    ReadField(DirectoryColumn::kPassword, entry.Password(), kDirectoryPasswordSize,
              entry.offset + 1 + kDirectoryNameSize);
    RunSettings.mask = 0;
    Emit(summary_, sink_, std::move(reused_.record));
  }

  void OnTruncatedEntry(std::uint32_t offset, std::uint8_t kind, int bodyBytes) override {
    if (kind != kEmptySlot) ++summary_.recordsRead;
    diagnostics_.Report(AnomalyKind::kCutShort, offset, [&] {
      return Say("slot of kind {0} cut short by the end of the data after {1} of its {2} bytes",
                 {Hex(kind), std::to_string(1 + bodyBytes), std::to_string(kDirectorySlotSize)});
    });
  }

 private:
  void ReadField(DirectoryColumn column, const std::uint8_t* data, std::int16_t size,
                 std::uint32_t offset) {
    std::optional<Text>& cell = reused_.record.Cell(column);
    cell.emplace(reused_.NewText());
    if (reused_.ReadText(*cell, data, size, StoredText::kDevice, offset, diagnostics_)) {
      reused_.record.noCharacter = true;
    }
  }

  // The label of each kind, made once: there are few kinds and many slots.
  const Text& KindText(std::uint8_t kind) {
    std::optional<Text>& text = kindTexts_[kind];
    if (!text) text = DirectoryKindText(kind);
    return *text;
  }

  WalkSummary& summary_;
  Diagnostics& diagnostics_;
  RecordSink& sink_;
  ReusedRecord reused_;
  std::array<std::optional<Text>, 256> kindTexts_;
};

class CardCollector final : public CardVisitor {
 public:
  CardCollector(WalkSummary& summary, Diagnostics& diagnostics, RecordSink& sink)
      : summary_(summary),
        diagnostics_(diagnostics),
        sink_(sink),
        reused_(sink.Form()),
        itemsTaken_(sink.TakesCardItems()) {}

  void OnCardBegin(std::uint32_t offset, std::uint16_t length, std::uint64_t end) override {
    ++summary_.recordsRead;
    reused_.Start(std::size(kCardColumnNames), offset, length);
    recordEnd_ = end;
    sink_.OnCardBegin(reused_.record);
  }

  void OnCardItem(std::uint32_t offset, const ItemField& field) override {
    const int type = field.itemType;
    const StoredText stored = IsReadingItemType(type) ? StoredText::kByte : StoredText::kDevice;
    Item item{offset, type, CardItemColumn(type), field.totalLength, {}};
    const bool repeated = reused_.Filled(item.column);
    if (reused_.ReadItem(item, field.Payload(), field.payloadLength, stored, diagnostics_)) {
      reused_.record.noCharacter = true;
    }
    if (!IsCardItemType(type)) {
      diagnostics_.Report(AnomalyKind::kUnknownItemType, offset, [&] {
        return Say("item type {0} is no card item type; its low four bits give it the column {1}",
                   {Hex(type), ColumnInMessages(FileType::kCards, item.column)});
      });
    }
    const std::uint64_t itemEnd = EndOf(offset, kItemHeaderSize + field.payloadLength);
    if (itemEnd > recordEnd_) {
      diagnostics_.Report(AnomalyKind::kPastItsEnd, offset, [&] {
        return Say("item runs {0} bytes past the end of its record at offset {1}",
                   {std::to_string(itemEnd - recordEnd_), std::to_string(recordEnd_)});
      });
    }
    if (repeated) ReportRepeatedColumn(item, diagnostics_);
    if (itemsTaken_) sink_.OnCardItem(item);
    reused_.Keep(std::move(item));
  }

  void OnCardEnd(CardEnd how) override {
    if (how == CardEnd::kDataEnded) {
      diagnostics_.Report(AnomalyKind::kCutShort, reused_.record.offset, [&] {
        return Say("record of length {0} cut short by the end of the data at offset {1}",
                   {std::to_string(reused_.record.length), std::to_string(BytesConsumed)});
      });
    }
    Emit(summary_, sink_, std::move(reused_.record));
  }

 private:
  WalkSummary& summary_;
  Diagnostics& diagnostics_;
  RecordSink& sink_;
  ReusedRecord reused_;
  bool itemsTaken_;
  std::uint64_t recordEnd_ = 0;
};

class AddressCollector final : public AddressVisitor {
 public:
  AddressCollector(WalkSummary& summary, Diagnostics& diagnostics, RecordSink& sink,
                   std::uint32_t dataEnd, bool dataEndReported)
      : summary_(summary),
        diagnostics_(diagnostics),
        sink_(sink),
        reused_(sink.Form()),
        size_(InputSize()),
        dataEnd_(dataEnd),
        dataEndReported_(dataEndReported) {}

  void OnPacket(std::uint32_t offset, std::uint16_t length, std::uint16_t count,
                std::uint16_t kind) override {
    ReportEntriesPastTheData();
    if (offset < size_) sink_.OnPacket({offset, length, count, kind});
    packet_ = offset;
    packetLength_ = length;
    packetEnd_ = EndOf(offset, length);
    count_ = count;
    seen_ = 0;
    if (offset < size_ && length != 0 && packetEnd_ > dataEnd_) {
      diagnostics_.Report(AnomalyKind::kPastItsEnd, offset, [&] {
        return Say("packet of length {0} ends past the end of the packet area at offset {1}",
                   {std::to_string(length), std::to_string(dataEnd_)});
      });
    }
  }

  void OnAddressEntry(const AddressEntry& entry) override {
    ++summary_.recordsRead;
    ++seen_;
    if (entry.offset >= size_) {
      ++pastTheData_;
      return;
    }
    reused_.Start(std::size(kAddressColumnNames), entry.offset, BytesConsumed - entry.offset,
                  entry.kind, packet_);
    bool cut = false;
    for (int column = 0; column < kAddressEntryFields; ++column) {
      const ItemField& field = entry.fields[column];
      const AddressFieldState state = entry.states[column];
      if (state == AddressFieldState::kNotCarried) continue;
      if (state == AddressFieldState::kCut || field.HeaderCut()) {
        if (!cut) {
          diagnostics_.Report(AnomalyKind::kCutShort, entry.offset, [&] {
            return Say("entry cut short by the end of the data in its field {0}",
                       {ColumnInMessages(FileType::kAddresses, column)});
          });
        }
        cut = true;
        continue;
      }
      const std::uint32_t fieldOffset = FieldOffset(entry, column);
      Item item{fieldOffset, field.itemType, column, field.totalLength, {}};
      if (reused_.ReadItem(item, field.Payload(), field.payloadLength, StoredText::kDevice,
                           diagnostics_)) {
        reused_.record.noCharacter = true;
      }
      reused_.Keep(std::move(item));
    }
    if (!cut && BytesConsumed > packetEnd_) {
      diagnostics_.Report(AnomalyKind::kPastItsEnd, entry.offset, [&] {
        return Say("entry runs {0} bytes past the end of its packet at offset {1}",
                   {std::to_string(BytesConsumed - packetEnd_), std::to_string(packetEnd_)});
      });
    }
    Emit(summary_, sink_, std::move(reused_.record));
  }

  void OnAddressWalkEnd(AddressWalkEnd how, std::uint32_t offset) override {
    ReportEntriesPastTheData();
    summary_.walkEnd = offset;
    switch (how) {
      case AddressWalkEnd::kDataEnd:
        summary_.walkEndReason = WalkEnd::kPacketAreaEnd;
        break;
      case AddressWalkEnd::kEmptyPacket:
        summary_.walkEndReason = WalkEnd::kEmptyPacket;
        break;
      case AddressWalkEnd::kPacketFailure:
        summary_.walkEndReason = WalkEnd::kPacketFailure;
        diagnostics_.Report(AnomalyKind::kPacketFailure, packet_, [&] {
          return Say(
              "packet announces {0} entries, but entry {1} would begin at offset {2}, not "
              "before the packet end at offset {3}",
              {std::to_string(count_), std::to_string(seen_ + 1), std::to_string(offset),
               std::to_string(packetEnd_)});
        });
        break;
      case AddressWalkEnd::kDataEnded:
        summary_.walkEndReason = WalkEnd::kDataEnd;
        if (packet_ < size_) {
          diagnostics_.Report(AnomalyKind::kCutShort, packet_, [&] {
            return Say("packet of length {0} cut short by the end of the data at offset {1}",
                       {std::to_string(packetLength_), std::to_string(offset)});
          });
        } else if (!dataEndReported_) {
          diagnostics_.Report(AnomalyKind::kCutShort, offset, [&] {
            return Say("the data ends before the end of the packet area at offset {0}",
                       {std::to_string(dataEnd_)});
          });
        }
        break;
    }
  }

 private:
  // Where the field of `column` began: the fields before it in the entry are read whole.
  static std::uint32_t FieldOffset(const AddressEntry& entry, int column) {
    std::uint32_t offset = entry.offset;
    for (int before = 0; before < column; ++before) {
      if (entry.states[before] != AddressFieldState::kRead) continue;
      offset += kItemHeaderSize + entry.fields[before].payloadLength;
    }
    return offset;
  }

  void ReportEntriesPastTheData() {
    if (pastTheData_ == 0) return;
    diagnostics_.Report(AnomalyKind::kCutShort, packet_, [&] {
      return Say("{0} of the {1} entries the packet announces lie past the end of the data",
                 {std::to_string(pastTheData_), std::to_string(count_)});
    });
    pastTheData_ = 0;
  }

  WalkSummary& summary_;
  Diagnostics& diagnostics_;
  RecordSink& sink_;
  ReusedRecord reused_;
  std::uint32_t size_;
  std::uint32_t dataEnd_;
  bool dataEndReported_;
  std::uint32_t packet_ = 0;
  std::uint16_t packetLength_ = 0;
  std::uint64_t packetEnd_ = 0;
  std::uint16_t count_ = 0;
  std::uint32_t seen_ = 0;
  std::uint32_t pastTheData_ = 0;
};

WalkSummary WalkDirectoryRecords(Diagnostics& diagnostics, RecordSink& sink) {
  WalkSummary summary = NewSummary(FileType::kDirectory, kDirectoryColumnNames);
  DirectoryCollector collector(summary, diagnostics, sink);
  const DirectoryWalkEnd end = WalkDirectory(collector);
  summary.walkEnd = BytesConsumed;
  summary.walkEndReason =
      end == DirectoryWalkEnd::kDataEnd ? WalkEnd::kDataEnd : WalkEnd::kDataEndInSlot;
  return summary;
}

WalkSummary WalkCardRecords(Diagnostics& diagnostics, RecordSink& sink) {
  // A sink has its columns from ColumnsOf, or needs none: it is spared the walk that finds them.
  WalkSummary summary = NewSummary(FileType::kCards, kCardColumnNames);
  SkipCardFileHeader();
  sink.OnFileHeader(summary);
  if (BytesConsumed < kCardFileHeaderSize) {
    diagnostics.Report(AnomalyKind::kFileHeader, BytesConsumed, [&] {
      return Say("the file ends inside the {0}-byte card file header",
                 {std::to_string(kCardFileHeaderSize)});
    });
  }
  CardCollector collector(summary, diagnostics, sink);
  // The collector's class is final: its calls for each item are direct. The items are read one
  // by one, so that a walk stopped at an anomaly stops past the item that showed it.
  const CardWalkStop stop = WalkCardsOf(collector);
  const bool endMark = stop.how == CardWalkEnd::kEndMark;
  summary.walkEnd = endMark ? stop.record : BytesConsumed;
  summary.walkEndReason = endMark                             ? WalkEnd::kEndMark
                          : stop.how == CardWalkEnd::kDataEnd ? WalkEnd::kDataEnd
                                                              : WalkEnd::kDataEndInRecord;
  if (stop.how == CardWalkEnd::kDataEnd && stop.record >= kCardFileHeaderSize) {
    diagnostics.Report(AnomalyKind::kNoEndMark, stop.record, [&] {
      return Say("the data ends without the record of length 0 that ends the cards");
    });
  }
  return summary;
}

WalkSummary WalkAddressRecords(Diagnostics& diagnostics, RecordSink& sink) {
  WalkSummary summary = NewSummary(FileType::kAddresses, kAddressColumnNames);
  const std::uint32_t dataEnd = ReadAddressFileHeader();
  summary.dataEnd = dataEnd;
  sink.OnFileHeader(summary);
  const std::uint32_t size = InputSize();
  bool dataEndReported = true;
  if (BytesConsumed < kAddressFileHeaderSize) {
    diagnostics.Report(AnomalyKind::kFileHeader, BytesConsumed, [&] {
      return Say("the file ends inside the {0}-byte address file header",
                 {std::to_string(kAddressFileHeaderSize)});
    });
  } else if (dataEnd < BytesConsumed) {
    diagnostics.Report(AnomalyKind::kFileHeader, kAddressFileLeadSize, [&] {
      return Say("the data length {0} ends the packet area inside the header, before offset {1}",
                 {std::to_string(dataEnd - kAddressDataStart), std::to_string(BytesConsumed)});
    });
  } else if (dataEnd > size) {
    diagnostics.Report(AnomalyKind::kFileHeader, kAddressFileLeadSize, [&] {
      return Say("the data length reaches to offset {0}, past the end of the file at offset {1}",
                 {std::to_string(dataEnd), std::to_string(size)});
    });
  } else {
    dataEndReported = false;
  }
  AddressCollector collector(summary, diagnostics, sink, dataEnd, dataEndReported);
  WalkPackets(collector, dataEnd);
  return summary;
}

}  // namespace

Text DirectoryKindText(std::uint8_t kind) {
  std::string label = AnyKindLabel(kind);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return TextFromShiftJis(label);
}

std::string_view WalkEndText(WalkEnd end) {
  switch (end) {
    case WalkEnd::kDataEnd:
      return "the end of the data";
    case WalkEnd::kDataEndInSlot:
      return "the end of the data inside a slot";
    case WalkEnd::kEndMark:
      return "a record of length 0, the end of the cards";
    case WalkEnd::kDataEndInRecord:
      return "the end of the data inside a record";
    case WalkEnd::kPacketAreaEnd:
      return "the end of the packet area";
    case WalkEnd::kEmptyPacket:
      return "a packet of length 0";
    case WalkEnd::kPacketFailure:
      return "a packet that announces more entries than it holds";
  }
  return {};
}

std::span<const std::string_view> ColumnsOf(FileType type) {
  if (type != FileType::kCards) return TraitsOf(type).columns;
  StartInputOver();
  return CardColumns();
}

WalkSummary WalkRecords(FileType type, Diagnostics& diagnostics, RecordSink& sink) {
  StartInputOver();
  const std::uint32_t size = InputSize();
  WalkSummary summary;
  switch (type) {
    case FileType::kDirectory:
      summary = WalkDirectoryRecords(diagnostics, sink);
      break;
    case FileType::kCards:
      summary = WalkCardRecords(diagnostics, sink);
      break;
    case FileType::kAddresses:
      summary = WalkAddressRecords(diagnostics, sink);
      break;
  }
  StartInputOver();
  summary.fileSize = size;
  return summary;
}

Table CollectRecords(FileType type, Diagnostics& diagnostics) {
  Table table{type, ColumnsOf(type), {}};
  Collector collector(table.records);
  WalkRecords(type, diagnostics, collector);
  return table;
}

}  // namespace quarn::exporter
