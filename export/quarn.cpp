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
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "anomaly_report.h"
#include "command_line.h"
#include "commands.h"
#include "convert.h"
#include "export_run.h"
#include "files.h"
#include "messages.h"
#include "output_file.h"
#include "quarn/code_page.h"
#include "quarn/file_path.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quote.h"
#include "records.h"
#include "writers.h"

#ifndef QUARN_VERSION
#define QUARN_VERSION "0"
#endif

namespace quarn::exporter {

void Complain(std::string_view text) {
  WriteErrorMessage(std::string("quarn: ").append(text).append("\n"));
}

namespace {

// Why the file at `path`, opened, could not be read whole.
std::string CannotRead(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return Say(std::strerror(EISDIR));
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > std::numeric_limits<std::uint32_t>::max()) {
    return Say("it holds 4 GiB or more, more than any of the formats");
  }
  return Say("a read error");
}

// What standard input reads, for the reason it could not be read; where the system names it.
#ifdef _WIN32
const std::filesystem::path kStandardInputFile;
#else
const std::filesystem::path kStandardInputFile = "/dev/stdin";
#endif

}  // namespace

std::string LoadFileAt(const std::filesystem::path& path, const std::string& shown) {
  switch (LoadInputAt(path)) {
    case LoadResult::kLoaded:
      return "";
    case LoadResult::kCannotOpen: {
      // Windows refuses to open a directory at all, where POSIX refuses to read it.
      const int reason = errno;
      std::error_code error;
      if (std::filesystem::is_directory(path, error)) break;
      return Say("cannot open {0}: {1}", {Quote(shown), Say(std::strerror(reason))});
    }
    case LoadResult::kCannotRead:
      break;
  }
  return Say("cannot read {0}: {1}", {Quote(shown), CannotRead(path)});
}

std::string NameInMessages(const std::string& file) {
  return file == kStandardInput ? Say("(standard input)") : QuoteIfNeeded(file);
}

FileExport::FileExport(const std::string& file, std::optional<std::size_t> anomaliesShown)
    : name_(NameInMessages(file)),
      report_("quarn: " + name_ + ": ", anomaliesShown),
      diagnostics_(&report_) {}

void FileExport::Walk(FileType type, RecordSink& sink) {
  table_ = CollectRecords(type, diagnostics_, &sink);
}

void FileExport::ReportDamage() const {
  if (!diagnostics_.Any()) return;
  Complain(Say("{0}: {1} records read, {2} written; {3}",
               {name_, std::to_string(table_.recordsRead), std::to_string(table_.recordsWritten),
                report_.Summary(diagnostics_)}));
}

void WarnOfEmptyRecords(const std::string& file, const EmptyRecords& empty) {
  const std::string prefix = "quarn: " + NameInMessages(file) + ": ";
  std::string text;
  for (const std::uint32_t offset : empty.offsets) {
    text += prefix + AtOffset(offset, Say("the record holds no text; no contact written")) + "\n";
  }
  if (empty.count > empty.offsets.size()) {
    text +=
        prefix +
        Say("{0} more records without text", {std::to_string(empty.count - empty.offsets.size())}) +
        "\n";
  }
  WriteErrorMessage(text);
}

void Complain(const std::string& file, std::string_view text) {
  Complain(NameInMessages(file).append(": ").append(text));
}

namespace {

// The files of one run, loaded one at a time. Standard input, and a named file that is a pipe
// or a device, can be read only once: what they held is kept aside while the others are
// loaded.
class InputFiles {
 public:
  explicit InputFiles(const std::vector<std::string>& files)
      : files_(files), kept_(files.size(), nullptr) {}
  InputFiles(const InputFiles&) = delete;
  InputFiles& operator=(const InputFiles&) = delete;
  ~InputFiles() {
    for (MemBinFile* kept : kept_) {
      if (kept != InputCursor) delete kept;
    }
  }

