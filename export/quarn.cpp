#include "quarn.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

constexpr std::string_view kHelp =
    "Usage: quarn directory|cards|addresses [OPTION]... FILE\n"
    "  or:  quarn identify FILE\n"
    "  or:  quarn inspect [--type=TYPE] FILE\n"
    "Export the records of a QDM data file as CSV, TSV, JSON or vCard, in UTF-8.\n"
    "\n"
    "Commands:\n"
    "  directory   the document directory (FILENAME.QDM); passwords are shown masked\n"
    "  cards       the business-card file\n"
    "  addresses   the address book\n"
    "  identify    tell which of the three formats FILE is, with the evidence\n"
    "  inspect     show the structure of FILE with byte offsets, down to where the walk stops\n"
    "\n"
    "Options of directory, cards and addresses:\n"
    "  -f, --format=FORMAT    csv (the default), tsv, json, jsonl; for cards and addresses\n"
    "                         also vcard (vCard 3.0) and vcard4 (vCard 4.0)\n"
    "  -e, --encoding=ENC     utf-8 (the default), utf-8-bom or cp932, for csv and tsv;\n"
    "                         json, jsonl and vCard are always UTF-8\n"
    "      --newline=NL       lf or crlf: the end of each record line; crlf by default for\n"
    "                         csv, lf for tsv, json and jsonl; vCard lines always end in crlf\n"
    "      --no-header        csv and tsv: leave out the line of column names\n"
    "  -o, --output=FILE      write to FILE instead of standard output\n"
    "      --strict           treat the first anomaly of damaged input as an error and\n"
    "                         write nothing\n"
    "Option of inspect:\n"
    "  -t, --type=TYPE        read FILE as directory, cards or addresses\n"
    "\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Anomalies of damaged input (a record cut short, an item past its record end, a packet\n"
    "failure, an unknown item type, a code that is no character) are reported on standard\n"
    "error with their byte offsets, followed by a summary line.\n"
    "\n"
    "Exit status: 0 on success; 1 for a usage error, a file that cannot be read or output\n"
    "that cannot be written; 2 for damaged input, whose output is therefore partial (with\n"
    "--strict: not written), for a directory file given to cards or addresses, and from\n"
    "identify for a file that is none of the formats intact.\n";

constexpr std::string_view kTryHelp = "Try 'quarn --help' for more information.\n";

enum class Command { kDirectory, kCards, kAddresses, kIdentify, kInspect };

struct CommandName {
  std::string_view name;
  Command command;
};
constexpr CommandName kCommands[] = {
    {"directory", Command::kDirectory}, {"cards", Command::kCards},
    {"addresses", Command::kAddresses}, {"identify", Command::kIdentify},
    {"inspect", Command::kInspect},
};

// The file types that inspect can be told to read a file as.
constexpr CommandName kFileTypes[] = {{"directory", Command::kDirectory},
                                      {"cards", Command::kCards},
                                      {"addresses", Command::kAddresses}};

struct FormatName {
  std::string_view name;
  Format format;
};
constexpr FormatName kFormats[] = {
    {"csv", Format::kCsv},     {"tsv", Format::kTsv},      {"json", Format::kJson},
    {"jsonl", Format::kJsonl}, {"vcard", Format::kVcard3}, {"vcard4", Format::kVcard4},
};

struct EncodingName {
  std::string_view name;
  Encoding encoding;
};
constexpr EncodingName kEncodings[] = {
    {"utf-8", Encoding::kUtf8}, {"utf-8-bom", Encoding::kUtf8Bom}, {"cp932", Encoding::kCp932}};

class UsageError {
 public:
  explicit UsageError(std::string message) : message(std::move(message)) {}
  std::string message;
};

// A failure to open the output: status 1, without the hint about --help.
class OutputOpenError {
 public:
  explicit OutputOpenError(std::string message) : message(std::move(message)) {}
  std::string message;
};

struct CommandLine {
  std::optional<Command> command;
  std::string file;
  std::optional<Format> format;
  std::optional<Encoding> encoding;
  std::optional<std::string> newline;
  bool noHeader = false;
  std::optional<std::string> output;
  bool strict = false;
  std::optional<std::string> type;
  bool help = false;
  bool version = false;
};

// The long options, each with its short form (0: none) and whether it takes an argument.
struct OptionSpec {
  std::string_view name;
  char shortName;
  bool takesArgument;
};
constexpr OptionSpec kOptions[] = {
    {"format", 'f', true},   {"encoding", 'e', true}, {"newline", 0, true},
    {"no-header", 0, false}, {"output", 'o', true},   {"strict", 0, false},
    {"type", 't', true},     {"help", 'h', false},    {"version", 'V', false},
};

