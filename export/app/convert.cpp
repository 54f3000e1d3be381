#include "app/convert.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/identify.h"
#include "app/exit_status.h"
#include "app/export_folder.h"
#include "app/file_export.h"
#include "app/input_files.h"
#include "base/messages.h"
#include "base/quote.h"
#include "io/files.h"
#include "io/output_file.h"
#include "io/output_names.h"
#include "quarn/mem_bin_file.h"
#include "writers/record_writer.h"

namespace quarn::exporter {
namespace {

namespace fs = std::filesystem;

// A file that convert looks at: named on the command line, or found in a folder.
struct Input {
  fs::path path;
  bool named = false;
  std::string skipped;  // why it is not read, for what is no file; empty: it is read
  std::string failure;  // the message of a folder that could not be read

  static Input Named(fs::path path) { return {std::move(path), true, "", ""}; }
  static Input Found(fs::path path, std::string skipped = "") {
    return {std::move(path), false, std::move(skipped), ""};
  }
};

// What one file's export wrote: its counts, and why each output not in place is not (empty
// for those in place).
struct Counts {
  std::size_t records = 0;
  std::size_t anomalies = 0;
  std::vector<std::string> failures;
};

// A file's line at the end of the run, and its share of the exit status.
struct Outcome {
  std::string line;
  int status = kExitOk;
};

// An error outweighs damage.
int Worse(int status, int other) {
  if (status == kExitFailure || other == kExitFailure) return kExitFailure;
  return std::max(status, other);
}

// An entry of a folder as the walk keeps it while it walks the folders below: its name alone,
// since a path holds each of its parts apart, and the walk of 2,000 nested folders would hold
// millions of them.
struct FolderEntry {
  enum Kind { kFile, kNoFile, kFolder, kLinkToFolder };
  fs::path::string_type name;
  Kind kind;
};

// The entries of `folder` in name order, the output folder left out; false when it cannot be
// read, with `error` saying why.
bool ReadFolder(const fs::path& folder, const std::optional<FileIdentity>& outputFolder,
                std::vector<FolderEntry>& entries, std::error_code& error) {
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    FolderEntry::Kind kind = FolderEntry::kFolder;
    if (!it->is_directory(ignored)) {
      kind = it->is_regular_file(ignored) ? FolderEntry::kFile : FolderEntry::kNoFile;
    } else if (it->is_symlink(ignored)) {
      kind = FolderEntry::kLinkToFolder;
    } else if (outputFolder && IdentityOf(it->path()) == outputFolder) {
      // Left out of the list too, so that a run lists alike before the folder is made and after.
      continue;
    }
    entries.push_back({it->path().filename().native(), kind});
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return !error;
}

// The files of `folder` in name order, so that every run lists and names them alike; with
// `recursive` those of its folders too, but not of a link to a folder, which could lead round
// in a circle, nor the run's output folder, whose earlier exports are no inputs. `folder` is
// the path as one string, which the walk extends and cuts back as it goes down and up.
void CollectFolder(fs::path::string_type& folder, bool recursive,
                   const std::optional<FileIdentity>& outputFolder, std::vector<Input>& inputs) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  if (!ReadFolder(fs::path(folder), outputFolder, entries, error)) {
    Input unread = Input::Named(fs::path(folder));
    unread.failure = Say("cannot read the folder {0}: {1}",
                         {Quote(ShownPath(fs::path(folder))), Say(error.message())});
    inputs.push_back(std::move(unread));
    return;
  }
  const std::size_t length = folder.size();
  if (!folder.empty() && folder.back() != fs::path::preferred_separator) {
    folder += fs::path::preferred_separator;
  }
  const std::size_t prefix = folder.size();
  for (const FolderEntry& entry : entries) {
    folder.resize(prefix);
    folder += entry.name;
    switch (entry.kind) {
      case FolderEntry::kFile:
        inputs.push_back(Input::Found(fs::path(folder)));
        break;
      case FolderEntry::kNoFile:
        inputs.push_back(Input::Found(fs::path(folder), "not a regular file"));
        break;
      case FolderEntry::kLinkToFolder:
        inputs.push_back(Input::Found(fs::path(folder), recursive
                                                            ? "a link to a folder, not followed"
                                                            : "a folder (-r looks into it)"));
        break;
      case FolderEntry::kFolder:
        if (recursive) {
          CollectFolder(folder, true, outputFolder, inputs);
        } else {
          inputs.push_back(Input::Found(fs::path(folder), "a folder (-r looks into it)"));
        }
        break;
    }
  }
  folder.resize(length);
}

// The files the PATHs name, each once.
std::vector<Input> CollectInputs(const std::vector<std::string>& paths, bool recursive,
                                 const std::optional<FileIdentity>& outputFolder) {
  std::vector<Input> inputs;
  for (const std::string& argument : paths) {
    const fs::path path = PathFromArgument(argument);
    std::error_code error;
    if (fs::is_directory(path, error)) {
      const std::size_t before = inputs.size();
      fs::path::string_type folder = path.native();
      CollectFolder(folder, recursive, outputFolder, inputs);
      // Said, so that a folder named by mistake is not taken for a run with nothing to do.
      if (inputs.size() == before) inputs.push_back(Input::Found(path, "an empty folder"));
    } else {
      inputs.push_back(Input::Named(path));
    }
  }
  std::vector<Input> once;
  std::set<fs::path> seen;  // a folder may hold many thousands of files
  for (Input& input : inputs) {
    if (seen.insert(input.path.lexically_normal()).second) once.push_back(std::move(input));
  }
  return once;
}

// The columns `text` takes on a terminal: the Japanese of the messages is all of full width.
std::size_t TerminalColumns(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      ++columns;
    } else if (byte >= 0xC0) {
      columns += 2;
    }
  }
  return columns;
}

