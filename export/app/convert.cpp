#include "app/convert.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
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

// What one file's export wrote.
struct Counts {
  std::size_t records = 0;
  std::size_t anomalies = 0;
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

// The files of `folder` in name order, so that every run lists and names them alike; with
// `recursive` those of its folders too, but not of a link to a folder, which could lead round
// in a circle.
void CollectFolder(const fs::path& folder, bool recursive, std::vector<Input>& inputs) {
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  if (error) {
    Input unread = Input::Named(folder);
    unread.failure =
        Say("cannot read the folder {0}: {1}", {Quote(ShownPath(folder)), Say(error.message())});
    inputs.push_back(std::move(unread));
    return;
  }
  std::sort(entries.begin(), entries.end());
  for (const fs::directory_entry& entry : entries) {
    std::error_code ignored;
    if (!entry.is_directory(ignored)) {
      inputs.push_back(
          Input::Found(entry.path(), entry.is_regular_file(ignored) ? "" : "not a regular file"));
    } else if (!recursive) {
      inputs.push_back(Input::Found(entry.path(), "a folder (-r looks into it)"));
    } else if (entry.is_symlink(ignored)) {
      inputs.push_back(Input::Found(entry.path(), "a link to a folder, not followed"));
    } else {
      CollectFolder(entry.path(), true, inputs);
    }
  }
}

// The files the PATHs name, each once.
std::vector<Input> CollectInputs(const std::vector<std::string>& paths, bool recursive) {
  std::vector<Input> inputs;
  for (const std::string& argument : paths) {
    const fs::path path = PathFromArgument(argument);
    std::error_code error;
    if (fs::is_directory(path, error)) {
      const std::size_t before = inputs.size();
      CollectFolder(path, recursive, inputs);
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
    for (const fs::path& output : outputs) {
      const std::string obstacle = Obstacle(output);
      if (obstacle.empty()) continue;
      progress_.Erase();
      Complain(Say("{0}: not converted: {1}", {shown, obstacle}));
      return {Say("{0}: {1}, not converted: {2}", {shown, kind, obstacle}), kExitFailure};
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
    std::string names;
    for (const fs::path& output : outputs) {
      names += (names.empty() ? "" : ", ") + QuoteIfNeeded(ShownPath(output));
      if (const std::optional<FileIdentity> made = IdentityOf(output)) written_.insert(*made);
    }
    return {Say("{0}: {1}, {2}, {3}: {4}",
                {shown, kind, SayCount(counts.records, "{0} record", "{0} records"),
                 SayCount(counts.anomalies, "{0} anomaly", "{0} anomalies"), names}),
            counts.anomalies > 0 ? kExitDamaged : damage};
  }

 private:
  Outcome Fail(const std::string& message) {
    progress_.Erase();
    Complain(message);
    return {message, kExitFailure};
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
    for (int number = 1;; ++number) {
      std::vector<fs::path> paths;
      for (const Format format : formats) {
        fs::path name = input.stem();
        if (number > 1) name += std::string("-").append(std::to_string(number));
        name += TraitsOf(format).extension;
        paths.push_back(folder_ / name);
      }
      if (std::none_of(paths.begin(), paths.end(),
                       [this](const fs::path& path) { return WrittenHere(path); })) {
        return paths;
      }
    }
  }

  // Whether this run wrote `path` already; the same file may have another name where the file
  // system ignores case.
  bool WrittenHere(const fs::path& path) const {
    const std::optional<FileIdentity> file = IdentityOf(path);
    return file && written_.contains(*file);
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

  // Why `output` may not be written: it exists and --force is not given, it is an input of the
  // run, or no file; empty when it may.
  std::string Obstacle(const fs::path& output) {
    std::error_code error;
    const fs::file_status status = fs::status(output, error);
    if (!fs::exists(status)) return "";
    const std::string shown = Quote(ShownPath(output));
    if (!line_.force) return Say("{0} exists (--force replaces it)", {shown});
    if (!fs::is_regular_file(status)) return Say("{0} exists and is no file", {shown});
    const std::optional<FileIdentity> file = IdentityOf(output);
    if (file && InputFiles().contains(*file)) return Say("{0} is an input", {shown});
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
      // Obstacle has checked each output against every input.
      files.push_back(
          std::make_unique<OutputFile>(ShownPath(outputs[i]), std::vector<std::string>(), false));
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
    for (const std::unique_ptr<OutputFile>& output : files) output->Commit();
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
    return {walk.records(), walk.anomalies()};
  }

  const CommandLine& line_;
  fs::path folder_;
  const std::vector<Input>& inputs_;
  Progress& progress_;
  std::set<FileIdentity> written_;
  std::optional<std::set<FileIdentity>> inputFiles_;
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
  const std::vector<Input> inputs = CollectInputs(line.files, line.recursive);
  const bool beside = line.convertBeside && !line.output;
  fs::path folder;
  if (beside) {
    // Made after the inputs are collected, so that it is never one of them.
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
  Progress progress(inputs.size());
  Converter converter(line, folder, inputs, progress);
  std::string lines;
  int status = kExitOk;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    progress.Before(i, SizeOf(inputs[i].path));
    const Outcome outcome = converter.Convert(inputs[i]);
    lines += outcome.line + "\n";
    status = Worse(status, outcome.status);
  }
  progress.Erase();
  if (beside) lines += FolderReport(folder);
  Out.Write(lines);
  return status;
}

}  // namespace quarn::exporter
