// identify: which of the three formats a file is, with the evidence.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// True when reading the loaded input as `type` would show the bytes of passwords: the input
// is best read as a document list, and `type` is another.
bool WouldShowPasswords(FileType type);

}  // namespace quarn::exporter