// On a terminal, one line that tells how far a long run has come, rewritten in place and
// erased before anything else is written; nothing on a pipe or a file.
class Progress {
 public:
  explicit Progress(std::size_t total) : total_(total), terminal_(ErrorsGoToATerminal()) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { Erase(); }

  // Before file `index` of `size` bytes: shown once the run has taken a while, or for a file
  // that will.
  void Before(std::size_t index, std::uintmax_t size) {
    if (!terminal_) return;
    if (std::chrono::steady_clock::now() - start_ < kQuickRun && size < kLargeFile) return;
    const std::string text = "quarn: " + Say("converting file {0} of {1}...",
                                             {std::to_string(index + 1), std::to_string(total_)});
    WriteToTerminal("\r" + text);
    width_ = TerminalColumns(text);
  }
  void Erase() {
    if (width_ == 0) return;
    std::string blank(width_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    WriteToTerminal(blank);
    width_ = 0;
  }

 private:
  static constexpr std::chrono::milliseconds kQuickRun{500};
  static constexpr std::uintmax_t kLargeFile = 16 << 20;

  std::size_t total_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::size_t width_ = 0;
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
    committed_.clear();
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
    if (!failure.empty()) return Fail(failure);
    const Identification found = IdentifyLoadedInput();
    if (!found.type) {
      return {Say("{0}: skipped: {1}", {shown, Say(found.Phrase())}),
              input.named ? kExitDamaged : kExitOk};
    }
    const FileType type = *found.type;
    const std::string kind =
        Say((found.intact ? "" : "damaged ") + std::string(TraitsOf(type).Noun()));
    const int damage = found.intact ? kExitOk : kExitDamaged;
    const std::vector<Format> formats = FormatsOf(type);
    if (formats.empty()) {
      return {Say("{0}: {1}, not converted: {2}",
                  {shown, kind, Say("vCard is for cards and addresses")}),
              damage};
    }
    const std::vector<fs::path> outputs = OutputPaths(input.path, formats);
    if (const std::optional<Outcome> refused = Refusal(shown, kind, damage, outputs)) {
      return *refused;
    }
    if (!found.intact) progress_.Erase();  // the walk will report the damage
    Counts counts;
    try {
      counts = Write(file, type, formats, outputs);
    } catch (const OutputOpenError& error) {
      return Fail(error.message);
    } catch (const OutputError& error) {
      return Fail(Say("cannot write the files of {0}: {1}",
                      {Quote(file), Say(std::strerror(error.reason))}));
    }
    std::string line = Report(shown, kind, counts);
    if (committed_.size() == outputs.size()) {
      return {line, counts.anomalies > 0 ? kExitDamaged : damage};
    }
    std::vector<std::string> notWritten;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (counts.failures[i].empty()) continue;
      const std::string output = QuoteIfNeeded(ShownPath(outputs[i]));
      Complain(Say("cannot write {0}: {1}", {output, counts.failures[i]}));
      notWritten.push_back(output + " (" + counts.failures[i] + ")");
    }
    progress_.Erase();
    return {line + "; " + Say("not written: {0}", {Joined(notWritten)}), kExitFailure};
  }

 private:
  static std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
  }
  static std::string ListOf(const std::vector<fs::path>& paths) {
    std::vector<std::string> shown;
    for (const fs::path& path : paths) shown.push_back(QuoteIfNeeded(ShownPath(path)));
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

  // The line of a file whose outputs may not be written, once on standard output. Outputs that
  // exist are kept without --force, which is no failure: a second run into the same folder
  // finds them all, and a script tells it from one by the status. An output that cannot be
  // written (a name too long, an input, no file) is an error, also said on standard error.
  std::optional<Outcome> Refusal(const std::string& shown, const std::string& kind, int damage,
                                 const std::vector<fs::path>& outputs) {
    std::vector<fs::path> existing;
    for (const fs::path& output : outputs) {
      const std::string obstacle = Obstacle(output);
      if (!obstacle.empty()) {
        progress_.Erase();
        Complain(Say("{0}: not converted: {1}", {shown, obstacle}));
        return Outcome{Say("{0}: {1}, not converted: {2}", {shown, kind, obstacle}), kExitFailure};
      }
      std::error_code error;
      if (!line_.force && fs::exists(fs::status(output, error))) existing.push_back(output);
    }
    if (existing.empty()) return std::nullopt;
    // Taken, so that a later input of the same name is told of the outputs it had.
    for (const fs::path& output : outputs) Claim(output);
    const std::string_view kept = existing.size() == 1 ? "{0} exists (--force replaces it)"
                                                       : "{0} exist (--force replaces them)";
    return Outcome{
        Say("{0}: {1}, not converted: {2}", {shown, kind, Say(kept, {ListOf(existing)})}), damage};
  }

  // An output written or kept: a later input of the same name takes another.
  void Claim(const fs::path& output) {
    names_.Take(output);
    if (const std::optional<FileIdentity> file = IdentityOf(output)) written_.insert(*file);
  }

  // The formats chosen, or those by default, that apply to `type`.
  std::vector<Format> FormatsOf(FileType type) const {
    std::vector<Format> formats = line_.formats;
    if (formats.empty())
      formats.assign(std::begin(kConvertedByDefault), std::end(kConvertedByDefault));
    if (type == FileType::kDirectory) {
      std::erase_if(formats, [](Format f) { return FamilyOf(f) == FormatFamily::kVcard; });
    }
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
    return file && written_.contains(*file);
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
    const std::string shown = Quote(ShownPath(output));
    if (!NameFits(output)) return Say("the name {0} is too long for its folder", {shown});
    std::error_code error;
    const fs::file_status status = fs::status(output, error);
    if (!fs::exists(status)) return "";
    const std::optional<FileIdentity> file = IdentityOf(output);
    if (file && InputFiles().contains(*file)) return Say("{0} is an input", {shown});
    if (!fs::is_regular_file(status)) return Say("{0} exists and is no file", {shown});
    return "";
  }

  Counts Write(const std::string& file, FileType type, const std::vector<Format>& formats,
               const std::vector<fs::path>& outputs) {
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
          type, columns, ExportOptions(line_, type, formats[i]), *streams.back()));
      writers.back()->Begin();
      fanOut.Add(*writers.back());
    }
    FileExport walk(file, AnomaliesShown(line_));
    walk.Walk(type, fanOut);
    for (const std::unique_ptr<RecordWriter>& writer : writers) writer->End();
    for (const std::unique_ptr<OutputWriter>& stream : streams) stream->Flush();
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
    // Every writer of contacts leaves out the same records: they are warned of once, and not
    // counted as written.
    std::size_t unwritten = 0;
    for (const std::unique_ptr<RecordWriter>& writer : writers) {
      const EmptyRecords empty = writer->TakeEmpty();
      if (empty.count == 0) continue;
      WarnOfEmptyRecords(file, empty);
      unwritten = empty.count;
      break;
    }
    walk.ReportDamage(unwritten);
    return {walk.records(), walk.anomalies(), std::move(failures)};
  }

  const CommandLine& line_;
  fs::path folder_;
  const std::vector<Input>& inputs_;
  Progress& progress_;
  OutputNames names_;
  std::set<FileIdentity> written_;
  std::optional<std::set<FileIdentity>> inputFiles_;
  std::vector<fs::path> committed_;  // the current file's outputs in place
};

