// inspect: the structure of a file with the offset of every part, as the walk reads it, the
// anomalies where they were found, and where and why the walk stops.
#include "analysis/inspect.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/identify.h"
#include "base/messages.h"
#include "quarn/address_walk.h"
#include "quarn/card_walk.h"
#include "quarn/directory_walk.h"
#include "quarn/item_field.h"
#include "quarn/mem_bin_file.h"
#include "read/records.h"

namespace quarn::exporter {
namespace {

// Text between double quotes, with a double quote, a backslash, a line break and a tab escaped.
std::string Quoted(const Text& text) {
  std::string out = "\"";
  for (const TextChar& c : text) {
    switch (c.cp) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\t':
        out += "\\t";
        break;
      default:
        AppendUtf8(out, c.cp);
    }
  }
  return out + "\"";
}

// Writes each line of the structure as the walk finds its part, holding nothing but the
// anomalies found before the line of their offset. An anomaly follows the line of its offset,
// or comes before the first line past it; one that only the end of a part shows (a packet cut
// short) follows the lines of what the part held, at the depth of the part.
class StructureWriter final : public RecordSink, public AnomalySink {
 public:
  StructureWriter(FileType type, std::span<const std::string_view> columns, OutputWriter& out)
      : type_(type), columns_(columns), out_(out) {}

  void OnFileHeader(const WalkSummary& table) override {
    if (type_ == FileType::kCards) {
      Line(0, 0, "file header, " + std::to_string(kCardFileHeaderSize) + " bytes");
      return;
    }
    Line(0, 0,
         "file header, " + std::to_string(kAddressFileHeaderSize) + " bytes: data length " +
             std::to_string(table.dataEnd - kAddressDataStart) + " at offset " +
             std::to_string(kAddressFileLeadSize) + ", packets up to offset " +
             std::to_string(table.dataEnd));
  }
  void OnCardBegin(const Record& record) override {
    Line(record.offset, 0,
         "record, length " + std::to_string(record.length) + ", to offset " +
             std::to_string(EndOf(record.offset, record.length)));
  }
  void OnCardItem(const Item& item) override { ItemLine(item, 1); }
  void OnPacket(const Packet& packet) override {
    Line(packet.offset, 0,
         "packet, length " + std::to_string(packet.length) + ", " + std::to_string(packet.count) +
             " entries, kind " + std::to_string(packet.kind));
  }
  void OnEmptySlot(std::uint32_t offset) override { Line(offset, 0, "empty slot"); }
  // A card's lines are written as it is read.
  void OnRecord(Record&& record) override {
    if (type_ == FileType::kDirectory) {
      Line(record.offset, 0,
           "slot, kind " + Hex(static_cast<unsigned>(record.kind)) + " " +
               ToUtf8(*record.Cell(DirectoryColumn::kKind)) + ": name " +
               Quoted(*record.Cell(DirectoryColumn::kName)) + ", password " +
               Quoted(*record.Cell(DirectoryColumn::kPassword)));
    } else if (type_ == FileType::kAddresses) {
      Line(record.offset, 1, "entry, " + std::to_string(record.length) + " bytes");
      for (const Item& item : record.items) ItemLine(item, 2);
    }
  }

  void OnAnomaly(const Anomaly& anomaly) override {
    if (written_ && anomaly.offset <= lastOffset_) {
      Write(anomaly.offset, DepthOf(anomaly.offset), "! " + anomaly.message);
    } else {
      pending_.push_back({anomaly.offset, anomaly.message});
    }
  }

  // The anomalies still held, then where the walk stopped.
  void Finish(std::uint32_t walkEnd, WalkEnd how) {
    WritePending([](std::uint32_t) { return true; }, 0);
    Write(walkEnd, 0, "the walk stops: " + std::string(WalkEndText(how)));
  }

 private:
  struct Pending {
    std::uint32_t offset;
    std::string message;
  };
  static constexpr int kDepths = 3;

  void ItemLine(const Item& item, int depth) {
    Line(item.offset, depth,
         "item, total length " + std::to_string(item.totalLength) + ", type " +
             Hex(static_cast<unsigned>(item.type)) + " " + std::string(columns_[item.column]) +
             ": " + Quoted(item.text));
  }

  // A line of the structure, with the anomalies held for offsets up to its own.
  void Line(std::uint32_t offset, int depth, const std::string& text) {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.offset < b.offset; });
    WritePending([offset](std::uint32_t at) { return at < offset; }, depth);
    Write(offset, depth, text);
    for (int inner = depth; inner < kDepths; ++inner) partAt_[inner] = offset;
    lastDepth_ = depth;
    WritePending([offset](std::uint32_t at) { return at == offset; }, depth);
  }

  // Writes the held anomalies, in offset order, as long as `due` says so of their offsets.
  template <class Due>
  void WritePending(Due due, int depth) {
    std::size_t done = 0;
    for (; done < pending_.size() && due(pending_[done].offset); ++done) {
      Write(pending_[done].offset, depth, "! " + pending_[done].message);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
  }

  // The depth of the innermost part written so far that begins at or before `offset`.
  int DepthOf(std::uint32_t offset) const {
    int depth = lastDepth_;
    while (depth > 0 && partAt_[depth] > offset) --depth;
    return depth;
  }

  void Write(std::uint32_t offset, int depth, const std::string& text) {
    std::string line = std::to_string(offset);
    line.insert(0, line.size() < 8 ? 8 - line.size() : 0, ' ');
    line += "  ";
    line.append(2 * depth, ' ');
    out_.Write(line + text + "\n");
    written_ = true;
    lastOffset_ = std::max(lastOffset_, offset);
  }

  FileType type_;
  std::span<const std::string_view> columns_;
  OutputWriter& out_;
  std::vector<Pending> pending_;
  bool written_ = false;
  std::uint32_t lastOffset_ = 0;
  int lastDepth_ = 0;
  std::uint32_t partAt_[kDepths] = {};
};

}  // namespace

bool InspectInput(std::optional<FileType> fileType, OutputWriter& out) {
  if (!fileType) fileType = GuessFileType();
  if (!fileType) {
    out.Write(Say("no card file, address file or document list; name one with --type\n"));
    return false;
  }
  if (WouldShowPasswords(*fileType)) {
    out.Write(
        Say("this reads as a document list, which is inspected as one alone, so that its "
            "passwords stay masked\n"));
    return false;
  }
  // The listing is a view of the bytes, in the same words whatever the language of the messages.
  const EnglishMessages english;
  const std::uint32_t size = InputSize();
  out.Write(std::string(TraitsOf(*fileType).Noun()) + ", " + std::to_string(size) + " bytes\n");
  StructureWriter writer(*fileType, ColumnsOf(*fileType), out);
  Diagnostics diagnostics(&writer);
  const WalkSummary table = WalkRecords(*fileType, diagnostics, writer);
  writer.Finish(table.walkEnd, table.walkEndReason);
  return !diagnostics.Any();
}

}  // namespace quarn::exporter
