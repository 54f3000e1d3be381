#include "cli/command_line.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "base/anomalies.h"
#include "base/file_messages.h"
#include "base/messages.h"
#include "base/quote.h"
#include "io/paths.h"

namespace quarn::exporter {

const std::string_view kTryHelp = "Try 'quarn --help' for more information.\n";

namespace {

template <class Value>
struct Named {
  std::string_view name;
  Value value;
};

// The commands besides those named after the file types.
constexpr Named<Command> kCommands[] = {{"convert", Command::kConvert},
                                        {"identify", Command::kIdentify},
                                        {"inspect", Command::kInspect}};
constexpr Named<Encoding> kEncodings[] = {
    {"utf-8", Encoding::kUtf8}, {"utf-8-bom", Encoding::kUtf8Bom}, {"cp932", Encoding::kCp932}};
constexpr Named<std::string_view> kNewlines[] = {{"lf", "\n"}, {"crlf", "\r\n"}};
constexpr Named<bool> kFolds[] = {{"75", true}, {"none", false}};
constexpr Named<bool> kHeaders[] = {{"ascii", false}, {"ja", true}};
constexpr Named<bool> kPhones[] = {{"stored", false}, {"dialable", true}};

// The name of convert, identify or inspect.
std::string_view CommandName(Command command) {
  for (const Named<Command>& entry : kCommands) {
    if (entry.value == command) return entry.name;
  }
  return {};
}

// The names of the entries, between commas.
template <class Entries>
std::string Choices(const Entries& entries) {
  std::string choices;
  for (const auto& entry : entries) {
    choices += (choices.empty() ? "" : ", ") + std::string(entry.name);
  }
  return choices;
}

// An option's argument that is none of its choices; the option's parser names the option.
struct InvalidArgument {
  std::string argument;
  std::string choices;
};

[[noreturn]] void Invalid(std::string_view argument, const std::string& choices) {
  throw InvalidArgument{std::string(argument), choices};
}

// The entry of that name; null for none.
template <class Entries>
auto Find(const Entries& entries, std::string_view name) -> decltype(&*std::begin(entries)) {
  for (const auto& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The row of `table` named `name`; a usage error listing the choices for any other.
template <class Row, std::size_t kSize>
const Row& RowNamed(const Row (&table)[kSize], std::string_view name) {
  if (const Row* row = Find(table, name)) return *row;
  Invalid(name, Choices(table));
}

// A count of the command line: decimal digits alone.
std::size_t Count(const std::string& digits) {
  std::size_t count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw UsageError(Say("invalid count {0}", {Quote(digits)}));
  }
  return count;
}

// "--format=vcard,csv": each format of the list, once.
void AddFormats(CommandLine& line, const std::string& names) {
  for (std::size_t start = 0; start <= names.size();) {
    const std::size_t comma = std::min(names.find(',', start), names.size());
    const std::string_view name = std::string_view(names).substr(start, comma - start);
    const Format format = RowNamed(kFormatTraits, name).format;
    if (std::find(line.formats.begin(), line.formats.end(), format) == line.formats.end()) {
      line.formats.push_back(format);
    }
    start = comma + 1;
  }
}

// The commands, as bits of a set.
using Commands = unsigned;
constexpr Commands CommandBit(Command command) {
  return 1u << static_cast<unsigned>(command);
}
constexpr Commands kExporting = CommandBit(Command::kExport) | CommandBit(Command::kConvert);

// True when the command line gives the option that sets `member`.
template <auto member>
bool Given(const CommandLine& line) {
  const auto& value = line.*member;
  if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, bool>) {
    return value;
  } else if constexpr (requires { value.has_value(); }) {
    return value.has_value();
  } else {
    return !value.empty();
  }
}

// A long option, its short form (0: none), and what it sets: with `set`, from its argument;
// with `flag`, to true. `given` tells whether a command line gives it; it is for the
// `commands` in that set and, of the export commands and convert, for the `formats` in that
// set: given where none of the run's formats takes it, `refusal` says so ({0}: its name).
struct OptionSpec {
  // Every option says when it is given, so that no command takes one unchecked.
  constexpr OptionSpec(std::string_view name, char shortName,
                       void (*set)(CommandLine& line, const std::string& argument),
                       bool CommandLine::*flag, bool (*given)(const CommandLine& line),
                       Commands commands = kExporting, Formats formats = kAllFormats,
                       std::string_view refusal = {})
      : name(name),
        shortName(shortName),
        set(set),
        flag(flag),
        given(given),
        commands(commands),
        formats(formats),
        refusal(refusal) {}

