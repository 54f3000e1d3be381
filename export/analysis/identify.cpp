// identify: each of the three walks over the file; the format whose walk reads the file
// cleanly and whose structure holds is the answer, with what showed it.
#include "analysis/identify.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/anomalies.h"
#include "base/messages.h"
#include "quarn/address_walk.h"
#include "quarn/card_walk.h"
#include "quarn/directory_walk.h"
#include "quarn/mem_bin_file.h"
#include "read/records.h"

namespace quarn::exporter {
namespace {

enum class Verdict { kNone, kDamaged, kIntact };

struct Reading {
  Verdict verdict = Verdict::kNone;
  std::string evidence;         // what the walk found
  std::string problem;          // why the file is not this format intact
  std::uint32_t cleanUpTo = 0;  // the offset of the first anomaly, or the file size
  // The columns of the file's records read so.
  std::span<const std::string_view> columns;
};

std::string FirstAnomaly(const Diagnostics& diagnostics) {
  const Anomaly& first = diagnostics.First();
  return AtOffset(first.offset, first.message);
}

// True when the walk found the structure whole: nothing but codes that are no character.
bool StructureHolds(const Diagnostics& diagnostics) {
  return diagnostics.Count() == diagnostics.Count(AnomalyKind::kNoCharacter);
}

// The verdict from the walk's anomalies and the format's own plausibility test. Where the text
// alone fails the test (`garbled`) and the structure holds, the file is a copy of the format
// whose text was damaged: a random file's bytes do not keep its lengths and end marks.
Reading Judge(const WalkSummary& summary, const Diagnostics& diagnostics, bool plausible,
              std::string evidence, std::string implausible, bool garbled = false) {
  Reading reading;
  reading.evidence = std::move(evidence);
  reading.cleanUpTo = summary.fileSize;
  if (!plausible && !(garbled && StructureHolds(diagnostics))) {
    reading.problem = std::move(implausible);
  } else if (diagnostics.Any()) {
    reading.verdict = Verdict::kDamaged;
    reading.problem = FirstAnomaly(diagnostics);
    reading.cleanUpTo = diagnostics.First().offset;
  } else {
    reading.verdict = Verdict::kIntact;
  }
  return reading;
}

// Counts what the plausibility tests need and keeps no record.
class Tally final : public RecordSink {
 public:
  void OnRecord(Record&& record) override {
    const bool knownKind =
        record.kind >= 0 && !DirectoryKindLabel(static_cast<std::uint8_t>(record.kind)).empty();
    if (knownKind) ++knownKinds;
    if (record.noCharacter) ++garbled;
  }
  void OnCardItem(const Item& item) override {
    ++items;
    if (IsCardItemType(item.type)) ++cardItems;
    if (item.column == ColumnIndex(CardColumn::kColumn15)) lastColumn = true;
  }
  TextForm Form() const override { return TextForm::kNone; }
  void OnPacket(const Packet& packet) override {
    ++packets;
    if (packet.kind == kElevenFieldKind || packet.kind == kSixFieldKind) ++entryPackets;
  }

  // True when most records hold text: few hold codes that are no character.
  bool MostlyText(std::size_t records) const { return 2 * garbled <= records; }

