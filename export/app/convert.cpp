#include "app/convert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/identify.h"
#include "app/convert_inputs.h"
#include "app/convert_report.h"
#include "app/device_folders.h"
#include "app/exit_status.h"
#include "app/export_folder.h"
#include "app/file_export.h"
#include "app/input_files.h"
#include "app/merged_contacts.h"
#include "app/progress.h"
#include "base/file_messages.h"
#include "base/messages.h"
#include "base/quote.h"
#include "io/file_identity.h"
#include "io/output_file.h"
#include "io/output_folder.h"
#include "io/output_names.h"
#include "io/paths.h"
#include "quarn/mem_bin_file.h"
#include "writers/record_writer.h"

namespace quarn::exporter {
namespace {

namespace fs = std::filesystem;

// What one file's export wrote: its counts, and why each output not in place is not (empty
// for those in place).
struct Counts {
  std::size_t records = 0;
  std::size_t anomalies = 0;
  std::vector<std::string> failures;
};

class Converter {
 public:
  Converter(const CommandLine& line, fs::path folder, const std::vector<Input>& inputs,
            Progress& progress)
      : line_(line), folder_(std::move(folder)), inputs_(inputs), progress_(progress) {}

  // Convert, ending with the line of what exists when memory runs out: the outputs already in
  // place stay, and the run goes on to the next file, since the memory the failed one took is
  // free again.
  Outcome ConvertWithinMemory(const Input& input) {
    Outcome outcome = ConvertTellingDataFiles(input);
    outcome.dataFile = dataFile_;
    return outcome;
  }

  Outcome ConvertTellingDataFiles(const Input& input) {
    committed_.clear();
    dataFile_ = false;
    try {
      return Convert(input);
    } catch (const std::bad_alloc&) {
    } catch (const OutOfMemory&) {
    }
    DestroyInput();
    const std::string shown = NameInMessages(ShownPath(input.path));
    std::string line = Say("{0}: not converted: {1}", {shown, Say("out of memory")});
    if (!committed_.empty()) line += "; " + Say("written: {0}", {ListOf(committed_)});
    return Fail(line);
  }

  Outcome Convert(const Input& input) {
    const std::string file = ShownPath(input.path);
    const std::string shown = NameInMessages(file);
    if (!input.skipped.empty()) return {Say("{0}: skipped: {1}", {shown, Say(input.skipped)})};
    std::string failure = input.failure;
    if (failure.empty()) failure = LoadFileAt(input.path, file);
    if (!failure.empty()) {
      // Said once, on standard error: nothing of the file is to report.
      progress_.Erase();
      Complain(failure);
      return {"", kExitFailure};
    }
    const Identification found = IdentifyLoadedInput();
    if (!found.type) {
      return {Say("{0}: skipped: {1}", {shown, Say(found.Phrase())}),
              input.named ? kExitDamaged : kExitOk};
    }
    dataFile_ = true;
    const FileType type = *found.type;
    const std::string kind = Say(found.intact ? TraitsOf(type).Noun() : TraitsOf(type).damaged);
    const int damage = found.intact ? kExitOk : kExitDamaged;
    std::vector<Format> formats = FormatsOf(type);
    const bool collected = Collects(type, formats);
    if (formats.empty() && !collected) {
      return {Say("{0}: {1}, not converted: {2}",
                  {shown, kind, Say("vCard is for cards and addresses")}),
              damage};
    }
    const std::vector<fs::path> outputs = OutputPaths(input.path, formats);
    if (const std::optional<Outcome> refused = Refusal(shown, kind, outputs)) return *refused;
    std::vector<Format> missingFormats;
    std::vector<fs::path> missing;
    const std::vector<fs::path> kept = Kept(formats, outputs, missingFormats, missing);
    if (missing.empty() && !collected) {
      return {Say("{0}: {1}, not converted: {2}", {shown, kind, KeptText(kept)}), damage};
    }
    if (!found.intact) progress_.Erase();  // the walk will report the damage
    Counts counts;
    try {
      counts = Write(file, type, missingFormats, missing, collected);
    } catch (const OutputOpenError& error) {
      return Fail(error.message);
    } catch (const OutputError& error) {
      return Fail(Say("cannot write the files of {0}: {1}",
                      {QuotedName(file), Say(std::strerror(error.reason))}));
    }
    std::string line = Report(shown, kind, counts);
    if (!kept.empty()) line += "; " + KeptText(kept);
    if (committed_.size() == missing.size()) {
      return {line, counts.anomalies > 0 ? kExitDamaged : damage};
    }
    std::vector<std::string> notWritten;
    for (std::size_t i = 0; i < missing.size(); ++i) {
      if (counts.failures[i].empty()) continue;
      const std::string output = NameInMessages(missing[i]);
      Complain(Say("cannot write {0}: {1}", {QuotedName(missing[i]), counts.failures[i]}));
      notWritten.push_back(output + " (" + counts.failures[i] + ")");
    }
    progress_.Erase();
    return {line + "; " + Say("not written: {0}", {Joined(notWritten)}), kExitFailure};
  }