  std::string_view name;
  char shortName;
  void (*set)(CommandLine& line, const std::string& argument);
  bool CommandLine::*flag;
  bool (*given)(const CommandLine& line);
  Commands commands;
  Formats formats;
  std::string_view refusal;

  bool TakesArgument() const { return set != nullptr; }
  void Apply(CommandLine& line, const std::string& argument) const {
    if (set == nullptr) {
      line.*flag = true;
      return;
    }
    try {
      set(line, argument);
    } catch (const InvalidArgument& invalid) {
      throw UsageError(
          Say("invalid argument {0} for {1} (choose {2})",
              {Quote(invalid.argument), Quote("--" + std::string(name)), invalid.choices}));
    }
  }
};

constexpr Formats kDelimited = FormatsIn(FormatFamily::kDelimited);
constexpr Formats kLines = kDelimited | FormatsIn(FormatFamily::kJson);
constexpr Formats kVcards = FormatsIn(FormatFamily::kVcard);
constexpr std::string_view kForDelimited = "{0} applies to csv and tsv";

constexpr OptionSpec kOptions[] = {
    {"format", 'f', AddFormats, nullptr, Given<&CommandLine::formats>},
    {"encoding", 'e',
     [](CommandLine& line, const std::string& name) {
       line.encoding = RowNamed(kEncodings, name).value;
     },
     nullptr,
     // UTF-8 is every format's own encoding.
     [](const CommandLine& line) {
       return line.encoding.value_or(Encoding::kUtf8) != Encoding::kUtf8;
     },
     kExporting, kDelimited, kForDelimited},
    {"newline", 0,
     [](CommandLine& line, const std::string& name) {
       line.newline = RowNamed(kNewlines, name).value;
     },
     nullptr, Given<&CommandLine::newline>, kExporting, kLines, "vCard lines always end in crlf"},
    {"no-header", 0, nullptr, &CommandLine::noHeader, Given<&CommandLine::noHeader>, kExporting,
     kDelimited, kForDelimited},
    {"header", 0,
     [](CommandLine& line, const std::string& name) {
       line.japaneseHeader = RowNamed(kHeaders, name).value;
     },
     nullptr, Given<&CommandLine::japaneseHeader>, kExporting, kDelimited, kForDelimited},
    {"output", 'o', [](CommandLine& line, const std::string& path) { line.output = path; }, nullptr,
     Given<&CommandLine::output>},
    {"no-clobber", 0, nullptr, &CommandLine::noClobber, Given<&CommandLine::noClobber>,
     CommandBit(Command::kExport)},
    {"layout", 0,
     [](CommandLine& line, const std::string& name) {
       line.layout = RowNamed(kLayoutTraits, name).layout;
     },
     nullptr,
     // The records layout is every format's.
     [](const CommandLine& line) {
       return line.layout.value_or(Layout::kRecords) != Layout::kRecords;
     },
     kExporting, FormatBit(kLayoutFormat), "--layout applies to the csv of cards and addresses"},
    {"output-dir", 0, [](CommandLine& line, const std::string& path) { line.outputDir = path; },
     nullptr, Given<&CommandLine::outputDir>, CommandBit(Command::kExport), kVcards,
     "{0} applies to vCard"},
    {"category", 0, [](CommandLine& line, const std::string& name) { line.category = name; },
     nullptr, Given<&CommandLine::category>, kExporting, kVcards | FormatBit(kLayoutFormat),
     "--category applies to vCard and the google and outlook layouts"},
    {"fold", 0,
     [](CommandLine& line, const std::string& name) { line.fold = RowNamed(kFolds, name).value; },
     nullptr, Given<&CommandLine::fold>, kExporting, kVcards, "{0} applies to vCard"},
    {"phones", 0,
     [](CommandLine& line, const std::string& name) {
       line.dialablePhones = RowNamed(kPhones, name).value;
     },
     nullptr, Given<&CommandLine::dialablePhones>, kExporting, kLines,
     "--phones applies to the csv, tsv and json of cards and addresses"},
    {"strict", 0, nullptr, &CommandLine::strict, Given<&CommandLine::strict>,
     CommandBit(Command::kExport)},
    {"max-anomalies", 0,
     [](CommandLine& line, const std::string& count) { line.anomaliesShown = Count(count); },
     nullptr, Given<&CommandLine::anomaliesShown>},
    {"all-anomalies", 0, nullptr, &CommandLine::allAnomalies, Given<&CommandLine::allAnomalies>},
    {"escape-formulas", 0, nullptr, &CommandLine::escapeFormulas,
     Given<&CommandLine::escapeFormulas>, kExporting, kDelimited, kForDelimited},
    {"force", 0, nullptr, &CommandLine::force, Given<&CommandLine::force>},
    {"recursive", 'r', nullptr, &CommandLine::recursive, Given<&CommandLine::recursive>,
     CommandBit(Command::kConvert)},
    {"merge", 0, nullptr, &CommandLine::merge, Given<&CommandLine::merge>,
     CommandBit(Command::kConvert)},
    {"type", 't',
     [](CommandLine& line, const std::string& name) {
       line.type = RowNamed(kFileTypes, name).type;
     },
     nullptr, Given<&CommandLine::type>, CommandBit(Command::kInspect)},
    // Help and version end the run before the command line is checked.
    {"help", 'h', nullptr, &CommandLine::help, Given<&CommandLine::help>, ~Commands{0}},
    {"version", 'V', nullptr, &CommandLine::version, Given<&CommandLine::version>, ~Commands{0}},
};

// The long option that `name` names, exactly or as an unambiguous abbreviation; `written` is
// the argument as given, for the message. A whole name wins over the longer names it begins.
const OptionSpec& FindLongOption(std::string_view name, std::string_view written) {
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return option;
  }
  const OptionSpec* found = nullptr;
  for (const OptionSpec& option : kOptions) {
    if (option.name.starts_with(name)) {
      if (found != nullptr) throw UsageError(Say("option {0} is ambiguous", {Quote(written)}));
      found = &option;
    }
  }
  if (found == nullptr) throw UsageError(Say("unrecognized option {0}", {Quote(written)}));
  return *found;
}

const OptionSpec& FindShortOption(char name) {
  for (const OptionSpec& option : kOptions) {
    if (option.shortName != 0 && option.shortName == name) return option;
  }
  throw UsageError(Say("invalid option -- {0}", {Quote(std::string_view(&name, 1))}));
}

bool PathExists(const std::string& argument) {
  std::error_code error;
  return std::filesystem::exists(PathFromArgument(argument), error);
}

// The slips that turn `a` into `b`: a letter left out, added, changed or two swapped; any
// more than `limit` counted as one more.
std::size_t Slips(std::string_view a, std::string_view b, std::size_t limit) {
  if (std::max(a.size(), b.size()) - std::min(a.size(), b.size()) > limit) return limit + 1;
  // Three rows of the table of distances between the prefixes: the one before, the last, this.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] =
          std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    before.swap(last);
    last.swap(row);
  }
  return std::min(last[b.size()], limit + 1);
}

