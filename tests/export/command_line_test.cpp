// quarn's command line in process: what the parser makes of the arguments, the help against
// the option table, and whole runs inside the test program, one after another.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/quarn.h"
#include "base/messages.h"
#include "cli/help.h"
#include "e2e.h"
#include "golden.h"
#include "quarn/output.h"

namespace quarn::exporter {
namespace {

struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  CommandLine expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

CommandLine Line(Command command, std::string file) {
  CommandLine line;
  line.command = command;
  line.files = {std::move(file)};
  return line;
}

CommandLine Export(FileType type, std::string file) {
  CommandLine line = Line(Command::kExport, std::move(file));
  line.exported = type;
  return line;
}

template <class Change>
CommandLine With(CommandLine line, Change change) {
  change(line);
  return line;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, SetsWhatTheArgumentsSay) {
  EXPECT_TRUE(ParseCommandLine(GetParam().args) == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseTest,
    ::testing::Values(ParseCase{"EveryExportOption",
                                {"cards", "-f", "tsv", "--enc=cp932", "--newline", "lf", "--no-h",
                                 "-o", "x", "--strict", "f"},
                                With(Export(FileType::kCards, "f"),
                                     [](CommandLine& l) {
                                       l.formats = {Format::kTsv};
                                       l.encoding = Encoding::kCp932;
                                       l.newline = "\n";
                                       l.noHeader = true;
                                       l.output = "x";
                                       l.strict = true;
                                     })},
                      ParseCase{"SafetyOptions",
                                {"addresses", "--escape-f", "--max-anomalies", "0", "--no-c", "-o",
                                 "x", "f"},
                                With(Export(FileType::kAddresses, "f"),
                                     [](CommandLine& l) {
                                       l.escapeFormulas = true;
                                       l.anomaliesShown = 0;
                                       l.noClobber = true;
                                       l.output = "x";
                                     })},
                      ParseCase{"ClusterEndsWithAnArgument",
                                {"-hVfvcard4", "addresses", "f"},
                                With(Export(FileType::kAddresses, "f"),
                                     [](CommandLine& l) {
                                       l.help = l.version = true;
                                       l.formats = {Format::kVcard4};
                                     })},
                      ParseCase{"DashIsAFileAndDoubleDashEndsTheOptions",
                                {"inspect", "-t", "directory", "--", "-"},
                                With(Line(Command::kInspect, "-"),
                                     [](CommandLine& l) { l.type = FileType::kDirectory; })},
                      ParseCase{"PathThatExistsIsConvertsFirstPath",
                                {"-r", testing::SamplePath("MEISHI.QDM"), "x"},
                                With(Line(Command::kConvert, testing::SamplePath("MEISHI.QDM")),
                                     [](CommandLine& l) {
                                       l.convertBeside = l.recursive = true;
                                       l.files.push_back("x");
                                     })},
                      ParseCase{"EachNamedValue",
                                {"cards", "--format=vcard,csv,vcard,vcard4", "--header=ascii",
                                 "--layout=atena", "--fold=none", "--phones=stored", "f"},
                                With(Export(FileType::kCards, "f"),
                                     [](CommandLine& l) {
                                       l.formats = {Format::kVcard3, Format::kCsv, Format::kVcard4};
                                       l.japaneseHeader = false;
                                       l.layout = Layout::kAtena;
                                       l.fold = false;
                                       l.dialablePhones = false;
                                     })},
                      ParseCase{"EachOtherNamedValue",
                                {"cards", "-fjsonl,tsv,json", "--header=ja", "--layout=google",
                                 "--fold=75", "--phones=dialable", "-eutf-8-bom", "f"},
                                With(Export(FileType::kCards, "f"),
                                     [](CommandLine& l) {
                                       l.formats = {Format::kJsonl, Format::kTsv, Format::kJson};
                                       l.japaneseHeader = true;
                                       l.layout = Layout::kGoogle;
                                       l.fold = true;
                                       l.dialablePhones = true;
                                       l.encoding = Encoding::kUtf8Bom;
                                     })},
                      ParseCase{"OutputArgumentMayLookLikeAnOption",
                                {"directory", "--output", "--strict", "f", "--newline=crlf"},
                                With(Export(FileType::kDirectory, "f"),
                                     [](CommandLine& l) {
                                       l.output = "--strict";
                                       l.newline = "\r\n";
                                     })}),
    [](const auto& info) { return info.param.name; });

// Only a console window of its own: a double-click, without arguments, shows the guide, and
// every run there waits for Enter; in a Command Prompt or a script, neither.
TEST(ConsoleWindowTest, GuideAndWaitOnlyInAConsoleOfItsOwn) {
  struct Case {
    bool ofItsOwn;
    bool withoutArguments;
    ConsoleWindow expected;
  };
  for (const Case& c : {Case{true, true, {true, true}}, Case{true, false, {false, true}},
                        Case{false, true, {false, false}}, Case{false, false, {false, false}}}) {
    EXPECT_EQ(ForConsole(c.ofItsOwn, c.withoutArguments), c.expected)
        << "of its own " << c.ofItsOwn << ", without arguments " << c.withoutArguments;
  }
}

// The short options are the letters the help lists; any other character after a dash is not
// one, not even a control character that no option's short name should stand for.
TEST(ParseTest, ShortOptionsAreOnlyTheListedLetters) {
  const std::string shortOptions = "hVfeort";
  for (int c = 1; c < 0x80; ++c) {
    if (c == '-' || shortOptions.find(static_cast<char>(c)) != std::string::npos) continue;
    try {
      ParseCommandLine({"cards", std::string{'-', static_cast<char>(c)}, "lf", "f"});
      ADD_FAILURE() << c << " is taken as an option";
    } catch (const UsageError& error) {
      EXPECT_TRUE(error.message.starts_with("invalid option -- ")) << c << ": " << error.message;
    }
  }
}

// Each option the help names is one the parser knows, by both of its names.
TEST(HelpTest, NamesOnlyOptionsTheParserKnows) {
  const std::string help(HelpText(Language::kEnglish));
  const std::regex option(R"((?:^|\n) +(?:(-\w), )?(--[\w-]+))");
  std::size_t named = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    for (const std::size_t group : {1, 2}) {
      if (!(*it)[group].matched) continue;
      ++named;
      try {
        ParseCommandLine({(*it)[group].str()});
      } catch (const UsageError& error) {
        EXPECT_NE(error.message.find("requires an argument"), std::string::npos) << error.message;
      }
    }
  }
  EXPECT_GE(named, 15u);  // the pattern still finds the option lines
}

// The options a help names, each with the number of times it is named, and the values and
// defaults it names.
std::map<std::string, int> NamedInHelp(std::string_view text) {
  const std::string help(text);
  const std::regex option(R"((?:^|[^\w-])(--?[a-z][\w-]*))");
  // Every format and layout of the table, and the other values and defaults.
  std::string values = "utf-8(-bom)?|cp932|lf|crlf|ascii|ja|dialable|75|10|MEISHI\\.\\w+";
  for (const FormatTraits& row : kFormatTraits) values += "|" + std::string(row.name);
  for (const LayoutTraits& row : kLayoutTraits) values += "|" + std::string(row.name);
  const std::regex value("\\b(" + values + ")\\b");
  std::map<std::string, int> named;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    ++named[(*it)[1].str()];
  }
  for (auto it = std::sregex_iterator(help.begin(), help.end(), value);
       it != std::sregex_iterator(); ++it) {
    named[it->str()] = 1;
  }
  return named;
}

// The help in Japanese says what the English one says: every option as often, every value
// and default.
TEST(HelpTest, SaysTheSameInEachLanguage) {
  EXPECT_EQ(NamedInHelp(HelpText(Language::kJapanese)), NamedInHelp(HelpText(Language::kEnglish)));
}

// The lines of `text`, each with its line end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start) + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The help of a command begins with its usage and shows its own line among the commands, no
// other command's, and the options it takes; the helps of all the commands show every line of
// the whole help but help's own, in each language.
TEST(HelpTest, EachCommandShowsItsOwnPart) {
  struct Case {
    Command command;
    FileType exported;
    std::string name;
    std::string usage;                 // the start of its first usage line
    std::vector<std::string> options;  // of the option lines below, those it shows
  };
  const Case cases[] = {
      {Command::kExport,
       FileType::kDirectory,
       "directory",
       "quarn directory|",
       {"      --strict "}},
      {Command::kExport, FileType::kCards, "cards", "quarn directory|", {"      --strict "}},
      {Command::kExport,
       FileType::kAddresses,
       "addresses",
       "quarn directory|",
       {"      --strict "}},
      {Command::kConvert,
       FileType::kDirectory,
       "convert",
       "quarn convert ",
       {"  -r, --recursive ", "      --strict "}},
      {Command::kIdentify, FileType::kDirectory, "identify", "quarn identify ", {}},
      {Command::kInspect, FileType::kDirectory, "inspect", "quarn inspect ", {"  -t, --type="}},
  };
  const std::vector<std::string> everyOption = {"      --strict ", "  -r, --recursive ",
                                                "  -t, --type="};
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    const std::vector<std::string> whole = LinesOf(HelpText(language));
    std::set<std::string> shown;
    for (const Case& c : cases) {
      const std::string help = CommandHelp(language, c.command, c.exported);
      const std::vector<std::string> lines = LinesOf(help);
      ASSERT_FALSE(lines.empty()) << c.name;
      const std::string usage = whole[0].substr(0, whole[0].find("quarn "));  // "Usage: "
      EXPECT_EQ(lines[0].rfind(usage + c.usage, 0), 0u) << c.name << ": " << lines[0];
      for (const Case& other : cases) {
        const std::string line = "\n  " + other.name + " ";
        EXPECT_EQ(help.find(line) != std::string::npos, other.name == c.name)
            << c.name << ": " << other.name;
      }
      for (const std::string& option : everyOption) {
        const bool expected =
            std::find(c.options.begin(), c.options.end(), option) != c.options.end();
        EXPECT_EQ(help.find("\n" + option) != std::string::npos, expected)
            << c.name << ": " << option;
      }
      EXPECT_EQ(help.find("\n  help "), std::string::npos) << c.name;
      shown.insert(lines.begin() + 1, lines.end());
    }
    for (const std::string& line : whole) {
      if (line.find("quarn ") != std::string::npos || line.starts_with("  help ")) continue;
      EXPECT_TRUE(shown.contains(line)) << line;
    }
    // And the whole help shows every line of theirs, the usage lines after its own first.
    const std::set<std::string> wholeLines(whole.begin() + 1, whole.end());
    for (const std::string& line : shown) {
      if (line.find("quarn ") != std::string::npos) continue;
      EXPECT_TRUE(wholeLines.contains(line)) << line;
    }
    for (const Case& c : cases) {
      EXPECT_NE(HelpText(language).find(c.usage), std::string::npos) << c.name;
    }
  }
}