std::uintmax_t SizeOf(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// The last line of `quarn PATH...`: where the exports went. A folder that took none is not
// left behind.
std::string FolderReport(const fs::path& folder) {
  std::error_code error;
  if (fs::is_empty(folder, error) && !error) {
    fs::remove(folder, error);
    return "";
  }
  return Say("the exports are in {0}", {QuoteIfNeeded(ShownPath(folder))}) + "\n";
}

}  // namespace

int RunConvert(const CommandLine& line) {
  const bool beside = line.convertBeside && !line.output;
  fs::path folder;
  if (beside) {
    folder = MakeExportFolder(PathFromArgument(line.files.front()));
  } else if (line.output) {
    folder = PathFromArgument(*line.output);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
      Complain(Say("cannot make the folder {0}: {1}", {Quote(*line.output), Say(error.message())}));
      return kExitFailure;
    }
  }
  const std::vector<Input> inputs =
      CollectInputs(line.files, line.recursive, IdentityOf(folder.empty() ? "." : folder));
  Progress progress(inputs.size());
  Converter converter(line, folder, inputs, progress);
  std::string lines;
  int status = kExitOk;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    progress.Before(i, SizeOf(inputs[i].path));
    const Outcome outcome = converter.ConvertWithinMemory(inputs[i]);
    lines += outcome.line + "\n";
    status = Worse(status, outcome.status);
  }
  progress.Erase();
  if (beside) lines += FolderReport(folder);
  Out.Write(lines);
  return status;
}

}  // namespace quarn::exporter