  // Makes file `index` the run's input; false, with a message, when it cannot be read.
  bool Load(std::size_t index) {
    if (index == loaded_) return true;
    if (std::find(kept_.begin(), kept_.end(), InputCursor) != kept_.end()) {
      InputCursor = nullptr;  // kept, not destroyed
    }
    loaded_ = kNone;
    if (kept_[index] != nullptr) {
      DestroyInput();  // a file loaded before, never one kept (put aside above)
      InputCursor = kept_[index];
      RewindInput();
    } else if (!LoadAnew(files_[index])) {
      return false;
    } else if (const std::string& file = files_[index];
               file == kStandardInput || !Rereadable(file)) {
      kept_[index] = InputCursor;
    }
    loaded_ = index;
    return true;
  }

 private:
  static constexpr std::size_t kNone = SIZE_MAX;

  static bool LoadAnew(const std::string& file) {
    if (file != kStandardInput) {
      const std::string failure = LoadFileAt(PathFromArgument(file), file);
      if (failure.empty()) return true;
      Complain(failure);
      return false;
    }
    if (LoadStandardInput() == LoadResult::kLoaded) return true;
    Complain(Say("cannot read the standard input: {0}", {CannotRead(kStandardInputFile)}));
    return false;
  }

  // Only a regular file gives the same bytes when it is read again.
  static bool Rereadable(const std::string& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(PathFromArgument(file), error);
  }