  // The merged contacts of the run, at its end.
  Outcome WriteMerged() {
    return WriteMergedContacts(line_, folder_, mergedFormats_, collector_, collectedFiles_);
  }

 private:
  static std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
  }
  // The outputs of a line: a list, each name quoted where it needs it; in a sentence, each
  // quoted as a sentence names a file.
  static std::string ListOf(const std::vector<fs::path>& paths, bool inASentence = false) {
    std::vector<std::string> shown;
    for (const fs::path& path : paths) {
      shown.push_back(inASentence ? QuotedName(path) : NameInMessages(path));
    }
    return Joined(shown);
  }

  // "NAME: KIND, N records: OUTPUTS", with the count of anomalies between where there are any.
  std::string Report(const std::string& shown, const std::string& kind,
                     const Counts& counts) const {
    const std::string records = SayCount(counts.records, "{0} record", "{0} records");
    const std::string written = committed_.empty() ? Say("none written") : ListOf(committed_);
    if (counts.anomalies == 0) return Say("{0}: {1}, {2}: {3}", {shown, kind, records, written});
    return Say("{0}: {1}, {2}, {3}: {4}",
               {shown, kind, records, SayCount(counts.anomalies, "{0} anomaly", "{0} anomalies"),
                written});
  }

  Outcome Fail(const std::string& message) {
    progress_.Erase();
    Complain(message);
    return {message, kExitFailure};
  }

  // The line of a file whose outputs may not be written, once on standard output: an output
  // that cannot be written (a name too long, an input, no file) is an error, also said on
  // standard error.
  std::optional<Outcome> Refusal(const std::string& shown, const std::string& kind,
                                 const std::vector<fs::path>& outputs) {
    for (const fs::path& output : outputs) {
      const std::string obstacle = Obstacle(output);
      if (!obstacle.empty()) {
        progress_.Erase();
        Complain(Say("{0}: not converted: {1}", {shown, obstacle}));
        return Outcome{Say("{0}: {1}, not converted: {2}", {shown, kind, obstacle}), kExitFailure};
      }
    }
    return std::nullopt;
  }

  // The outputs that exist, which are kept without --force, and the others with their formats
  // in `missingFormats` and `missing`: a run ended between the outputs of a file is completed
  // by the next, and a second run into the same folder finds them all, which is no failure.
  // Each kept output is taken, so that a later input of the same name is told of it.
  std::vector<fs::path> Kept(const std::vector<Format>& formats,
                             const std::vector<fs::path>& outputs,
                             std::vector<Format>& missingFormats, std::vector<fs::path>& missing) {
    std::vector<fs::path> kept;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      std::error_code error;
      if (!line_.force && fs::exists(fs::status(outputs[i], error))) {
        kept.push_back(outputs[i]);
        Claim(outputs[i]);
      } else {
        missingFormats.push_back(formats[i]);
        missing.push_back(outputs[i]);
      }
    }
    return kept;
  }

