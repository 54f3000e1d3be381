#include "quarn.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "anomaly_report.h"
#include "command_line.h"
#include "commands.h"
#include "output_file.h"
#include "quarn/code_page.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quote.h"
#include "records.h"
#include "writers.h"

#ifndef QUARN_VERSION
#define QUARN_VERSION "0"
#endif

namespace quarn::exporter {
namespace {

void Complain(std::string_view text) {
  WriteErrorMessage(std::string("quarn: ").append(text).append("\n"));
}

// A message about FILE: its name first, quoted where it needs it.
void Complain(const std::string& file, std::string_view text) {
  Complain(QuoteIfNeeded(file).append(": ").append(text));
}

// Why FILE, opened, could not be read whole.
std::string CannotRead(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return std::strerror(EISDIR);
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > std::numeric_limits<std::uint32_t>::max()) {
    return "it holds 4 GiB or more, more than any of the formats";
  }
  return "a read error";
}

// Loads FILE as the run's input; false, with a message, when it cannot be read.
bool LoadFile(const std::string& path) {
  switch (LoadInputFile(path.c_str())) {
    case LoadResult::kLoaded:
      return true;
    case LoadResult::kCannotOpen:
      Complain("cannot open " + Quote(path) + ": " + std::strerror(errno));
      return false;
    case LoadResult::kCannotRead:
      break;
  }
  Complain("cannot read " + Quote(path) + ": " + CannotRead(path));
  return false;
}

// Writes through `writer` to the file of --output, or to standard output for "-" or none.
class OutputTarget {
 public:
  explicit OutputTarget(const CommandLine& line) {
    if (!line.output || *line.output == "-") return;
    file_.emplace(*line.output, line.file, line.noClobber);
    own_.emplace(file_->fd());
  }
  OutputWriter& writer() { return own_ ? *own_ : Out; }
  // Everything written goes out, and the file takes the place of the target.
  void Commit() {
    writer().Flush();
    if (file_) file_->Commit();
  }

 private:
  std::optional<OutputFile> file_;
  std::optional<OutputWriter> own_;
};

// Damage is often a file given to the wrong command: say so when another reads it intact.
void HintAtTheRightCommand(const std::string& file, FileType type) {
  const std::optional<FileType> intact = GuessFileType(true);
  if (!intact || *intact == type) return;
  const FileTypeTraits& traits = TraitsOf(*intact);
  Complain(file, "this reads as " + std::string(traits.phrase) + "; try 'quarn " +
                     std::string(traits.name) + "'");
}

// Makes the folder of --output-dir where it is missing; refuses one that holds anything, so that
// no file is overwritten that the user did not name.
void PrepareFolder(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::create_directory(path, error) && !error) {
    if (!std::filesystem::is_directory(path, error)) {
      throw OutputOpenError(Quote(path) + " is no folder");
    }
    if (!std::filesystem::is_empty(path, error) && !error) {
      throw OutputOpenError(Quote(path) + " is not empty; nothing written");
    }
  }
  if (error)
    throw OutputOpenError("cannot make the folder " + Quote(path) + ": " + error.message());
}

// One warning for each record that held no text and so gave no contact, the first few by
// offset and the rest counted.
void WarnOfEmptyRecords(const std::string& file, const EmptyRecords& empty) {
  const std::string prefix = "quarn: " + QuoteIfNeeded(file) + ": ";
  std::string text;
  for (const std::uint32_t offset : empty.offsets) {
    text += prefix + "offset " + std::to_string(offset) +
            ": the record holds no text; no vCard written\n";
  }
  if (empty.count > empty.offsets.size()) {
    text += prefix + std::to_string(empty.count - empty.offsets.size()) +
            " more records without text\n";
  }
  WriteErrorMessage(text);
}

class Discard final : public RecordSink {
 public:
  void OnRecord(Record&&) override {}
};