// The long option that `name` names, exactly or as an unambiguous abbreviation.
const OptionSpec& FindLongOption(std::string_view name, std::string_view written) {
  const OptionSpec* found = nullptr;
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return option;
    if (option.name.substr(0, name.size()) == name) {
      if (found != nullptr) throw UsageError("option '" + std::string(written) + "' is ambiguous");
      found = &option;
    }
  }
  if (found == nullptr) throw UsageError("unrecognized option '" + std::string(written) + "'");
  return *found;
}

const OptionSpec& FindShortOption(char name) {
  for (const OptionSpec& option : kOptions) {
    if (option.shortName != 0 && option.shortName == name) return option;
  }
  throw UsageError(std::string("invalid option -- '") + name + "'");
}

template <class Table>
auto Lookup(const Table& table, std::string_view value, std::string_view what) {
  std::string choices;
  for (const auto& entry : table) {
    if (entry.name == value) return entry;
    choices += (choices.empty() ? "" : ", ") + std::string(entry.name);
  }
  throw UsageError("invalid " + std::string(what) + " '" + std::string(value) + "' (choose " +
                   choices + ")");
}

void SetOption(CommandLine& line, const OptionSpec& option, const std::string& value) {
  const std::string_view name = option.name;
  if (name == "format") {
    line.format = Lookup(kFormats, value, "format").format;
  } else if (name == "encoding") {
    line.encoding = Lookup(kEncodings, value, "encoding").encoding;
  } else if (name == "newline") {
    if (value != "lf" && value != "crlf") {
      throw UsageError("invalid newline '" + value + "' (choose lf, crlf)");
    }
    line.newline = value;
  } else if (name == "no-header") {
    line.noHeader = true;
  } else if (name == "output") {
    line.output = value;
  } else if (name == "strict") {
    line.strict = true;
  } else if (name == "type") {
    line.type = std::string(Lookup(kFileTypes, value, "type").name);
  } else if (name == "help") {
    line.help = true;
  } else {
    line.version = true;
  }
}

void SetOperand(CommandLine& line, const std::string& operand) {
  if (!line.command) {
    line.command = Lookup(kCommands, operand, "command").command;
  } else if (line.file.empty()) {
    line.file = operand;
  } else {
    throw UsageError("extra operand '" + operand + "'");
  }
}

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      SetOperand(line, arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg[1] == '-') {
      const std::size_t equals = arg.find('=');
      const std::string written = arg.substr(0, equals);
      const OptionSpec& option = FindLongOption(std::string_view(written).substr(2), written);
      std::string value;
      if (equals != std::string::npos) {
        if (!option.takesArgument) {
          throw UsageError("option '--" + std::string(option.name) + "' doesn't allow an argument");
        }
        value = arg.substr(equals + 1);
      } else if (option.takesArgument) {
        if (++i == argc) {
          throw UsageError("option '--" + std::string(option.name) + "' requires an argument");
        }
        value = argv[i];
      }
      SetOption(line, option, value);
    } else {
      for (std::size_t j = 1; j < arg.size(); ++j) {
        const OptionSpec& option = FindShortOption(arg[j]);
        if (!option.takesArgument) {
          SetOption(line, option, "");
          continue;
        }
        if (j + 1 < arg.size()) {
          SetOption(line, option, arg.substr(j + 1));
        } else if (++i < argc) {
          SetOption(line, option, argv[i]);
        } else {
          throw UsageError(std::string("option requires an argument -- '") + arg[j] + "'");
        }
        break;
      }
    }
  }
  return line;
}

bool IsExport(Command command) {
  return command == Command::kDirectory || command == Command::kCards ||
         command == Command::kAddresses;
}

// The combinations that make no sense, refused before anything is read.
void CheckCommandLine(const CommandLine& line) {
  if (!line.command) throw UsageError("missing command");
  if (line.file.empty()) throw UsageError("missing FILE");
  const bool exporting = IsExport(*line.command);
  const std::string command(kCommands[static_cast<int>(*line.command)].name);
  if (!exporting && (line.format || line.encoding || line.newline || line.noHeader || line.output ||
                     line.strict)) {
    throw UsageError("the export options do not apply to " + command);
  }
  if (line.type && *line.command != Command::kInspect) {
    throw UsageError("--type applies to inspect only");
  }
  if (!exporting) return;
  const Format format = line.format.value_or(Format::kCsv);
  const bool vcard = format == Format::kVcard3 || format == Format::kVcard4;
  const bool json = format == Format::kJson || format == Format::kJsonl;
  if (vcard && *line.command == Command::kDirectory) {
    throw UsageError("vCard output is for cards and addresses");
  }
  if ((vcard || json) && line.encoding && *line.encoding != Encoding::kUtf8) {
    throw UsageError(std::string(vcard ? "vCard" : "JSON") + " output is UTF-8 only");
  }
  if (vcard && line.newline) throw UsageError("vCard lines always end in crlf");
  if ((vcard || json) && line.noHeader) throw UsageError("--no-header applies to csv and tsv");
}