  const std::vector<std::string>& files_;
  std::vector<MemBinFile*> kept_;  // by index: what was read of those read only once
  std::size_t loaded_ = kNone;
};

// Writes through `writer` to the file of --output, or to standard output for "-" or none.
class OutputTarget {
 public:
  explicit OutputTarget(const CommandLine& line) {
    if (!line.output || *line.output == "-") return;
    file_.emplace(*line.output, line.files, line.noClobber);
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
  Complain(file, Say("this reads as {0}; try 'quarn {1}'", {Say(traits.phrase), traits.name}));
}

// Makes the folder of --output-dir where it is missing; refuses one that holds anything, so that
// no file is overwritten that the user did not name.
void PrepareFolder(const std::string& path) {
  const std::filesystem::path folder = FileSystemPath(path);
  std::error_code error;
  if (!std::filesystem::create_directory(folder, error) && !error) {
    if (!std::filesystem::is_directory(folder, error)) {
      throw OutputOpenError(Say("{0} is no folder", {Quote(path)}));
    }
    if (!std::filesystem::is_empty(folder, error) && !error) {
      throw OutputOpenError(Say("{0} is not empty; nothing written", {Quote(path)}));
    }
  }
  if (error) {
    throw OutputOpenError(
        Say("cannot make the folder {0}: {1}", {Quote(path), Say(error.message())}));
  }
}

class Discard final : public RecordSink {
 public:
  void OnRecord(Record&&) override {}
};

void RefuseToShowPasswords(const std::string& file) {
  Complain(file, Say("this reads as a directory file; nothing written, so that its passwords "
                     "stay masked: try 'quarn directory'"));
}

// True when the loaded input reads as `type`, intact or damaged, or `force` asks for it to be
// read so whatever it is, with the `columns` of its records; otherwise one line says what it
// reads as. Read as cards or addresses, a directory file would show its passwords: it is
// refused even with `force`.
bool KindFits(const std::string& file, FileType type, bool force,
              std::span<const std::string_view>& columns) {
  if (force) {
    if (WouldShowPasswords(type)) {
      RefuseToShowPasswords(file);
      return false;
    }
    columns = ColumnsOf(type);
    return true;
  }
  const Identification found = IdentifyLoadedInput();
  if (found.type == type) {
    columns = found.columns;
    return true;
  }
  if (found.type == FileType::kDirectory) {
    RefuseToShowPasswords(file);
    return false;
  }
  const std::string name = NameInMessages(file);
  const std::string forced = Say(TraitsOf(type).phrase);
  Complain(found.type ? Say("{0}: this reads as {1}; nothing written: try 'quarn {2}', or "
                            "--force reads it as {3}",
                            {name, Say(found.Phrase()), TraitsOf(*found.type).name, forced})
                      : Say("{0}: this reads as {1}; nothing written: 'quarn identify' tells "
                            "why, or --force reads it as {2}",
                            {name, Say(found.Phrase()), forced}));
  return false;
}

// --strict: true when the loaded input reads as `type` without an anomaly; otherwise the first
// anomaly, from a walk that ends there, and a line saying that nothing is written.
bool ReadsIntact(const std::string& file, FileType type, bool force) {
  AnomalyReport first("quarn: " + NameInMessages(file) + ": ", 1);
  Diagnostics diagnostics(&first, true);
  Discard discard;
  try {
    CollectRecords(type, diagnostics, &discard);
  } catch (const StopAtAnomaly&) {
  }
  if (!diagnostics.Any()) return true;
  Complain(file, Say("damaged input; nothing written (--strict)"));
  if (force) HintAtTheRightCommand(file, type);
  return false;
}

// Every file is read and checked before anything is written, so that a refusal writes
// nothing; the columns are then those that every file needs: cards take a sixteenth where an
// item asks for it. Returns kExitOk when every file may be exported, else the exit status.
int CheckEveryFile(const CommandLine& line, InputFiles& inputs,
                   std::span<const std::string_view>& columns) {
  int status = kExitOk;
  for (std::size_t i = 0; i < line.files.size(); ++i) {
    const std::string& file = line.files[i];
    if (!inputs.Load(i)) return kExitFailure;
    std::span<const std::string_view> wanted;
    if (!KindFits(file, line.exported, line.force, wanted) ||
        (line.strict && !ReadsIntact(file, line.exported, line.force))) {
      status = kExitDamaged;
    } else if (wanted.size() > columns.size()) {
      columns = wanted;
    }
  }
  return status;
}

// The records of each file in turn go to `writer` as the walk finishes them, the anomalies to
// standard error as the walk finds them; `end` runs after the last walk, before its messages;
// each file's records that gave no vCard are named after its walk.
template <class Writer, class End>
int ExportEach(const CommandLine& line, InputFiles& inputs, Writer& writer, End end) {
  int status = kExitOk;
  for (std::size_t i = 0; i < line.files.size(); ++i) {
    const std::string& file = line.files[i];
    if (!inputs.Load(i)) return kExitFailure;
    FileExport walk(file, AnomaliesShown(line));
    walk.Walk(line.exported, writer);
    if (i + 1 == line.files.size()) end();
    WarnOfEmptyRecords(file, writer.TakeEmpty());
    if (walk.anomalies() == 0) continue;
    walk.ReportDamage();
    if (line.force) HintAtTheRightCommand(file, line.exported);
    status = kExitDamaged;
  }
  return status;
}

int RunExport(const CommandLine& line) {
  OutputTarget target(line);
  InputFiles inputs(line.files);
  std::span<const std::string_view> columns;
  if (const int status = CheckEveryFile(line, inputs, columns); status != kExitOk) return status;
  const WriteOptions options = ExportOptions(line, line.exported, ExportFormat(line));
  if (line.outputDir) {
    PrepareFolder(*line.outputDir);
    VcardFolderWriter folder(line.exported, *line.outputDir,
                             {options.format == Format::kVcard4, options.fold});
    return ExportEach(line, inputs, folder, [] {});
  }
  RecordWriter records(line.exported, columns, options, target.writer());
  records.Begin();
  return ExportEach(line, inputs, records, [&] {
    records.End();
    target.Commit();
  });
}

int RunCommand(const CommandLine& line) {
  switch (*line.command) {
    case Command::kExport:
      return RunExport(line);
    case Command::kConvert:
      return RunConvert(line);
    case Command::kIdentify:
    case Command::kInspect:
      break;
  }
  InputFiles inputs(line.files);
  if (!inputs.Load(0)) return kExitFailure;
  if (*line.command == Command::kIdentify) return IdentifyInput(Out) ? kExitOk : kExitDamaged;
  return InspectInput(line.type, Out) ? kExitOk : kExitDamaged;
}

int Run(const std::vector<std::string>& args) {
  // Half-width forms stand in the output whatever the host's code page.
  HostCodePage = kShiftJisCodePage;
  SetMessageLanguage(UserLanguage());
  try {
    const CommandLine line = ParseCommandLine(args);
    if (line.help) {
      Out.Write(Say(kHelp));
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
    WriteErrorMessage(Say(kTryHelp));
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
    Fail(Translation(kOutOfMemory));
  } catch (const OutOfMemory&) {
    Fail(Translation(kOutOfMemory));
  } catch (const OutputError& error) {
    Fail("quarn: " + Say("cannot write the output: {0}", {Say(std::strerror(error.reason))}) +
         "\n");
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
