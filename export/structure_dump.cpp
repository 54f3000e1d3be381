// inspect: the structure of a file with the offset of every part, as the walk reads it, the
// anomalies where they were found, and where and why the walk stops.
#include <algorithm>
#include <string>
#include <vector>

#include "commands.h"
#include "quarn/address_walk.h"
#include "quarn/card_walk.h"
#include "quarn/directory_walk.h"
#include "quarn/item_field.h"
#include "quarn/mem_bin_file.h"
#include "records.h"

namespace quarn::exporter {
namespace {

constexpr std::uint32_t kAddressHeaderSize = kAddressFileLeadSize + 2 + kAddressFileTailSize;

struct Line {
  std::uint32_t offset;
  int depth;
  std::string text;
};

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

std::string ItemLine(const Table& table, const Item& item) {
  std::string line = "item, total length " + std::to_string(item.totalLength) + ", type " +
                     Hex(static_cast<unsigned>(item.type)) + " " +
                     std::string(table.columns[item.column]);
  return line + ": " + Quoted(item.text);
}

void AddItems(const Table& table, const Record& record, int depth, std::vector<Line>& lines) {
  for (const Item& item : record.items)
    lines.push_back({item.offset, depth, ItemLine(table, item)});
}

std::vector<Line> DirectoryLines(const Table& table) {
  std::vector<Line> lines;
  for (const Record& record : table.records) {
    lines.push_back({record.offset, 0,
                     "slot, kind " + Hex(static_cast<unsigned>(record.kind)) + " " +
                         ToUtf8(*record.cells[0]) + ": name " + Quoted(*record.cells[1]) +
                         ", password " + Quoted(*record.cells[2])});
  }
  for (const std::uint32_t offset : table.emptySlots) lines.push_back({offset, 0, "empty slot"});
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.offset < b.offset; });
  return lines;
}

std::vector<Line> CardLines(const Table& table) {
  std::vector<Line> lines = {
      {0, 0, "file header, " + std::to_string(kCardFileHeaderSize) + " bytes"}};
  for (const Record& record : table.records) {
    lines.push_back({record.offset, 0,
                     "record, length " + std::to_string(record.length) + ", to offset " +
                         std::to_string(EndOf(record.offset, record.length))});
    AddItems(table, record, 1, lines);
  }
  return lines;
}

std::vector<Line> AddressLines(const Table& table) {
  std::vector<Line> lines = {
      {0, 0,
       "file header, " + std::to_string(kAddressHeaderSize) + " bytes: data length " +
           std::to_string(table.dataEnd - (kAddressFileLeadSize + 2)) +
           " at offset 16, packets up to offset " + std::to_string(table.dataEnd)}};
  std::size_t next = 0;
  for (const Packet& packet : table.packets) {
    lines.push_back({packet.offset, 0,
                     "packet, length " + std::to_string(packet.length) + ", " +
                         std::to_string(packet.count) + " entries, kind " +
                         std::to_string(packet.kind)});
    for (; next < table.records.size() && table.records[next].packet == packet.offset; ++next) {
      const Record& entry = table.records[next];
      lines.push_back({entry.offset, 1, "entry, " + std::to_string(entry.length) + " bytes"});
      AddItems(table, entry, 2, lines);
    }
  }
  return lines;
}

std::vector<Line> StructureLines(const Table& table) {
  switch (table.type) {
    case FileType::kDirectory:
      return DirectoryLines(table);
    case FileType::kCards:
      return CardLines(table);
    case FileType::kAddresses:
      break;
  }
  return AddressLines(table);
}

void WriteLine(OutputWriter& out, std::uint32_t offset, int depth, const std::string& text) {
  std::string line = std::to_string(offset);
  line.insert(0, line.size() < 8 ? 8 - line.size() : 0, ' ');
  line += "  ";
  line.append(2 * depth, ' ');
  out.Write(line + text + "\n");
}

}  // namespace

bool InspectInput(std::optional<FileType> fileType, OutputWriter& out) {
  if (!fileType) fileType = GuessFileType();
  if (!fileType) {
    out.Write("none of the three formats; name one with --type\n");
    return false;
  }
  if (WouldShowPasswords(*fileType)) {
    out.Write(
        "this reads as a directory file, which is inspected as one alone, so that its "
        "passwords stay masked\n");
    return false;
  }
  Diagnostics diagnostics;
  const Table table = CollectRecords(*fileType, diagnostics);
  out.Write(std::string(TraitsOf(*fileType).Noun()) + ", " + std::to_string(table.fileSize) +
            " bytes\n");
  const std::vector<Line> lines = StructureLines(table);
  std::vector<Anomaly> anomalies = diagnostics.Anomalies();
  std::stable_sort(anomalies.begin(), anomalies.end(),
                   [](const Anomaly& a, const Anomaly& b) { return a.offset < b.offset; });
  // An anomaly follows the first line of its offset, or comes where its offset falls.
  auto anomaly = anomalies.begin();
  for (const Line& line : lines) {
    for (; anomaly != anomalies.end() && anomaly->offset < line.offset; ++anomaly) {
      WriteLine(out, anomaly->offset, line.depth, "! " + anomaly->message);
    }
    WriteLine(out, line.offset, line.depth, line.text);
    for (; anomaly != anomalies.end() && anomaly->offset == line.offset; ++anomaly) {
      WriteLine(out, anomaly->offset, line.depth, "! " + anomaly->message);
    }
  }
  for (; anomaly != anomalies.end(); ++anomaly) {
    WriteLine(out, anomaly->offset, 0, "! " + anomaly->message);
  }
  WriteLine(out, table.walkEnd, 0,
            "the walk stops: " + std::string(WalkEndText(table.walkEndReason)));
  return !diagnostics.Any();
}

}  // namespace quarn::exporter