  std::size_t items = 0;       // card items
  std::size_t cardItems = 0;   // items of the card item types
  bool lastColumn = false;     // an item of column_15
  std::size_t knownKinds = 0;  // records of a directory kind in the table
  std::size_t garbled = 0;     // records with a code that is no character
  std::size_t packets = 0;
  std::size_t entryPackets = 0;  // packets of the kinds that hold entries
};

// The walk of `type` over the loaded input; none when its diagnostics stopped it at an anomaly.
std::optional<WalkSummary> Walk(FileType type, Diagnostics& diagnostics, Tally& tally) {
  try {
    return WalkRecords(type, diagnostics, tally);
  } catch (const StopAtAnomaly&) {
    return std::nullopt;
  }
}

// A reading stopped at its first anomaly: damaged, if the format at all.
Reading Stopped() {
  Reading reading;
  reading.verdict = Verdict::kDamaged;
  return reading;
}

// An end mark right after the header, with more data after it, is too weak a sign.
bool EndMarkEndsTheFile(const WalkSummary& summary) {
  return summary.walkEndReason == WalkEnd::kEndMark &&
         summary.walkEnd + kCardLengthSize == summary.fileSize;
}

// The test of a card file's structure, with `textHolds` for that of its item types and text.
bool CardsPlausible(const WalkSummary& summary, std::size_t items, bool textHolds) {
  return summary.fileSize >= kCardFileHeaderSize + kCardLengthSize && textHolds &&
         (items > 0 || EndMarkEndsTheFile(summary));
}

Reading ReadAsCards(bool intactOnly) {
  Diagnostics diagnostics(nullptr, intactOnly);
  Tally tally;
  const std::optional<WalkSummary> walked = Walk(FileType::kCards, diagnostics, tally);
  if (!walked) return Stopped();
  const WalkSummary& summary = *walked;
  const std::size_t items = tally.items;
  const std::size_t known = tally.cardItems;
  std::string evidence =
      Say("{0}-byte header, {1}", {std::to_string(kCardFileHeaderSize),
                                   SayCount(summary.recordsHandedOn, "{0} record", "{0} records")});
  const bool endMark = summary.walkEndReason == WalkEnd::kEndMark;
  if (endMark) {
    evidence +=
        Say(" ending in a record of length 0 at offset {0}", {std::to_string(summary.walkEnd)});
    const std::uint32_t after = summary.fileSize - (summary.walkEnd + kCardLengthSize);
    if (after > 0) evidence += Say(", {0} after it", {SayCount(after, "{0} byte", "{0} bytes")});
  }
  const bool cardTypes = 2 * known >= items;
  const bool text = tally.MostlyText(summary.recordsHandedOn);
  const bool endsTheFile = EndMarkEndsTheFile(summary);
  const bool plausible = CardsPlausible(summary, items, cardTypes && text);
  // Cards of card items alone, ended by their end mark at the end of the file.
  const bool garbled = !text && items > 0 && known == items && endsTheFile;
  Reading reading = Judge(
      summary, diagnostics, plausible, evidence,
      !cardTypes ? Say(items - known == 1 ? "{0} of {1} has a type that no card holds"
                                          : "{0} of {1} have types that no card holds",
                       {SayCount(items - known, "{0} item", "{0} items"), std::to_string(items)})
      : !text ? Say("most cards hold codes that are no character")
              : Say("no card items before a record of length 0 that ends the file"),
      garbled);
  const std::span<const std::string_view> columns = kCardColumnNames;
  reading.columns = tally.lastColumn ? columns : columns.first(ColumnIndex(CardColumn::kColumn15));
  return reading;
}

Reading ReadAsAddresses(bool intactOnly) {
  Diagnostics diagnostics(nullptr, intactOnly);
  Tally tally;
  const std::optional<WalkSummary> walked = Walk(FileType::kAddresses, diagnostics, tally);
  if (!walked) return Stopped();
  const WalkSummary& summary = *walked;
  std::string evidence = Say(
      "{0}-byte header, data length {1} at offset {2}: packets up to offset {3}",
      {std::to_string(kAddressFileHeaderSize), std::to_string(summary.dataEnd - kAddressDataStart),
       std::to_string(kAddressFileLeadSize), std::to_string(summary.dataEnd)});
  if (summary.dataEnd == summary.fileSize) {
    evidence += Say(", the end of the file");
  } else if (summary.dataEnd < summary.fileSize) {
    evidence += Say(", {0} before the end of the file",
                    {SayCount(summary.fileSize - summary.dataEnd, "{0} byte", "{0} bytes")});
  }
  const std::size_t entryPackets = tally.entryPackets;
  evidence +=
      Say("; {0}, {1} of them of entries, {2}",
          {SayCount(tally.packets, "{0} packet", "{0} packets"), std::to_string(entryPackets),
           SayCount(summary.recordsHandedOn, "{0} entry", "{0} entries")});
  const bool header =
      summary.fileSize >= kAddressFileHeaderSize && summary.dataEnd >= kAddressFileHeaderSize;
  const bool text = tally.MostlyText(summary.recordsHandedOn);
  // A header alone is an empty address book only where its data length ends the file: any
  // file of 50 bytes has some data length at offset 16.
  const bool emptyBook =
      summary.fileSize == kAddressFileHeaderSize && summary.dataEnd == summary.fileSize;
  const bool plausible = header && text && (entryPackets > 0 || emptyBook);
  // Packets of entries that end where the header's data length says, at the end of the file.
  const bool garbled = !text && header && entryPackets > 0 && summary.dataEnd == summary.fileSize;
  return Judge(summary, diagnostics, plausible, evidence,
               !header
                   ? Say("the data length at offset {0} ends the packets before the header ends",
                         {std::to_string(kAddressFileLeadSize)})
               : !text ? Say("most entries hold codes that are no character")
                       : Say("no packet of entries"),
               garbled);
}

Reading ReadAsDirectory(bool intactOnly) {
  Diagnostics diagnostics(nullptr, intactOnly);
  Tally tally;
  const std::optional<WalkSummary> walked = Walk(FileType::kDirectory, diagnostics, tally);
  if (!walked) return Stopped();
  const WalkSummary& summary = *walked;
  const std::size_t known = tally.knownKinds;
  const std::size_t unknown = summary.recordsHandedOn - known;
  std::string evidence =
      Say("{0}, {1} of {2} bytes, {3} in use, {4}",
          {SayCount(summary.fileSize, "{0} byte", "{0} bytes"),
           SayCount(summary.fileSize / kDirectorySlotSize, "{0} slot", "{0} slots"),
           std::to_string(kDirectorySlotSize), std::to_string(summary.recordsHandedOn),
           unknown == 0 ? Say("all of known kinds")
                        : SayCount(unknown, "{0} of a kind outside the table",
                                   "{0} of kinds outside the table")});
  const bool plausible = known > 0 && unknown <= known && tally.MostlyText(summary.recordsHandedOn);
  return Judge(summary, diagnostics, plausible, evidence,
               known == 0        ? Say("no slot of a known kind")
               : unknown > known ? Say("most slots are of unknown kinds")
                                 : Say("most names hold codes that are no character"));
}

// Counts the slots of known and unknown kinds, decoding nothing.
class KindCounter final : public DirectoryVisitor {
 public:
  void OnEntry(const DirectoryEntry& entry) override {
    if (entry.kind == kEmptySlot) return;
    ++(DirectoryKindLabel(entry.kind).empty() ? unknown : known);
  }
  void OnTruncatedEntry(std::uint32_t, std::uint8_t, int) override {}
  std::size_t known = 0;
  std::size_t unknown = 0;
};

// The kind test of ReadAsDirectory on its own: a quick walk.
bool KindsLookLikeADirectory() {
  RewindInput();
  KindCounter counter;
  WalkDirectory(counter);
  RewindInput();
  return counter.known > 0 && counter.unknown <= counter.known;
}

bool InputIsEmpty() {
  const std::uint32_t size = InputSize();
  return size == 0;
}

struct Candidate {
  FileType type;
  Reading reading;
};

// The address header's data length and the card file's end mark are the stronger evidence;
// any file of whole slots can be read as a directory. The first intact reading is the answer,
// so the readings stop there. With `intactOnly` each walk stops at its first anomaly, which
// tells all that is asked then.
std::vector<Candidate> ReadEveryWay(bool intactOnly = false) {
  constexpr std::array<std::pair<FileType, Reading (*)(bool)>, 3> kReadings = {{
      {FileType::kAddresses, ReadAsAddresses},
      {FileType::kCards, ReadAsCards},
      {FileType::kDirectory, ReadAsDirectory},
  }};
  std::vector<Candidate> candidates;
  for (const auto& [type, read] : kReadings) {
    candidates.push_back({type, read(intactOnly)});
    Reading& reading = candidates.back().reading;
    if (reading.columns.empty()) reading.columns = TraitsOf(type).columns;
    if (reading.verdict == Verdict::kIntact) break;
  }
  return candidates;
}

// The intact reading, else the damaged one that reads furthest before its first anomaly.
const Candidate* BestReading(const std::vector<Candidate>& candidates) {
  for (const Candidate& candidate : candidates) {
    if (candidate.reading.verdict == Verdict::kIntact) return &candidate;
  }
  const Candidate* damaged = nullptr;
  for (const Candidate& candidate : candidates) {
    if (candidate.reading.verdict != Verdict::kDamaged) continue;
    if (damaged == nullptr || candidate.reading.cleanUpTo > damaged->reading.cleanUpTo) {
      damaged = &candidate;
    }
  }
  return damaged;
}

}  // namespace

std::string Identification::Phrase() const {
  if (!type) return empty ? "an empty file" : "no card file, address file or document list";
  if (intact) return std::string(TraitsOf(*type).phrase);
  return std::string(TraitsOf(*type).damagedPhrase);
}

Identification IdentifyLoadedInput() {
  const std::vector<Candidate> candidates = ReadEveryWay();
  const Candidate* best = BestReading(candidates);
  Identification found;
  if (best != nullptr) {
    found.type = best->type;
    found.intact = best->reading.verdict == Verdict::kIntact;
    found.columns = best->reading.columns;
  }
  found.empty = InputIsEmpty();
  return found;
}

std::optional<FileType> GuessFileType(bool intactOnly) {
  const std::vector<Candidate> candidates = ReadEveryWay(intactOnly);
  const Candidate* best = BestReading(candidates);
  if (best == nullptr || (intactOnly && best->reading.verdict != Verdict::kIntact)) {
    return std::nullopt;
  }
  return best->type;
}

bool AnEarlierReadingIsIntact(FileType type) {
  if (type == FileType::kAddresses) return false;
  // The whole walks: a walk stopped by its first anomaly throws, and the first exception of a
  // run costs the unwinder's sorting of its tables, many times the walk over a card file.
  if (ReadAsAddresses(false).verdict == Verdict::kIntact) return true;
  return type == FileType::kDirectory && ReadAsCards(false).verdict == Verdict::kIntact;
}

// Without an anomaly every item is of a card item type and no text holds a code that is no
// character: the reading's test is that of the structure alone.
bool CardFileTest::Intact(const WalkSummary& summary) const {
  return CardsPlausible(summary, items_, true);
}

bool WouldShowPasswords(FileType type) {
  if (type == FileType::kDirectory) return false;
  // Most files are no directory at all, which their kind bytes alone show.
  if (!KindsLookLikeADirectory()) return false;
  const std::vector<Candidate> candidates = ReadEveryWay();
  const Candidate* best = BestReading(candidates);
  return best != nullptr && best->type == FileType::kDirectory;
}

bool IdentifyInput(OutputWriter& out) {
  const std::vector<Candidate> candidates = ReadEveryWay();
  const Candidate* best = BestReading(candidates);
  if (best != nullptr && best->reading.verdict == Verdict::kIntact) {
    out.Write(Say(TraitsOf(best->type).Noun()) + ": " + best->reading.evidence + "\n");
    return true;
  }
  if (best != nullptr) {
    out.Write(
        Say("{0}: {1}; the first anomaly at {2}",
            {Say(TraitsOf(best->type).damaged), best->reading.evidence, best->reading.problem}) +
        "\n");
    return false;
  }
  if (InputIsEmpty()) {
    out.Write(Say("an empty file: no card file, address file or document list\n"));
    return false;
  }
  out.Write(Say("no card file, address file or document list:\n"));
  for (const Candidate& candidate : candidates) {
    out.Write(
        Say("  not {0}: {1}\n", {Say(TraitsOf(candidate.type).phrase), candidate.reading.problem}));
  }
  return false;
}

}  // namespace quarn::exporter