  static std::string KeptText(const std::vector<fs::path>& kept) {
    return Say(
        kept.size() == 1 ? "{0} exists (--force replaces it)" : "{0} exist (--force replaces them)",
        {ListOf(kept, true)});
  }

  // An output written or kept: a later input of the same name takes another.
  void Claim(const fs::path& output) {
    names_.Take(output);
    if (const std::optional<FileIdentity> file = IdentityOf(output)) written_[*file] = output;
  }

  // The formats chosen, or those by default, that apply to `type`.
  std::vector<Format> FormatsOf(FileType type) const {
    std::vector<Format> formats = line_.formats;
    if (formats.empty())
      formats.assign(std::begin(kConvertedByDefault), std::end(kConvertedByDefault));
    std::erase_if(formats,
                  [type](Format f) { return (TraitsOf(f).files & FileTypeBit(type)) == 0; });
    return formats;
  }

  // The input's name with each format's extension, in the folder; a number after the name
  // where an earlier file of the run took it.
  std::vector<fs::path> OutputPaths(const fs::path& input, const std::vector<Format>& formats) {
    const fs::path stem = input.stem();
    for (int number = names_.FirstNumber(stem);; ++number) {
      std::vector<fs::path> paths;
      for (const Format format : formats) {
        fs::path name = stem;
        if (number > 1) name += std::string("-").append(std::to_string(number));
        name += TraitsOf(format).extension;
        paths.push_back(folder_ / name);
      }
      if (std::none_of(paths.begin(), paths.end(),
                       [this](const fs::path& path) { return WrittenHere(path); })) {
        names_.TookNumber(stem, number);
        return paths;
      }
    }
  }

  // Whether this run wrote or kept `path` already: by its name as the folder compares names, or
  // as the same file under another name (a link made during the run).
  bool WrittenHere(const fs::path& path) const {
    if (names_.Taken(path)) return true;
    const std::optional<FileIdentity> file = IdentityOf(path);
    if (!file) return false;
    // Only while the output is still at its own name: one that another run replaced has freed
    // its number, which the system may give to any file made after.
    const auto found = written_.find(*file);
    return found != written_.end() && IdentityOf(found->second) == file;
  }

  // An output in place: never written again in this run.
  void Committed(const fs::path& output) {
    committed_.push_back(output);
    Claim(output);
  }

  // The files of the run's inputs, found once: a folder may hold many thousands.
  const std::set<FileIdentity>& InputFiles() {
    if (!inputFiles_) {
      inputFiles_.emplace();
      for (const Input& input : inputs_) {
        if (const std::optional<FileIdentity> file = IdentityOf(input.path)) {
          inputFiles_->insert(*file);
        }
      }
    }
    return *inputFiles_;
  }

  // Why `output` may not be written: its name is too long for the folder, it is an input of
  // the run, or it is no file; empty when it may (one that exists is kept without --force).
  // Each is found before anything is written, so that a file's outputs are all written or none.
  std::string Obstacle(const fs::path& output) {
    const std::string shown = QuotedName(output);
    if (!NameFits(output)) return Say("the name {0} is too long for its folder", {shown});
    std::error_code error;
    const fs::file_status status = fs::status(output, error);
    if (!fs::exists(status)) return "";
    const std::optional<FileIdentity> file = IdentityOf(output);
    if (file && InputFiles().contains(*file)) return Say("{0} is an input", {shown});
    if (!fs::is_regular_file(status)) return Say("{0} exists and is no file", {shown});
    return "";
  }

  // Whether the file's contacts go to the merged contacts: its merged formats are taken out of
  // `formats`, and kept for the end of the run.
  bool Collects(FileType type, std::vector<Format>& formats) {
    const auto merged = [&](Format format) { return MergedFormat(line_, type, format); };
    if (std::none_of(formats.begin(), formats.end(), merged)) return false;
    for (const Format format : formats) {
      if (merged(format) &&
          std::find(mergedFormats_.begin(), mergedFormats_.end(), format) == mergedFormats_.end()) {
        mergedFormats_.push_back(format);
      }
    }
    std::erase_if(formats, merged);
    return true;
  }

