// quarn's walks and writers over arbitrary bytes: the bytes read as each of the three file
// types and written in every format, then identify and inspect. The output must read back as
// what it claims to be: CSV of one row per record, JSON lines of one object per record, vCard
// lines of at most 75 octets, all valid UTF-8; passwords must stay masked. Whole runs of quarn
// on the bytes as a file, the contact layouts and Japanese column names among them, must stay
// within the memory bound, however damaged the bytes, with a bounded standard error; --strict
// must write nothing where it finds an anomaly, and otherwise what the export without it writes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/identify.h"
#include "analysis/inspect.h"
#include "app/exit_status.h"
#include "app/quarn.h"
#include "harness.h"
#include "quarn/output.h"
#include "read/records.h"
#include "writers/record_writer.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUARN_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_HEAP_HOOKS 1
#endif
#endif
#ifdef QUARN_HEAP_HOOKS
// The allocator interface of the sanitizers' runtime, in GCC's and in clang's; GCC ships no
// header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace quarn::fuzz {
namespace {

using exporter::Diagnostics;
using exporter::FileType;
using exporter::Format;
using exporter::Table;

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// RFC 4180 read back: the number of fields of each row.
std::vector<std::size_t> CsvRowWidths(std::string_view csv) {
  std::vector<std::size_t> widths;
  std::size_t fields = 1;
  std::size_t i = 0;
  while (i < csv.size()) {
    Check(csv[i] == '"', "a CSV field does not open with a quote");
    for (++i;; ++i) {
      Check(i < csv.size(), "a CSV field is not closed");
      if (csv[i] != '"') continue;
      if (i + 1 < csv.size() && csv[i + 1] == '"') {
        ++i;
        continue;
      }
      break;
    }
    ++i;
    if (csv.substr(i, 1) == ",") {
      ++fields;
      ++i;
    } else {
      Check(csv.substr(i, 2) == "\r\n", "a CSV field is followed by neither a comma nor CRLF");
      widths.push_back(fields);
      fields = 1;
      i += 2;
    }
  }
  return widths;
}

std::string Write(const Table& table, Format format) {
  std::string out;
  OutputWriter writer(-1);
  writer.CaptureTo(&out);
  exporter::WriteOptions options;
  options.format = format;
  options.newline = format == Format::kCsv ? "\r\n" : "\n";
  exporter::WriteTable(table, options, writer);
  writer.Flush();
  return out;
}

void CheckCsv(const Table& table) {
  const std::string csv = Write(table, Format::kCsv);
  Check(IsUtf8(csv), "CSV is not UTF-8");
  const std::vector<std::size_t> widths = CsvRowWidths(csv);
  Check(widths.size() == table.records.size() + 1, "CSV rows are not the records and a header");
  for (const std::size_t width : widths) {
    Check(width == table.columns.size(), "a CSV row is not as wide as the header");
  }
}

void CheckJson(const Table& table) {
  const std::string lines = Write(table, Format::kJsonl);
  Check(IsUtf8(lines), "JSON is not UTF-8");
  std::size_t count = 0;
  for (const char c : lines) {
    Check(static_cast<unsigned char>(c) >= 0x20 || c == '\n', "JSON holds a raw control byte");
    if (c == '\n') ++count;
  }
  Check(count == table.records.size(), "JSON lines are not one per record");
}

void CheckVcard(const Table& table, Format format) {
  const std::string vcard = Write(table, format);
  std::size_t cards = 0;
  std::size_t start = 0;
  while (start < vcard.size()) {
    const std::size_t end = vcard.find("\r\n", start);
    Check(end != std::string::npos, "a vCard line does not end in CRLF");
    const std::string_view line = std::string_view(vcard).substr(start, end - start);
    Check(line.size() <= 75, "a vCard line is longer than 75 octets");
    Check(line.find_first_of("\r\n") == std::string_view::npos, "a vCard line holds a line end");
    Check(IsUtf8(line), "a vCard line splits a character");
    if (line == "BEGIN:VCARD") ++cards;
    start = end + 2;
  }
  const auto holdsText = [](const exporter::Record& record) {
    return std::any_of(record.cells.begin(), record.cells.end(),
                       [](const auto& cell) { return cell && !cell->empty(); });
  };
  Check(cards == static_cast<std::size_t>(
                     std::count_if(table.records.begin(), table.records.end(), holdsText)),
        "vCards are not one per record with text");
}

void CheckPasswordsMasked(const Table& table) {
  for (const exporter::Record& record : table.records) {
    for (const exporter::TextChar& c : *record.cells[2]) {
      Check(c.cp == U'＊' || c.cp == U' ' || c.cp == U'\n', "a password character shows");
    }
  }
}

void ExportEveryWay() {
  for (const FileType type : {FileType::kDirectory, FileType::kCards, FileType::kAddresses}) {
    Diagnostics diagnostics;
    const Table table = exporter::CollectRecords(type, diagnostics);
    Diagnostics again;
    Check(
        Write(exporter::CollectRecords(type, again), Format::kJson) == Write(table, Format::kJson),
        "a second walk read otherwise");
    Check(again.Count() == diagnostics.Count(), "a second walk found other anomalies");
    CheckCsv(table);
    CheckJson(table);
    Write(table, Format::kTsv);
    if (type == FileType::kDirectory) {
      CheckPasswordsMasked(table);
    } else {
      CheckVcard(table, Format::kVcard3);
      CheckVcard(table, Format::kVcard4);
    }
  }
  exporter::IdentifyInput(Out);
  exporter::InspectInput(std::nullopt, Out);
  for (const FileType type : {FileType::kDirectory, FileType::kCards, FileType::kAddresses})
    exporter::InspectInput(type, Out);
}

// The bytes of the heap in use and the most in use since the last Measure, where the
// sanitizer's allocator tells them; the sanitizers' build replays the corpus with them too.
struct HeapUse {
  std::size_t current = 0;
  std::size_t peak = 0;
};
HeapUse heap;

#ifdef QUARN_HEAP_HOOKS
void OnMalloc(const volatile void*, std::size_t size) {
  heap.current += size;
  heap.peak = std::max(heap.peak, heap.current);
}
void OnFree(const volatile void* pointer) {
  heap.current -= __sanitizer_get_allocated_size(pointer);
}
const bool kHooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#else
const bool kHooked = false;
#endif

// quarn's bound: the file held once, with a tenth to spare for its blocks, and a few MiB
// whatever the file: the record at hand, the room the card collector keeps for the next, the
// buffers, the anomalies shown.
constexpr std::size_t kMemoryAllowance = 4u << 20;
// What standard error may hold: ten anomalies of each kind, a summary, a hint.
constexpr std::size_t kMessageBound = 32u << 10;

struct Run {
  int status;
  std::string out;
  std::string err;
};

// quarn in-process with `args`; its standard output captured, or sent to the null device
// where `keepOutput` is false, so that the heap holds only what the run itself keeps.
Run RunWhole(const std::vector<std::string>& args, bool keepOutput) {
  Run run;
  int saved = -1;
  if (keepOutput) {
    Out.CaptureTo(&run.out);
  } else {
    Out.Flush();
    saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  CaptureErrorsTo(&run.err);
  run.status = exporter::RunQuarn(args);
  Out.Flush();
  CaptureErrorsTo(nullptr);
  if (keepOutput) {
    Out.CaptureTo(nullptr);
  } else {
    dup2(saved, 1);
    close(saved);
  }
  return run;
}

void CheckWholeRuns(const std::string& path, std::size_t size) {
  static constexpr const char* kCommands[] = {"directory", "cards", "addresses"};
  for (const char* command : kCommands) {
    // --force: the walk of the command whatever the bytes read as.
    const Run strict = RunWhole({command, "--force", "--strict", path}, true);
    const Run plain = RunWhole({command, "--force", path}, true);
    if (strict.status == exporter::kExitDamaged) {
      Check(strict.out.empty(), "--strict wrote output for damaged input");
    } else {
      Check(strict.status == plain.status && strict.out == plain.out,
            "--strict wrote otherwise than the export of intact input");
    }
  }
  if (!kHooked) return;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"directory", "--force", "-f", "json", path},
        {"cards", "--force", "-f", "vcard4", path},
        {"addresses", "--force", "-f", "csv", path},
        {"cards", "--force", "--layout=google", path},
        {"addresses", "--force", "--layout=atena", path},
        {"cards", "--force", "--layout=outlook", path},
        {"cards", "--force", "-f", "tsv", "--header=ja", "--phones=dialable", path},
        {"identify", path},
        {"inspect", path},
        {"inspect", "-t", "cards", path}}) {
    heap.peak = heap.current;
    const std::size_t before = heap.current;
    const Run run = RunWhole(args, false);
    Check(heap.peak - before <= size + size / 10 + kMemoryAllowance,
          "a run of quarn held more memory than its bound");
    Check(run.err.size() <= kMessageBound, "a run of quarn wrote an unbounded standard error");
  }
}

// The input as a file, for whole runs of quarn: one name per process, the file written for
// each input and removed after it, since libFuzzer may end the process without running the
// destructors of statics.
const std::string& InputPath() {
  static const std::string path = "/tmp/quarn-fuzz-" + std::to_string(getpid()) + ".qdm";
  return path;
}

void WriteInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  Check(file != nullptr, "the input file cannot be written");
  Check(std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
        "the input file cannot be written");
}

}  // namespace
}  // namespace quarn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn::fuzz;
  const WalkResult result =
      RunWalk(std::string_view(reinterpret_cast<const char*>(data), size), ExportEveryWay);
  Check(IsUtf8(result.out), "identify or inspect wrote what is not UTF-8");
  WriteInput(data, size);
  CheckWholeRuns(InputPath(), size);
  std::remove(InputPath().c_str());
  return 0;
}
