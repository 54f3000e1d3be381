/*
 * Writes the progress line over itself on a terminal and blanks it out again; width_, the columns
 * last written, links Before and Erase, with 0 meaning that nothing stands there to erase.
 */
#include "app/progress.h"

#include <string>
#include <string_view>

#include "base/messages.h"
#include "quarn/output.h"

namespace quarn::exporter {
namespace {

// The columns `text` takes on a terminal: the Japanese of the messages is all of full width.
std::size_t TerminalColumns(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      ++columns;
    } else if (byte >= 0xC0) {
      // A UTF-8 lead byte counts for its whole character; the continuation bytes, 0x80 to 0xBF,
      // add nothing.
      columns += 2;
    }
  }
  return columns;
}

}  // namespace

Progress::Progress(std::size_t total) : total_(total), terminal_(ErrorsGoToATerminal()) {}

void Progress::Before(std::size_t index, std::uintmax_t size) {
  if (!terminal_) return;
  // Both must hold to stay silent: a file of 16 MiB or more is announced even at the start.
  if (std::chrono::steady_clock::now() - start_ < kQuickRun && size < kLargeFile) return;
  const std::string text = "quarn: " + Say("converting file {0} of {1}...",
                                           {std::to_string(index + 1), std::to_string(total_)});
  WriteToTerminal("\r" + text);
  width_ = TerminalColumns(text);
}

void Progress::Erase() {
  if (width_ == 0) return;
  // For a width of 3: a carriage return, three spaces and a carriage return, which leaves the
  // cursor at the line's start.
  std::string blank(width_ + 2, ' ');
  blank.front() = blank.back() = '\r';
  WriteToTerminal(blank);
  width_ = 0;
}

}  // namespace quarn::exporter
