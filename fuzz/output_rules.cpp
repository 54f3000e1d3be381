#include "output_rules.h"

#include <vector>

namespace quarn::rules {
namespace {

constexpr std::size_t kKindLabelSize = 10;
constexpr std::string_view kEmptyField = "\"\",";
constexpr std::string_view kClosingEmptyField = "\"\"";
constexpr std::string_view kFieldEnd = "\",";
constexpr std::string_view kEmptyColumn = "\"\"";
constexpr std::string_view kSeparatedEmptyColumn = ",\"\"";

bool IsPrefix(std::string_view text, std::string_view of) {
  return of.substr(0, text.size()) == text;
}

bool EndsLine(std::string_view text) {
  return text.empty() || text.back() == '\n';
}

// Splits text made of whole lines; false when the last line has no line end.
bool SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return true;
}

// The empty fields that complete a card line: "\"\"," repeated, then "\"\"".
bool IsCardLineFill(std::string_view text) {
  while (text.starts_with(kEmptyField)) text.remove_prefix(kEmptyField.size());
  return text == kClosingEmptyField;
}

// The columns after the one the end cut: an optional "\"\"" for the cut column itself, then
// ",\"\"" for each later one.
bool IsAddressLineRest(std::string_view text) {
  if (text.starts_with(kEmptyColumn)) text.remove_prefix(kEmptyColumn.size());
  while (text.starts_with(kSeparatedEmptyColumn)) text.remove_prefix(kSeparatedEmptyColumn.size());
  return text.empty();
}

std::string EmptyAddressLine() {
  std::string line(kEmptyColumn);
  for (int column = 1; column < 11; ++column) line += kSeparatedEmptyColumn;
  return line;
}

// The start of the last line of `text`, which ends with a line end.
std::size_t LastLineStart(std::string_view text) {
  const std::size_t end = text.rfind('\n', text.size() - 2);
  return end == std::string_view::npos ? 0 : end + 1;
}

}  // namespace

std::string CheckDirectoryPrefix(std::string_view whole, std::string_view cut) {
  if (!IsPrefix(cut, whole)) return "the listing of the prefix is no prefix of the whole listing";
  const std::size_t lineEnd = cut.rfind('\n');
  const std::size_t unended = cut.size() - (lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
  if (unended != 0 && unended != kKindLabelSize) {
    return "the cut slot left more or less than its kind label";
  }
  return "";
}

std::string CheckCsvCardPrefix(std::string_view whole, std::string_view cut) {
  if (IsPrefix(cut, whole) && EndsLine(cut)) return "";
  if (!EndsLine(cut)) return "the listing of the prefix does not end with a line end";
  const std::size_t lineStart = cut.size() == 1 ? 0 : LastLineStart(cut);
  if (whole.substr(0, lineStart) != cut.substr(0, lineStart)) {
    return "the lines of the whole cards differ";
  }
  const std::string_view line = cut.substr(lineStart, cut.size() - 1 - lineStart);
  const std::string_view wholeLine = whole.substr(lineStart);
  for (std::size_t split = 0; split <= line.size(); ++split) {
    const std::string_view kept = line.substr(0, split);
    const std::string_view fill = line.substr(split);
    if (!IsPrefix(kept, wholeLine)) break;
    const bool keptItems = kept.empty() || kept.ends_with(kFieldEnd);
    const bool filled = IsCardLineFill(fill) || (fill.empty() && !kept.empty());
    if (keptItems && filled) return "";
  }
  return "the cut card's line is not its whole line's start completed with empty fields";
}

std::string CheckLabelledCardPrefix(std::string_view whole, std::string_view cut) {
  if (IsPrefix(cut, whole) && EndsLine(cut)) return "";
  if (!EndsLine(cut)) return "the listing of the prefix does not end with a line end";
  const std::string_view kept = cut.substr(0, cut.size() - 1);
  if (!IsPrefix(kept, whole) || !EndsLine(kept)) {
    return "the cut card is not whole item lines of the whole listing and an empty line";
  }
  return "";
}

std::string CheckAddressPrefix(std::string_view whole, std::string_view cut) {
  std::vector<std::string_view> wholeLines;
  std::vector<std::string_view> cutLines;
  if (!SplitLines(whole, wholeLines) || !SplitLines(cut, cutLines)) {
    return "a listing does not end with a line end";
  }
  std::size_t same = 0;
  while (same < cutLines.size() && same < wholeLines.size() && cutLines[same] == wholeLines[same]) {
    ++same;
  }
  if (same == cutLines.size()) return "";
  // The whole file may have no line there: its packet can fail on an entry that the prefix,
  // its data ended, prints as a remaining entry.
  const std::string_view wholeLine = same < wholeLines.size() ? wholeLines[same] : "";
  const std::string_view line = cutLines[same];
  bool cutEntry = false;
  for (std::size_t split = 0; split <= line.size() && !cutEntry; ++split) {
    if (!IsPrefix(line.substr(0, split), wholeLine)) break;
    cutEntry = IsAddressLineRest(line.substr(split));
  }
  if (!cutEntry) return "the cut entry's line is not its whole line's start and empty columns";
  const std::string emptyLine = EmptyAddressLine();
  if (cutLines.size() - same - 1 > 65535) return "more remaining entries than a count can hold";
  for (std::size_t i = same + 1; i < cutLines.size(); ++i) {
    if (cutLines[i] != emptyLine) return "a remaining entry's line is not all empty columns";
  }
  return "";
}

}  // namespace quarn::rules