// Every command's name: the file types', the others', and help's.
std::vector<std::string_view> CommandNames() {
  std::vector<std::string_view> names;
  for (const FileTypeTraits& traits : kFileTypes) names.push_back(traits.name);
  for (const Named<Command>& command : kCommands) names.push_back(command.name);
  names.push_back(kHelpCommand);
  return names;
}

// The command that `word` most likely misspells, in any case: the one within two slips. No two
// commands are within four slips of each other, so no word is within two of both.
std::optional<std::string_view> NearestCommand(const std::string& word) {
  constexpr std::size_t kMostSlips = 2;
  const std::string folded = FoldedName(PathFromArgument(word));
  for (const std::string_view name : CommandNames()) {
    if (Slips(folded, name, kMostSlips) <= kMostSlips) return name;
  }
  return std::nullopt;
}

// The message for a first word that is no command and names nothing: a path mistyped, or a
// command, which is then named where one is near enough. Where it may be a path, it is shown
// as a file is.
std::string NothingNamed(const std::string& word, std::string_view nothing, bool mayBeAPath) {
  std::string message = Say(nothing, {mayBeAPath ? QuotedName(word) : Quote(word)});
  if (PathFromArgument(word).has_parent_path()) return message;  // a path, not a command
  if (const std::optional<std::string_view> command = NearestCommand(word)) {
    message = Say("{0}; did you mean {1}?", {message, Quote(*command)});
  }
  return message;
}

