#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "base/anomalies.h"
#include "base/messages.h"
#include "base/quote.h"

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
constexpr Named<Format> kFormats[] = {
    {"csv", Format::kCsv},     {"tsv", Format::kTsv},      {"json", Format::kJson},
    {"jsonl", Format::kJsonl}, {"vcard", Format::kVcard3}, {"vcard4", Format::kVcard4},
};
constexpr Named<Encoding> kEncodings[] = {
    {"utf-8", Encoding::kUtf8}, {"utf-8-bom", Encoding::kUtf8Bom}, {"cp932", Encoding::kCp932}};
constexpr Named<std::string_view> kNewlines[] = {{"lf", "\n"}, {"crlf", "\r\n"}};
constexpr Named<Layout> kLayouts[] = {
    {"records", Layout::kRecords}, {"google", Layout::kGoogle}, {"atena", Layout::kAtena}};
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

[[noreturn]] void Invalid(std::string_view what, std::string_view name,
                          const std::string& choices) {
  throw UsageError(Say("invalid {0} {1} (choose {2})", {what, Quote(name), choices}));
}

// The entry of that name; null for none.
template <class Entries>
auto Find(const Entries& entries, std::string_view name) -> decltype(&*std::begin(entries)) {
  for (const auto& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The value that `name` names in `table`; a usage error listing the choices for any other.
template <class Value, std::size_t kSize>
Value Lookup(const Named<Value> (&table)[kSize], std::string_view name, std::string_view what) {
  if (const Named<Value>* entry = Find(table, name)) return entry->value;
  Invalid(what, name, Choices(table));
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
    const Format format =
        Lookup(kFormats, std::string_view(names).substr(start, comma - start), "format");
    if (std::find(line.formats.begin(), line.formats.end(), format) == line.formats.end()) {
      line.formats.push_back(format);
    }
    start = comma + 1;
  }
}

// A long option, its short form (0: none), and what it sets: with `set`, from its argument;
// with `flag`, to true.
struct OptionSpec {
  std::string_view name;
  char shortName;
  void (*set)(CommandLine& line, const std::string& argument) = nullptr;
  bool CommandLine::*flag = nullptr;

  bool TakesArgument() const { return set != nullptr; }
  void Apply(CommandLine& line, const std::string& argument) const {
    if (set != nullptr) {
      set(line, argument);
    } else {
      line.*flag = true;
    }
  }
};

constexpr OptionSpec kOptions[] = {
    {"format", 'f', AddFormats},
    {"encoding", 'e',
     [](CommandLine& line, const std::string& name) {
       line.encoding = Lookup(kEncodings, name, "encoding");
     }},
    {"newline", 0,
     [](CommandLine& line, const std::string& name) {
       line.newline = Lookup(kNewlines, name, "newline");
     }},
    {"no-header", 0, nullptr, &CommandLine::noHeader},
    {"header", 0,
     [](CommandLine& line, const std::string& name) {
       line.japaneseHeader = Lookup(kHeaders, name, "header");
     }},
    {"output", 'o', [](CommandLine& line, const std::string& path) { line.output = path; }},
    {"no-clobber", 0, nullptr, &CommandLine::noClobber},
    {"layout", 0,
     [](CommandLine& line, const std::string& name) {
       line.layout = Lookup(kLayouts, name, "layout");
     }},
    {"output-dir", 0, [](CommandLine& line, const std::string& path) { line.outputDir = path; }},
    {"fold", 0,
     [](CommandLine& line, const std::string& name) { line.fold = Lookup(kFolds, name, "fold"); }},
    {"phones", 0,
     [](CommandLine& line, const std::string& name) {
       line.dialablePhones = Lookup(kPhones, name, "phones");
     }},
    {"strict", 0, nullptr, &CommandLine::strict},
    {"max-anomalies", 0,
     [](CommandLine& line, const std::string& count) { line.anomaliesShown = Count(count); }},
    {"all-anomalies", 0, nullptr, &CommandLine::allAnomalies},
    {"escape-formulas", 0, nullptr, &CommandLine::escapeFormulas},
    {"force", 0, nullptr, &CommandLine::force},
    {"recursive", 'r', nullptr, &CommandLine::recursive},
    {"type", 't',
     [](CommandLine& line, const std::string& name) {
       const FileTypeTraits* traits = Find(kFileTypes, name);
       if (traits == nullptr) Invalid("type", name, Choices(kFileTypes));
       line.type = traits->type;
     }},
    {"help", 'h', nullptr, &CommandLine::help},
    {"version", 'V', nullptr, &CommandLine::version},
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

// The command: a file type's name, or one of the others; convert before a path that exists,
// which is then the first PATH.
void SetCommand(CommandLine& line, const std::string& name) {
  if (const FileTypeTraits* traits = Find(kFileTypes, name)) {
    line.command = Command::kExport;
    line.exported = traits->type;
  } else if (const Named<Command>* command = Find(kCommands, name)) {
    line.command = command->value;
  } else if (PathExists(name)) {
    line.command = Command::kConvert;
    line.convertBeside = true;
    line.files.push_back(name);
  } else {
    Invalid("command", name, Choices(kFileTypes) + ", " + Choices(kCommands));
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
  const std::string spelled = "'--" + std::string(option.name) + "'";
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

bool IsVcard(Format format) {
  return format == Format::kVcard3 || format == Format::kVcard4;
}
bool IsJson(Format format) {
  return format == Format::kJson || format == Format::kJsonl;
}
bool IsDelimited(Format format) {
  return format == Format::kCsv || format == Format::kTsv;
}

void CheckExportFormat(const CommandLine& line) {
  if (line.formats.size() > 1) {
    throw UsageError(Say("one format at a time; 'quarn convert' writes several"));
  }
  const Format format = ExportFormat(line);
  const bool vcard = IsVcard(format);
  const bool json = IsJson(format);
  if (vcard && line.exported == FileType::kDirectory) {
    throw UsageError(Say("vCard output is for cards and addresses"));
  }
  if ((vcard || json) && line.encoding && *line.encoding != Encoding::kUtf8) {
    throw UsageError(Say("{0} output is UTF-8 only", {vcard ? "vCard" : "JSON"}));
  }
  if (vcard && line.newline) throw UsageError(Say("vCard lines always end in crlf"));
  if ((vcard || json) && line.noHeader)
    throw UsageError(Say("{0} applies to csv and tsv", {"--no-header"}));
  if ((vcard || json) && line.japaneseHeader) {
    throw UsageError(Say("{0} applies to csv and tsv", {"--header"}));
  }
  if ((vcard || json) && line.escapeFormulas) {
    throw UsageError(Say("{0} applies to csv and tsv", {"--escape-formulas"}));
  }
  if (line.noClobber && (!line.output || *line.output == "-")) {
    throw UsageError(Say("--no-clobber applies to --output"));
  }
  if (!vcard && (line.outputDir || line.fold)) {
    throw UsageError(Say("{0} applies to vCard", {line.fold ? "--fold" : "--output-dir"}));
  }
  if (line.outputDir && line.output) {
    throw UsageError(Say("--output and --output-dir exclude each other"));
  }
  const bool contacts = line.layout && *line.layout != Layout::kRecords;
  if (contacts && (format != Format::kCsv || line.exported == FileType::kDirectory)) {
    throw UsageError(Say("--layout applies to the csv of cards and addresses"));
  }
  if (contacts && line.japaneseHeader.value_or(false)) {
    throw UsageError(
        Say("--header applies to the records layout; the others name their own columns"));
  }
  if (contacts && line.dialablePhones) {
    throw UsageError(Say("--phones applies to the records layout; the others are always dialable"));
  }
  if (line.dialablePhones && (vcard || line.exported == FileType::kDirectory)) {
    throw UsageError(Say("--phones applies to the csv, tsv and json of cards and addresses"));
  }
  if (std::count(line.files.begin(), line.files.end(), kStandardInput) > 1) {
    throw UsageError(Say("standard input (-) can be read only once"));
  }
}

// convert writes several formats: an option is wrong only where none of them takes it.
void CheckConvertFormats(const CommandLine& line) {
  const std::vector<Format>& formats = line.formats;
  if (std::count_if(formats.begin(), formats.end(), IsVcard) > 1) {
    throw UsageError(Say("vcard and vcard4 would both be written to .vcf files; choose one"));
  }
  const bool delimited =
      formats.empty() || std::any_of(formats.begin(), formats.end(), IsDelimited);
  const bool lines = delimited || std::any_of(formats.begin(), formats.end(), IsJson);
  const bool vcard = formats.empty() || std::any_of(formats.begin(), formats.end(), IsVcard);
  if ((line.encoding || line.noHeader || line.japaneseHeader || line.escapeFormulas) &&
      !delimited) {
    throw UsageError(
        Say("{0} applies to csv and tsv", {line.encoding         ? "--encoding"
                                           : line.noHeader       ? "--no-header"
                                           : line.japaneseHeader ? "--header"
                                                                 : "--escape-formulas"}));
  }
  if (line.newline && !lines) throw UsageError(Say("vCard lines always end in crlf"));
  if (line.dialablePhones && !lines) {
    throw UsageError(Say("--phones applies to the csv, tsv and json of cards and addresses"));
  }
  if (line.fold && !vcard) throw UsageError(Say("{0} applies to vCard", {"--fold"}));
  const bool csv =
      formats.empty() || std::find(formats.begin(), formats.end(), Format::kCsv) != formats.end();
  if (line.layout && *line.layout != Layout::kRecords && !csv) {
    throw UsageError(Say("--layout applies to the csv of cards and addresses"));
  }
  if (line.strict || line.noClobber || line.outputDir) {
    throw UsageError(
        Say("{0} applies to directory, cards and addresses", {line.strict      ? "--strict"
                                                              : line.noClobber ? "--no-clobber"
                                                                               : "--output-dir"}));
  }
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
  if (line.type && command != Command::kInspect) {
    throw UsageError(Say("--type applies to inspect only"));
  }
  if (line.recursive && command != Command::kConvert) {
    throw UsageError(Say("--recursive applies to convert only"));
  }
  if (line.anomaliesShown && line.allAnomalies) {
    throw UsageError(Say("--max-anomalies and --all-anomalies exclude each other"));
  }
  switch (command) {
    case Command::kExport:
      CheckExportFormat(line);
      return;
    case Command::kConvert:
      CheckConvertFormats(line);
      return;
    case Command::kIdentify:
    case Command::kInspect:
      break;
  }
  if (!line.formats.empty() || line.encoding || line.newline || line.noHeader ||
      line.japaneseHeader || line.output || line.noClobber || line.outputDir || line.fold ||
      line.dialablePhones || line.layout || line.strict || line.anomaliesShown ||
      line.allAnomalies || line.escapeFormulas || line.force) {
    throw UsageError(Say("the export options do not apply to {0}", {CommandName(command)}));
  }
  if (line.files.size() > 1) throw UsageError(Say("extra operand {0}", {Quote(line.files[1])}));
}

Format ExportFormat(const CommandLine& line) {
  return line.formats.empty() ? Format::kCsv : line.formats.front();
}

WriteOptions ExportOptions(const CommandLine& line, FileType type, Format format) {
  WriteOptions options;
  options.format = format;
  if (IsDelimited(format)) {
    // A directory holds no contacts: convert gives it its records whatever the layout.
    options.layout = format == Format::kCsv && type != FileType::kDirectory
                         ? line.layout.value_or(Layout::kRecords)
                         : Layout::kRecords;
    // The address-label programs read UTF-8 only with a byte order mark.
    options.encoding = line.encoding.value_or(options.layout == Layout::kAtena ? Encoding::kUtf8Bom
                                                                               : Encoding::kUtf8);
    options.header = !line.noHeader;
    // The contact layouts name their columns as the programs that import them read them.
    options.japaneseHeader =
        options.layout == Layout::kRecords && line.japaneseHeader.value_or(false);
    options.escapeFormulas = line.escapeFormulas;
  }
  options.newline = line.newline.value_or(format == Format::kCsv ? "\r\n" : "\n");
  options.fold = line.fold.value_or(true);
  options.dialablePhones = line.dialablePhones.value_or(false);
  return options;
}

std::optional<std::size_t> AnomaliesShown(const CommandLine& line) {
  if (line.allAnomalies) return std::nullopt;
  return line.anomaliesShown.value_or(kDefaultAnomaliesShown);
}

}  // namespace quarn::exporter