void Complain(std::string_view text) {
  WriteErrorMessage(std::string("quarn: ").append(text).append("\n"));
}

// Loads FILE as the run's input; false, with a message, when it cannot be read.
bool LoadFile(const std::string& path) {
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) {
    Complain("cannot open '" + path + "': " + std::strerror(errno));
    return false;
  }
  // A large stdio buffer, so that the 1024-byte reads of the load cost few system calls.
  std::setvbuf(stream, nullptr, _IOFBF, 256 * 1024);
  const int loaded = LoadInputFromStream(stream);
  std::fclose(stream);
  if (loaded == 0) Complain("cannot read '" + path + "' (a read error, or 4 GiB or more)");
  return loaded != 0;
}

WriteOptions ExportOptions(const CommandLine& line) {
  WriteOptions options;
  options.format = line.format.value_or(Format::kCsv);
  options.encoding = line.encoding.value_or(Encoding::kUtf8);
  options.header = !line.noHeader;
  const bool crlf = line.newline ? *line.newline == "crlf" : options.format == Format::kCsv;
  options.newline = crlf ? "\r\n" : "\n";
  return options;
}

void ReportAnomalies(const std::string& file, const Diagnostics& diagnostics) {
  std::string text;
  for (const Anomaly& anomaly : diagnostics.Anomalies()) {
    text += "quarn: " + file + ": offset " + std::to_string(anomaly.offset) + ": " +
            anomaly.message + "\n";
  }
  WriteErrorMessage(text);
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
  static constexpr const char* kFileNames[] = {"a directory file", "a card file",
                                               "an address file"};
  const int index = static_cast<int>(*intact);
  Complain(file + ": this reads as " + kFileNames[index] + "; try 'quarn " +
           std::string(kFileTypes[index].name) + "'");
}

class Discard final : public RecordSink {
 public:
  void OnRecord(Record&&) override {}
};

// Keeps nothing in memory beyond the record at hand: the records go to the writer as the
// walk finishes them. With --strict a first walk looks for anomalies before anything is
// written.
int RunExport(const CommandLine& line) {
  static constexpr FileType kTypes[] = {FileType::kDirectory, FileType::kCards,
                                        FileType::kAddresses};
  const FileType type = kTypes[static_cast<int>(*line.command)];
  if (WouldShowPasswords(type)) {
    Complain(line.file + ": this reads as a directory file; nothing written, so that its " +
             "passwords stay masked: try 'quarn directory'");
    return kExitDamaged;
  }
  if (line.strict) {
    Diagnostics diagnostics(1);
    Discard discard;
    CollectRecords(type, diagnostics, &discard);
    if (diagnostics.Any()) {
      ReportAnomalies(line.file, diagnostics);
      Complain(line.file + ": damaged input; nothing written (--strict)");
      HintAtTheRightCommand(line.file, type);
      return kExitDamaged;
    }
  }
  OutputTarget target(line.output);
  Diagnostics diagnostics;
  const std::vector<std::string> columns = ColumnsOf(type);
  RecordWriter records(type, columns, ExportOptions(line), target.writer());
  records.Begin();
  const Table table = CollectRecords(type, diagnostics, &records);
  records.End();
  target.writer().Flush();
  if (!diagnostics.Any()) return kExitOk;
  ReportAnomalies(line.file, diagnostics);
  const std::size_t count = diagnostics.Count();
  Complain(line.file + ": " + std::to_string(table.recordsRead) + " records read, " +
           std::to_string(table.recordsWritten) + " written; " + std::to_string(count) +
           (count == 1 ? " anomaly" : " anomalies"));
  HintAtTheRightCommand(line.file, type);
  return kExitDamaged;
}

int RunCommand(const CommandLine& line) {
  if (!LoadFile(line.file)) return kExitFailure;
  if (IsExport(*line.command)) return RunExport(line);
  const bool clean = *line.command == Command::kIdentify
                         ? IdentifyInput(Out)
                         : InspectInput(line.type.value_or(""), Out);
  return clean ? kExitOk : kExitDamaged;
}

int Run(int argc, char** argv) {
  // Half-width forms stand in the output whatever the host's code page.
  HostCodePage = kShiftJisCodePage;
  try {
    const CommandLine line = ParseCommandLine(argc, argv);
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

}  // namespace

int QuarnMain(int argc, char** argv) {
  try {
    const int status = Run(argc, argv);
    DestroyInput();
    return status;
  } catch (const OutOfMemory&) {
    DestroyInput();
    Complain("out of memory");
    return kExitFailure;
  } catch (const OutputError&) {
    DestroyInput();
    Complain("cannot write the output");
    return kExitFailure;
  }
}

}  // namespace quarn::exporter