// Keeps nothing in memory beyond the record at hand: the records go to the writer as the
// walk finishes them, the anomalies to standard error as the walk finds them. With --strict a
// first walk, ended by the first anomaly, looks for one before anything is written.
int RunExport(const CommandLine& line, FileType type) {
  OutputTarget target(line);
  const std::string prefix = "quarn: " + QuoteIfNeeded(line.file) + ": ";
  if (WouldShowPasswords(type)) {
    Complain(line.file,
             "this reads as a directory file; nothing written, so that its "
             "passwords stay masked: try 'quarn directory'");
    return kExitDamaged;
  }
  if (line.strict) {
    AnomalyReport first(prefix, 1);
    Diagnostics diagnostics(&first, true);
    Discard discard;
    try {
      CollectRecords(type, diagnostics, &discard);
    } catch (const StopAtAnomaly&) {
    }
    if (diagnostics.Any()) {
      Complain(line.file, "damaged input; nothing written (--strict)");
      HintAtTheRightCommand(line.file, type);
      return kExitDamaged;
    }
  }
  AnomalyReport report(prefix, AnomaliesShown(line));
  Diagnostics diagnostics(&report);
  const WriteOptions options = ExportOptions(line);
  Table table;
  if (line.outputDir) {
    PrepareFolder(*line.outputDir);
    VcardFolderWriter folder(type, *line.outputDir,
                             {options.format == Format::kVcard4, options.fold});
    table = CollectRecords(type, diagnostics, &folder);
    WarnOfEmptyRecords(line.file, folder.Empty());
  } else {
    RecordWriter records(type, ColumnsOf(type), options, target.writer());
    records.Begin();
    table = CollectRecords(type, diagnostics, &records);
    records.End();
    target.Commit();
    WarnOfEmptyRecords(line.file, records.Empty());
  }
  if (!diagnostics.Any()) return kExitOk;
  Complain(line.file, std::to_string(table.recordsRead) + " records read, " +
                          std::to_string(table.recordsWritten) + " written; " +
                          report.Summary(diagnostics));
  HintAtTheRightCommand(line.file, type);
  return kExitDamaged;
}

int RunCommand(const CommandLine& line) {
  if (!LoadFile(line.file)) return kExitFailure;
  switch (*line.command) {
    case Command::kExport:
      return RunExport(line, line.exported);
    case Command::kIdentify:
      return IdentifyInput(Out) ? kExitOk : kExitDamaged;
    case Command::kInspect:
      break;
  }
  return InspectInput(line.type, Out) ? kExitOk : kExitDamaged;
}

int Run(const std::vector<std::string>& args) {
  // Half-width forms stand in the output whatever the host's code page.
  HostCodePage = kShiftJisCodePage;
  try {
    const CommandLine line = ParseCommandLine(args);
    if (line.help) {
      Out.Write(kHelp);
      return kExitOk;
    }
    if (line.version) {
      Out.Write("quarn " QUARN_VERSION "\n");
      return kExitOk;
    }
    CheckCommandLine(line);
    return RunCommand(line);
  } catch (const UsageError& error) {
    Complain(error.message);
    WriteErrorMessage(kTryHelp);
    return kExitFailure;
  } catch (const OutputOpenError& error) {
    Complain(error.message);
    return kExitFailure;
  }
}

constexpr std::string_view kOutOfMemory = "quarn: out of memory\n";

// The message of a failure that ends the run. When standard output is what failed, its
// buffer is empty by now, and the message goes out alone.
void Fail(std::string_view message) {
  try {
    WriteErrorMessage(message);
  } catch (const OutputError&) {
    WriteErrorMessage(message);
  }
}

// A run that leaves the input it loaded as the cursor, for the caller to release. Whatever
// fails, the run ends with quarn's own message: memory running out anywhere, standard output
// or the output file refusing what is written (help and version included). The output file is
// then left as it was.
template <class Arguments>
int RunKeepingInput(Arguments arguments) {
  try {
    const int status = Run(arguments());
    Out.Flush();
    return status;
  } catch (const std::bad_alloc&) {
    Fail(kOutOfMemory);
  } catch (const OutOfMemory&) {
    Fail(kOutOfMemory);
  } catch (const OutputError& error) {
    Fail(std::string("quarn: cannot write the output: ") + std::strerror(error.reason) + "\n");
  }
  return kExitFailure;
}

}  // namespace

int QuarnMain(int argc, char** argv) {
#ifdef SIGXFSZ
  // A file-size limit then fails the write, which ends the run cleanly, instead of killing it.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const int status = RunKeepingInput(
      [&] { return std::vector<std::string>(argv + std::min(argc, 1), argv + argc); });
  ReleaseInputAtExit();
  return status;
}

int RunQuarn(const std::vector<std::string>& args) {
  const int status = RunKeepingInput([&] { return args; });
  DestroyInput();
  return status;
}

}  // namespace quarn::exporter
