#include "app/export_command.h"

#include <cstddef>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "analysis/identify.h"
#include "app/exit_status.h"
#include "app/file_export.h"
#include "app/input_files.h"
#include "base/anomalies.h"
#include "base/file_messages.h"
#include "base/messages.h"
#include "io/output_file.h"
#include "io/output_folder.h"
#include "quarn/file_path.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "read/file_types.h"
#include "read/records.h"
#include "writers/record_writer.h"
#include "writers/vcard.h"

namespace quarn::exporter {
namespace {

// Writes through `writer` to the file of --output, or to standard output for "-" or none.
class OutputTarget {
 public:
  explicit OutputTarget(const CommandLine& line) {
    if (!line.output || *line.output == "-") return;
    file_.emplace(*line.output, line.files, line.noClobber);
    own_.emplace(file_->fd());
  }
  OutputWriter& writer() { return own_ ? *own_ : Out; }
  // A console shows standard output as the characters of the export's encoding.
  void Encodes(Encoding encoding) {
    if (!own_) {
      Out.ShowOnAConsoleAs(encoding == Encoding::kCp932 ? ConsoleText::kShiftJis
                                                        : ConsoleText::kUtf8);
    }
  }
  // Everything written goes out, and the file takes the place of the target.
  void Commit() {
    writer().Flush();
    if (file_) file_->Commit();
  }
  // Whether what is written may still be taken back: it goes to a temporary file.
  bool TakesBack() const { return file_ && file_->Temporary(); }
  // Takes back everything written: the target gets none of it.
  void StartOver() {
    own_.reset();
    file_->StartOver();
    own_.emplace(file_->fd());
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
  RefuseLinksOfOthers(folder);
  std::error_code error;
  if (!MakeFolder(folder, false, error) && !error) {
    if (!std::filesystem::is_directory(folder, error)) {
      throw OutputOpenError(Say("{0} is no folder", {QuotedName(path)}));
    }
    if (!std::filesystem::is_empty(folder, error) && !error) {
      throw OutputOpenError(Say("{0} is not empty; nothing written", {QuotedName(path)}));
    }
  }
  if (error) CannotMakeFolder(folder, error);
}

class Discard final : public RecordSink {
 public:
  void OnRecord(Record&&) override {}
  TextForm Form() const override { return TextForm::kNone; }
};

void RefuseToShowPasswords(const std::string& file) {
  Complain(file, Say("this reads as a document list; nothing written, so that its passwords "
                     "stay masked: try 'quarn directory'"));
}

// True when the loaded input reads as `type`, intact or damaged, or `force` asks for it to be
// read so whatever it is, with the `columns` of its records; otherwise one line says what it
// reads as. Read as cards or addresses, a document list would show its passwords: it is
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
  AnomalyReport first(MessagePrefix(file), 1);
  Diagnostics diagnostics(&first, true);
  Discard discard;
  try {
    WalkRecords(type, diagnostics, discard);
  } catch (const StopAtAnomaly&) {
  }
  if (!diagnostics.Any()) return true;
  Complain(file, Say("damaged input; nothing written (--strict)"));
  if (force) HintAtTheRightCommand(file, type);
  return false;
}

// Every file is read and checked before anything is written, so that a refusal writes
// nothing; the columns are then those that every file needs: cards take a sixteenth where an
// item asks for it. The bytes checked are kept for the export: every file of the run is held
// at once until its walk (the header depends on them all, and a later refusal must find
// nothing written). Returns kExitOk when every file may be exported, else the exit status.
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
// each file's records that gave no vCard are named after its walk. `commit` runs last, once
// every message is said, so that a message that ends the run (standard error a pipe that is
// gone) leaves the output file as it was. A file walked is freed, but the last, which the
// run's end releases.
template <class Writer, class End, class Commit>
int ExportEach(const CommandLine& line, InputFiles& inputs, Writer& writer, End end,
               Commit commit) {
  int status = kExitOk;
  for (std::size_t i = 0; i < line.files.size(); ++i) {
    const std::string& file = line.files[i];
    if (!inputs.Load(i)) return kExitFailure;
    FileExport walk(file, AnomaliesShown(line));
    walk.Walk(line.exported, writer);
    const bool last = i + 1 == line.files.size();
    if (last) end();
    const EmptyRecords empty = writer.TakeEmpty();
    WarnOfEmptyRecords(file, empty);
    if (walk.anomalies() > 0) {
      walk.ReportDamage(empty.count);
      if (line.force) HintAtTheRightCommand(file, line.exported);
      status = kExitDamaged;
    }
    if (!last) inputs.Drop();
  }
  commit();
  return status;
}

// One card file to a file of --output written through a temporary: the export's own walk is
// the check. A walk without an anomaly tells all that the check would, and what a refusal
// would have written is taken back unseen. An anomaly (whose message the check may forbid),
// a refusal or a failed write leaves the decision to the check before a new export, with a
// new temporary file: then nothing. The check's walk costs about a third of the export's.
std::optional<int> ExportChecked(const CommandLine& line, InputFiles& inputs,
                                 OutputTarget& target) {
  if (!inputs.Load(0)) return kExitFailure;
  if (AnEarlierReadingIsIntact(line.exported)) return std::nullopt;
  const WriteOptions options = OptionsFor(line, line.exported, ExportFormat(line), Writer::kExport);
  // The columns of an intact card file.
  const std::span<const std::string_view> columns =
      std::span(kCardColumnNames).first(ColumnIndex(CardColumn::kColumn15));
  RecordWriter records(line.exported, columns, options, target.writer());
  CardFileTest test(records);
  Diagnostics diagnostics(nullptr, true);
  bool intact = false;
  try {
    records.Begin();
    intact = test.Intact(WalkRecords(line.exported, diagnostics, test));
    if (intact) records.End();
  } catch (const StopAtAnomaly&) {
  } catch (const OutputError&) {
    // The check may yet refuse the file, which it would have said before any write.
  } catch (const std::bad_alloc&) {
  } catch (const OutOfMemory&) {
  }
  if (!intact) {
    target.StartOver();
    return std::nullopt;
  }
  WarnOfEmptyRecords(line.files.front(), records.TakeEmpty());
  target.Commit();
  return kExitOk;
}

// Whether the export can be its own check: one card file, checked, and an output file that
// takes back what it is given.
bool ChecksAsItExports(const CommandLine& line, const OutputTarget& target) {
  return line.files.size() == 1 && line.exported == FileType::kCards && !line.force &&
         !line.outputDir && target.TakesBack();
}

}  // namespace

int RunExport(const CommandLine& line) {
  OutputTarget target(line);
  InputFiles inputs(line.files);
  if (ChecksAsItExports(line, target)) {
    if (const std::optional<int> status = ExportChecked(line, inputs, target)) return *status;
  }
  std::span<const std::string_view> columns;
  if (const int status = CheckEveryFile(line, inputs, columns); status != kExitOk) return status;
  const WriteOptions options = OptionsFor(line, line.exported, ExportFormat(line), Writer::kExport);
  target.Encodes(options.encoding);
  if (line.outputDir) {
    PrepareFolder(*line.outputDir);
    VcardFolderWriter folder(line.exported, *line.outputDir, VcardOptionsOf(options));
    return ExportEach(
        line, inputs, folder, [] {}, [&] { SyncFolder(*line.outputDir); });
  }
  RecordWriter records(line.exported, columns, options, target.writer());
  records.Begin();
  return ExportEach(
      line, inputs, records, [&] { records.End(); }, [&] { target.Commit(); });
}

}  // namespace quarn::exporter