// identify and inspect refuse every export option that the help names, each with a value it
// takes; help and version aside, which end the run before any check.
TEST(CheckTest, IdentifyAndInspectRefuseEveryExportOption) {
  const std::map<std::string, std::string> values = {
      {"--format", "csv"},      {"--encoding", "cp932"},  {"--newline", "lf"},   {"--header", "ja"},
      {"--output", "x"},        {"--layout", "google"},   {"--output-dir", "d"}, {"--fold", "none"},
      {"--phones", "dialable"}, {"--max-anomalies", "3"}, {"--type", "cards"}};
  const std::string help(HelpText(Language::kEnglish));
  const std::regex option(R"((?:^|\n) +(?:-\w, )?(--[\w-]+))");
  std::size_t checked = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    if (name == "--help" || name == "--version") continue;
    const auto value = values.find(name);
    const std::string given = value == values.end() ? name : name + "=" + value->second;
    for (const char* command : {"identify", "inspect"}) {
      if (name == "--type" && std::string_view(command) == "inspect") continue;
      ++checked;
      EXPECT_THROW(CheckCommandLine(ParseCommandLine({command, given, "f"})), UsageError)
          << command << " " << given;
    }
  }
  EXPECT_GE(checked, 40u);  // the pattern still finds the option lines
}