// The command: a file type's name, or one of the others; convert before a path that exists,
// which is then the first PATH. After help, only a command's name: the one to tell of.
void SetCommand(CommandLine& line, const std::string& name) {
  if (name == kHelpCommand) {
    line.help = true;
    line.helpCommand = true;
  } else if (const FileTypeTraits* traits = Find(kFileTypes, name)) {
    line.command = Command::kExport;
    line.exported = traits->type;
  } else if (const Named<Command>* command = Find(kCommands, name)) {
    line.command = command->value;
  } else if (line.helpCommand) {
    throw UsageError(NothingNamed(name, "no such command: {0}", false));
  } else if (PathExists(name)) {
    line.command = Command::kConvert;
    line.convertBeside = true;
    line.files.push_back(name);
  } else {
    throw UsageError(NothingNamed(name, "{0}: no such file or folder", true));
  }
}

void SetOperand(CommandLine& line, const std::string& operand) {
  if (!line.command) {
    SetCommand(line, operand);
  } else {
    line.files.push_back(operand);
  }
}

// "--name" or "--name=value", the value taken from the next argument where the option needs
// one; `next` is moved past what was used.
void ParseLongOption(CommandLine& line, const std::vector<std::string>& args, std::size_t& next) {
  const std::string& arg = args[next];
  const std::size_t equals = arg.find('=');
  const std::string written = arg.substr(0, equals);
  const OptionSpec& option = FindLongOption(std::string_view(written).substr(2), written);
  const std::string spelled = Quote("--" + std::string(option.name));
  if (equals != std::string::npos) {
    if (!option.TakesArgument()) {
      throw UsageError(Say("option {0} doesn't allow an argument", {spelled}));
    }
    option.Apply(line, arg.substr(equals + 1));
  } else if (!option.TakesArgument()) {
    option.Apply(line, "");
  } else if (++next < args.size()) {
    option.Apply(line, args[next]);
  } else {
    throw UsageError(Say("option {0} requires an argument", {spelled}));
  }
}

// A cluster of short options such as "-hV" or "-fjson": an option that takes an argument
// takes the rest of the cluster, or else the next argument.
void ParseShortOptions(CommandLine& line, const std::vector<std::string>& args, std::size_t& next) {
  const std::string& arg = args[next];
  for (std::size_t j = 1; j < arg.size(); ++j) {
    const OptionSpec& option = FindShortOption(arg[j]);
    if (!option.TakesArgument()) {
      option.Apply(line, "");
    } else if (j + 1 < arg.size()) {
      option.Apply(line, arg.substr(j + 1));
      return;
    } else if (++next < args.size()) {
      option.Apply(line, args[next]);
      return;
    } else {
      throw UsageError(
          Say("option requires an argument -- {0}", {Quote(std::string_view(&arg[j], 1))}));
    }
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t next = 0; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      SetOperand(line, arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg[1] == '-') {
      ParseLongOption(line, args, next);
    } else {
      ParseShortOptions(line, args, next);
    }
  }
  return line;
}

namespace {

// The message for an option given to a command that it is not for.
std::string NotForTheCommand(const OptionSpec& option, Command command) {
  const std::string name = "--" + std::string(option.name);
  for (const Command only : {Command::kConvert, Command::kInspect}) {
    if (option.commands == CommandBit(only)) {
      return Say("{0} applies to {1} only", {name, CommandName(only)});
    }
  }
  if ((CommandBit(command) & kExporting) == 0) {
    return Say("the export options do not apply to {0}", {CommandName(command)});
  }
  return Say("{0} applies to directory, cards and addresses", {name});
}

// Refuses the first option given that the command is not for, or that none of `formats` takes.
void CheckOptionsApply(const CommandLine& line, Formats formats) {
  const Command command = *line.command;
  for (const OptionSpec& option : kOptions) {
    if (!option.given(line)) continue;
    if ((option.commands & CommandBit(command)) == 0) {
      throw UsageError(NotForTheCommand(option, command));
    }
    if ((option.formats & formats) == 0) {
      throw UsageError(Say(option.refusal, {"--" + std::string(option.name)}));
    }
  }
}

// The option of that name.
const OptionSpec& OptionNamed(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return option;
  }
  throw std::logic_error("no option " + std::string(name));
}