  Counts Write(const std::string& file, FileType type, const std::vector<Format>& formats,
               const std::vector<fs::path>& outputs, bool collected) {
    std::vector<std::unique_ptr<OutputFile>> files;
    std::vector<std::unique_ptr<OutputWriter>> streams;
    std::vector<std::unique_ptr<RecordWriter>> writers;
    RecordFanOut fanOut;
    const std::span<const std::string_view> columns = ColumnsOf(type);
    for (std::size_t i = 0; i < formats.size(); ++i) {
      // Obstacle has checked each output against every input; without --force the last step
      // keeps a file made since.
      files.push_back(std::make_unique<OutputFile>(ShownPath(outputs[i]),
                                                   std::vector<std::string>(), !line_.force));
      streams.push_back(std::make_unique<OutputWriter>(files.back()->fd()));
      writers.push_back(std::make_unique<RecordWriter>(
          type, columns, OptionsFor(line_, type, formats[i], Writer::kConvert), *streams.back()));
      writers.back()->Begin();
      fanOut.Add(*writers.back());
    }
    if (collected) {
      collector_.BeginFile(type);
      // The merged table names each file with / and quotes it for the POSIX shell on every
      // system, so that its bytes are the same wherever it is written.
      collectedFiles_.push_back(
          QuoteIfNeeded(ShownPath(PathFromArgument(file), Shell::kPosix), Shell::kPosix));
      fanOut.Add(collector_);
    }
    FileExport walk(file, AnomaliesShown(line_));
    walk.Walk(type, fanOut);
    for (const std::unique_ptr<RecordWriter>& writer : writers) writer->End();
    for (const std::unique_ptr<OutputWriter>& stream : streams) stream->Flush();
    // Every writer of contacts leaves out the same records: they are warned of once, and not
    // counted as written. Said before any output is put in place, so that a message that ends
    // the run (standard error a pipe that is gone) leaves the old outputs as they were.
    std::size_t unwritten = 0;
    std::vector<EmptyRecords> empties = {fanOut.TakeEmpty()};
    for (const std::unique_ptr<RecordWriter>& writer : writers) {
      empties.push_back(writer->TakeEmpty());
    }
    for (const EmptyRecords& empty : empties) {
      if (empty.count == 0) continue;
      WarnOfEmptyRecords(file, empty);
      unwritten = empty.count;
      break;
    }
    walk.ReportDamage(unwritten);
    // Everything is written and flushed: each output is now put in place on its own, and one
    // that fails leaves the others standing, each reported as it is.
    std::vector<std::string> failures(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      try {
        files[i]->Commit();
        Committed(outputs[i]);
      } catch (const OutputError& error) {
        failures[i] = Say(std::strerror(error.reason));
      } catch (const OutputOpenError& error) {
        failures[i] = error.message;
      }
    }
    return {walk.records(), walk.anomalies(), std::move(failures)};
  }

  const CommandLine& line_;
  fs::path folder_;
  const std::vector<Input>& inputs_;
  Progress& progress_;
  OutputNames names_;
  std::map<FileIdentity, fs::path> written_;  // each output by its file, with its name
  std::optional<std::set<FileIdentity>> inputFiles_;
  std::vector<fs::path> committed_;  // the current file's outputs in place
  ContactCollector collector_;       // --merge: the contacts of the files so far
  std::vector<std::string> collectedFiles_;
  std::vector<Format> mergedFormats_;
  bool dataFile_ = false;  // the current file reads as one of the device's
};