// Runs quarn inside the test program, its output and messages captured, the state that the
// runs share left as the run before left it.
testing::ProgramResult RunInProcess(const std::vector<std::string>& args) {
  // The messages in English, as the programs the other tests start have them.
  unsetenv("LC_ALL");
  setenv("LC_MESSAGES", "C", 1);
  testing::ProgramResult result;
  Out.CaptureTo(&result.out);
  CaptureErrorsTo(&result.err);
  result.status = RunQuarn(args);
  Out.CaptureTo(nullptr);
  CaptureErrorsTo(nullptr);
  return result;
}

// A run leaves nothing behind that changes the next: the mask of the directory's passwords,
// the half-width requests, the loaded file.
TEST(InProcessTest, RunsOneAfterAnotherAsTheProgramDoes) {
  using testing::GoldenPath;
  using testing::ReadBinaryFile;
  using testing::SamplePath;
  const std::string directory = ReadBinaryFile(GoldenPath("directory.json"));
  const std::string cards = ReadBinaryFile(GoldenPath("cards.csv"));
  for (int round = 0; round < 2; ++round) {
    testing::ExpectResult(RunInProcess({"directory", "-fjson", SamplePath("FILENAME.QDM")}),
                          {directory, "", 0});
    testing::ExpectResult(RunInProcess({"cards", SamplePath("MEISHI.QDM")}), {cards, "", 0});
    testing::ExpectResult(
        RunInProcess({"cards", "--format"}),
        {"", "quarn: option '--format' requires an argument\n" + std::string(kTryHelp), 1});
  }
}

}  // namespace
}  // namespace quarn::exporter