// Refuses what the outputs refuse: an option in the words of its row, a rule in its own.
void Report(const std::optional<Refusal>& refusal) {
  if (!refusal) return;
  if (refusal->option.empty()) throw UsageError(refusal->message);
  const OptionSpec& option = OptionNamed(refusal->option);
  throw UsageError(Say(option.refusal, {"--" + std::string(option.name)}));
}

// What the export commands refuse beyond an option that their format does not take.
void CheckExport(const CommandLine& line) {
  if (line.formats.size() > 1) {
    throw UsageError(Say("one format at a time; 'quarn convert' writes several"));
  }
  const Format format = ExportFormat(line);
  Report(RefusedFormat(line, line.exported, format));
  CheckOptionsApply(line, FormatBit(format));
  Report(RefusedCategory(line, FormatBit(format)));
  if (line.noClobber && (!line.output || *line.output == "-")) {
    throw UsageError(Say("--no-clobber applies to --output"));
  }
  if (line.outputDir && line.output) {
    throw UsageError(Say("--output and --output-dir exclude each other"));
  }
  Report(RefusedCombination(line, line.exported));
  if (std::count(line.files.begin(), line.files.end(), kStandardInput) > 1) {
    throw UsageError(Say("standard input (-) can be read only once"));
  }
}

// convert writes several formats: an option is wrong only where none of them takes it.
void CheckConvert(const CommandLine& line) {
  Formats formats = 0;
  for (const Format format : line.formats) formats |= FormatBit(format);
  if (std::popcount(formats & kVcards) > 1) {
    throw UsageError(Say("vcard and vcard4 would both be written to .vcf files; choose one"));
  }
  if (formats == 0) {
    for (const Format format : kConvertedByDefault) formats |= FormatBit(format);
  }
  CheckOptionsApply(line, formats);
  Report(RefusedCategory(line, formats));
  if (std::find(line.files.begin(), line.files.end(), kStandardInput) != line.files.end()) {
    throw UsageError(
        Say("convert names its files after its inputs, so it reads no standard input"));
  }
}

}  // namespace

void CheckCommandLine(const CommandLine& line) {
  if (!line.command) throw UsageError(Say("missing command"));
  const Command command = *line.command;
  if (line.files.empty()) {
    throw UsageError(Say(command == Command::kConvert ? "missing PATH" : "missing FILE"));
  }
  if (line.anomaliesShown && line.allAnomalies) {
    throw UsageError(Say("--max-anomalies and --all-anomalies exclude each other"));
  }
  switch (command) {
    case Command::kExport:
      CheckExport(line);
      return;
    case Command::kConvert:
      CheckConvert(line);
      return;
    case Command::kIdentify:
    case Command::kInspect:
      break;
  }
  CheckOptionsApply(line, kAllFormats);
  if (line.files.size() > 1)
    throw UsageError(Say("extra operand {0}", {QuotedName(line.files[1])}));
}

Format ExportFormat(const CommandLine& line) {
  return line.formats.empty() ? kDefaultFormat : line.formats.front();
}

std::vector<OptionListing> ListOptions() {
  std::vector<OptionListing> listing;
  for (const OptionSpec& option : kOptions) {
    listing.push_back({option.name, option.shortName, option.TakesArgument(), option.refusal});
  }
  return listing;
}

std::vector<std::string_view> ListCommands() {
  return CommandNames();
}

std::optional<std::size_t> AnomaliesShown(const CommandLine& line) {
  if (line.allAnomalies) return std::nullopt;
  return line.anomaliesShown.value_or(kDefaultAnomaliesShown);
}

}  // namespace quarn::exporter