std::uintmax_t SizeOf(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// The folders from `folder` up to `kept`, not that one, that the run made and left empty, so
// that a run that wrote nothing leaves nothing behind.
void RemoveEmptyFolders(fs::path folder, const fs::path& kept) {
  std::error_code error;
  while (folder != kept && fs::is_empty(folder, error) && !error && fs::remove(folder, error)) {
    folder = folder.parent_path();
  }
}

// The nearest of `folder` and the folders above it that exists.
fs::path ExistingAbove(fs::path folder) {
  std::error_code error;
  while (!folder.empty() && !fs::exists(folder, error) && folder.has_relative_path()) {
    folder = folder.parent_path();
  }
  return folder;
}

// One run of convert: the files of `paths` into the folder of -o, or the current folder, or
// `beside`, the folder of `quarn PATH...`, named at the end.
int ConvertInto(const CommandLine& line, const std::vector<fs::path>& paths,
                const ExportFolder* beside) {
  fs::path folder;
  fs::path existing;
  if (beside) {
    folder = beside->path;
  } else if (line.output) {
    folder = PathFromArgument(*line.output);
    RefuseLinksOfOthers(folder);
    existing = ExistingAbove(folder);
    std::error_code error;
    MakeFolder(folder, true, error);
    if (error) CannotMakeFolder(folder, error);
  }
  const std::vector<Input> inputs =
      CollectInputs(paths, line.recursive, IdentityOf(folder.empty() ? "." : folder));
  Progress progress(inputs.size());
  Converter converter(line, folder, inputs, progress);
  ConvertReport report;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    progress.Before(i, SizeOf(inputs[i].path));
    const Outcome outcome = converter.ConvertWithinMemory(inputs[i]);
    progress.Erase();
    report.Add(outcome);
  }
  if (line.merge) report.Add(converter.WriteMerged());
  if (beside) {
    report.AddFolder(*beside);
  } else if (line.output) {
    RemoveEmptyFolders(folder, existing);
  }
  return report.End();
}

// A run of `quarn PATH...`: its PATHs, which share a folder beside the first, and the line
// that says how they were found, if they were.
struct BesideRun {
  std::vector<fs::path> paths;
  std::string found;
};

// The runs of `quarn PATH...`: one of the PATHs as given, and one for each folder of the
// device's files found a level or two below a PATH that holds none itself (a drop of a backup
// folder or of a drive, from which no one can pass -r), each into a folder beside it.
std::vector<BesideRun> BesideRuns(const std::vector<fs::path>& paths, bool recursive) {
  std::vector<BesideRun> runs(1);
  for (const fs::path& path : paths) {
    std::error_code error;
    const DeviceFolders found = recursive || !fs::is_directory(path, error)
                                    ? DeviceFolders{{path}, false}
                                    : FindDeviceFolders(path);
    std::string said;
    if (found.cutShort) {
      said = Say("{0}: looked no further than its first {1} entries",
                 {NameInMessages(path), std::to_string(kMostEntriesSearched)}) +
             "\n";
    }
    if (found.folders.empty() || found.folders == std::vector<fs::path>{path}) {
      runs.front().paths.push_back(path);
      runs.front().found += said;
      continue;
    }
    for (const fs::path& folder : found.folders) {
      said += Say("found the device's files in {0}", {QuotedName(folder)}) + "\n";
      runs.push_back({{folder}, std::exchange(said, "")});
    }
  }
  if (runs.front().paths.empty()) runs.erase(runs.begin());
  return runs;
}

}  // namespace

int RunConvert(const CommandLine& line) {
  std::vector<fs::path> paths;
  for (const std::string& argument : line.files) paths.push_back(PathFromArgument(argument));
  if (!line.convertBeside || line.output) return ConvertInto(line, paths, nullptr);
  int status = kExitOk;
  for (const BesideRun& run : BesideRuns(paths, line.recursive)) {
    if (!run.found.empty()) {
      Out.Write(run.found);
      Out.Flush();  // before the lines of the run, which go out at once
    }
    const ExportFolder folder = MakeExportFolder(run.paths.front());
    status = Worse(status, ConvertInto(line, run.paths, &folder));
  }
  return status;
}

}  // namespace quarn::exporter
