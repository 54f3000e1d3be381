// quarn's command line: the commands and options, read into a CommandLine and checked before
// any file is opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "read/file_types.h"
#include "writers/outputs.h"

namespace quarn::exporter {

// The export commands are named after the file type they export.
enum class Command { kExport, kConvert, kIdentify, kInspect };

// The command, its files and its options; what it chose of the outputs in its base.
struct CommandLine : OutputChoices {
  std::optional<Command> command;
  // quarn PATH...: convert, named by no command, into a folder of its own (see RunConvert)
  bool convertBeside = false;
  FileType exported = FileType::kDirectory;  // what the export command names
  // FILE...: the export commands take one or more, identify and inspect one; convert's PATHs.
  std::vector<std::string> files;
  std::vector<Format> formats;        // --format, each once, in the order given
  std::optional<std::string> output;  // convert: the folder
  bool noClobber = false;
  std::optional<std::string> outputDir;  // vCard: one file per contact in this folder
  bool strict = false;
  std::optional<std::size_t> anomaliesShown;  // of each kind; none: the default
  bool allAnomalies = false;
  bool force = false;      // export whatever the file reads as; convert: replace existing files
  bool recursive = false;  // convert: walk the folders' folders too
  bool merge = false;      // convert: one list of contacts for all, each person once
  std::optional<FileType> type;  // --type
  bool help = false;
  bool helpCommand = false;  // quarn help [COMMAND]: the command, if any, is the one to tell of
  bool version = false;

  bool operator==(const CommandLine&) const = default;
};

// The command that shows the help, of quarn or of the command after it.
inline constexpr std::string_view kHelpCommand = "help";

// A command line that quarn cannot run: the message, without the program name.
class UsageError {
 public:
  explicit UsageError(std::string message) : message(std::move(message)) {}
  std::string message;
};

// The line that follows the message of a usage error.
extern const std::string_view kTryHelp;

// Reads the arguments after the program name, GNU style: options anywhere, long options
// abbreviated where that is unambiguous, "--" ending the options. Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Refuses, with a UsageError, a command line that lacks the command or FILE or whose options
// make no sense together.
void CheckCommandLine(const CommandLine& line);

// The format of the export commands: the one chosen, or kDefaultFormat.
Format ExportFormat(const CommandLine& line);

// An option as its listings name it: the help, the manual page, the completion.
struct OptionListing {
  std::string_view name;  // the long name, without "--"
  char shortName;         // 0: none
  bool takesArgument;
  std::string_view refusal;  // the message where none of the run's formats takes it, if any
};

// Every option of the command line, in the order of its table.
std::vector<OptionListing> ListOptions();

// Every command's name, as the listings name them: the export commands, the others and help.
std::vector<std::string_view> ListCommands();

// How many anomalies of each kind an export shows on standard error; none: all of them.
std::optional<std::size_t> AnomaliesShown(const CommandLine& line);

}  // namespace quarn::exporter
