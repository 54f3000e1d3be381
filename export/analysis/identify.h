// identify: which of the three formats a file is, with the evidence.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "quarn/output.h"
#include "read/records.h"

namespace quarn::exporter {

// Writes which of the three formats the loaded input is, with the evidence, or that it is none
// of them. Returns true when it is one of them, intact.
bool IdentifyInput(OutputWriter& out);

// What identify finds the loaded input to be.
struct Identification {
  std::optional<FileType> type;  // the format it reads best as; none: no walk reads it as its own
  bool intact = false;           // the walk of `type` finds no anomaly
  bool empty = false;            // the file holds no byte
  // The columns of the records read as `type`, as ColumnsOf gives them, found by the same walk.
  std::span<const std::string_view> columns;

  // "a card file", "a damaged card file", "an empty file", "not a card file, an address file or a
  // document list".
  std::string Phrase() const;
};
Identification IdentifyLoadedInput();

// The format the loaded input is best read as, as identify finds it; none when no walk reads
// it as its format, or with `intactOnly` when no walk reads it without an anomaly.
std::optional<FileType> GuessFileType(bool intactOnly = false);

// Whether a reading that identify tries before that of `type` finds the loaded input intact,
// which would make it a file of that reading's format whatever `type`'s walk finds.
bool AnEarlierReadingIsIntact(FileType type);

// Hands the records of a walk of cards on to `sink`, which takes their text, and counts what
// identify's reading of the loaded input as cards tests, so that an export's own walk of it
// tells what that reading would.
class CardFileTest final : public RecordSink {
 public:
  explicit CardFileTest(RecordSink& sink) : sink_(sink) {}
  // By the record rather than by the item, which would cost a call for each.
  void OnRecord(Record&& record) override {
    items_ += record.items.size();
    sink_.OnRecord(std::move(record));
  }
  TextForm Form() const override { return sink_.Form(); }
  void OnFileHeader(const WalkSummary& summary) override { sink_.OnFileHeader(summary); }
  void OnCardBegin(const Record& record) override { sink_.OnCardBegin(record); }
  void OnCardItem(const Item& item) override { sink_.OnCardItem(item); }
  bool TakesCardItems() const override { return sink_.TakesCardItems(); }
  // After a walk that found no anomaly: whether identify finds the loaded input an intact card
  // file, unless AnEarlierReadingIsIntact. Its columns are then the fifteen: column_15 is no
  // card item type's.
  bool Intact(const WalkSummary& summary) const;

 private:
  RecordSink& sink_;
  std::size_t items_ = 0;
};

// True when reading the loaded input as `type` would show the bytes of passwords: the input
// is best read as a document list, and `type` is another.
bool WouldShowPasswords(FileType type);

}  // namespace quarn::exporter
