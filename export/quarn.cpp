#include "quarn.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anomaly_report.h"
#include "command_line.h"
#include "commands.h"
#include "quarn/code_page.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "records.h"
#include "writers.h"

#ifndef QUARN_VERSION
#define QUARN_VERSION "0"
#endif

namespace quarn::exporter {
namespace {

// A failure to open the output: status 1, without the hint about --help.
class OutputOpenError {
 public:
  explicit OutputOpenError(std::string message) : message(std::move(message)) {}
  std::string message;
};

void Complain(std::string_view text) {
  WriteErrorMessage(std::string("quarn: ").append(text).append("\n"));
}

// Loads FILE as the run's input; false, with a message, when it cannot be read.
bool LoadFile(const std::string& path) {
  switch (LoadInputFile(path.c_str())) {
    case LoadResult::kLoaded:
      return true;
    case LoadResult::kCannotOpen:
      Complain("cannot open '" + path + "': " + std::strerror(errno));
      return false;
    case LoadResult::kCannotRead:
      break;
  }
  Complain("cannot read '" + path + "' (a read error, or 4 GiB or more)");
  return false;
}

// Writes through `writer` to FILE, or to standard output for "-" or no FILE.
class OutputTarget {
 public:
  explicit OutputTarget(const std::optional<std::string>& path) {
    if (!path || *path == "-") return;
    stream_ = std::fopen(path->c_str(), "wb");
    if (stream_ == nullptr) {
      throw OutputOpenError("cannot open '" + *path + "' for writing: " + std::strerror(errno));
    }
    own_ = std::make_unique<OutputWriter>(fileno(stream_));
  }
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;
  ~OutputTarget() {
    if (stream_ != nullptr) std::fclose(stream_);
  }
  OutputWriter& writer() { return own_ ? *own_ : Out; }

 private:
  std::FILE* stream_ = nullptr;
  std::unique_ptr<OutputWriter> own_;
};

// Damage is often a file given to the wrong command: say so when another reads it intact.
void HintAtTheRightCommand(const std::string& file, FileType type) {
  const std::optional<FileType> intact = GuessFileType(true);
  if (!intact || *intact == type) return;
  const FileTypeTraits& traits = TraitsOf(*intact);
  Complain(file + ": this reads as " + std::string(traits.phrase) + "; try 'quarn " +
           std::string(traits.name) + "'");
}

// Makes the folder of --output-dir where it is missing; refuses one that holds anything, so that
// no file is overwritten that the user did not name.
void PrepareFolder(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::create_directory(path, error) && !error) {
    if (!std::filesystem::is_directory(path, error)) {
      throw OutputOpenError("'" + path + "' is no folder");
    }
    if (!std::filesystem::is_empty(path, error) && !error) {
      throw OutputOpenError("'" + path + "' is not empty; nothing written");
    }
  }
  if (error) throw OutputOpenError("cannot make the folder '" + path + "': " + error.message());
}

// One warning for each record that held no text and so gave no contact, the first few by
// offset and the rest counted.
void WarnOfEmptyRecords(const std::string& file, const EmptyRecords& empty) {
  std::string text;
  for (const std::uint32_t offset : empty.offsets) {
    text += "quarn: " + file + ": offset " + std::to_string(offset) +
            ": the record holds no text; no vCard written\n";
  }
  if (empty.count > empty.offsets.size()) {
    text += "quarn: " + file + ": " + std::to_string(empty.count - empty.offsets.size()) +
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
  if (WouldShowPasswords(type)) {
    Complain(line.file + ": this reads as a directory file; nothing written, so that its " +
             "passwords stay masked: try 'quarn directory'");
    return kExitDamaged;
  }
  if (line.strict) {
    AnomalyReport first("quarn: " + line.file + ": ", 1);
    Diagnostics diagnostics(&first, true);
    Discard discard;
    try {
      CollectRecords(type, diagnostics, &discard);
    } catch (const StopAtAnomaly&) {
    }
    if (diagnostics.Any()) {
      Complain(line.file + ": damaged input; nothing written (--strict)");
      HintAtTheRightCommand(line.file, type);
      return kExitDamaged;
    }
  }
  AnomalyReport report("quarn: " + line.file + ": ", AnomaliesShown(line));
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
    OutputTarget target(line.output);
    RecordWriter records(type, ColumnsOf(type), options, target.writer());
    records.Begin();
    table = CollectRecords(type, diagnostics, &records);
    records.End();
    target.writer().Flush();
    WarnOfEmptyRecords(line.file, records.Empty());
  }
  if (!diagnostics.Any()) return kExitOk;
  Complain(line.file + ": " + std::to_string(table.recordsRead) + " records read, " +
           std::to_string(table.recordsWritten) + " written; " + report.Summary(diagnostics));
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

// A run that leaves the input it loaded as the cursor, for the caller to release.
int RunKeepingInput(const std::vector<std::string>& args) {
  try {
    return Run(args);
  } catch (const OutOfMemory&) {
    Complain("out of memory");
    return kExitFailure;
  } catch (const OutputError&) {
    Complain("cannot write the output");
    return kExitFailure;
  }
}

}  // namespace

int QuarnMain(int argc, char** argv) {
  const int status =
      RunKeepingInput(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  ReleaseInputAtExit();
  return status;
}

int RunQuarn(const std::vector<std::string>& args) {
  const int status = RunKeepingInput(args);
  DestroyInput();
  return status;
}

}  // namespace quarn::exporter
