// The listings kept beside the code held to it: the manual pages in both languages, the bash
// completion and its test, the help and the page name every option, format and layout of the
// tables, and every message the code says has its Japanese.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "cli/command_line.h"
#include "cli/help.h"
#include "read/file_types.h"
#include "writers/outputs.h"

namespace quarn::exporter {
namespace {

std::string SourceFile(const std::string& path) {
  std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words of `text` between `open` and the next `close` after it.
std::set<std::string> WordsBetween(const std::string& text, const std::string& open,
                                   const std::string& close) {
  const std::size_t start = text.find(open);
  EXPECT_NE(start, std::string::npos) << open;
  if (start == std::string::npos) return {};
  const std::size_t from = start + open.size();
  std::istringstream words(text.substr(from, text.find(close, from) - from));
  std::set<std::string> set;
  for (std::string word; words >> word;) set.insert(word);
  return set;
}

template <class Rows>
std::set<std::string> NamesOf(const Rows& rows) {
  std::set<std::string> names;
  for (const auto& row : rows) names.emplace(row.name);
  return names;
}

// The manual page and its translation, with the headings of their sections of the synopsis
// and of the commands.
struct ManualPage {
  const char* path;
  const char* synopsis;
  const char* commands;
};
constexpr ManualPage kManualPages[] = {
    {"docs/man/quarn.1.in", "\n.SH SYNOPSIS\n", "\n.SH COMMANDS\n"},
    {"docs/man/ja/quarn.1.in", "\n.SH 書式\n", "\n.SH コマンド\n"},
};

// The section of `page` under `heading`, up to the next heading.
std::string Section(const std::string& page, const std::string& heading) {
  const std::size_t start = page.find(heading);
  EXPECT_NE(start, std::string::npos) << heading;
  if (start == std::string::npos) return {};
  const std::size_t from = start + heading.size();
  return page.substr(from, page.find("\n.SH ", from) - from);
}

// Each option has an entry of its own, under both of its names, in each language.
TEST(ListingsTest, TheManualPagesNameEveryOption) {
  for (const ManualPage& manual : kManualPages) {
    const std::string page = SourceFile(manual.path);
    for (const OptionListing& option : ListOptions()) {
      // roff writes each "-" of an option as "\-".
      const std::string name =
          std::regex_replace(std::string(option.name), std::regex("-"), "\\\\-");
      const std::string shortName =
          option.shortName == 0 ? "" : "\\\\-" + std::string(1, option.shortName) + " \", \" ";
      const std::regex entry("\n\\.BR? " + shortName + "\\\\-\\\\-" + name + "( |=|\n)");
      EXPECT_TRUE(std::regex_search(page, entry)) << manual.path << ": --" << option.name;
    }
  }
}

// Every long option a page names is one of the table: a page left behind when an option is
// renamed or dropped would offer what quarn refuses.
TEST(ListingsTest, TheManualPagesNameNoOtherOption) {
  std::set<std::string> options = {""};  // "--" alone ends the options
  for (const OptionListing& option : ListOptions()) options.emplace(option.name);
  const std::regex named("\\\\-\\\\-((?:[a-z0-9]|\\\\-)*)");
  for (const ManualPage& manual : kManualPages) {
    const std::string page = SourceFile(manual.path);
    for (auto it = std::sregex_iterator(page.begin(), page.end(), named);
         it != std::sregex_iterator(); ++it) {
      const std::string name = std::regex_replace((*it)[1].str(), std::regex("\\\\-"), "-");
      EXPECT_TRUE(options.contains(name)) << manual.path << ": --" << name;
    }
  }
}

// Each page describes every command, and no other, in its section of the commands.
TEST(ListingsTest, TheManualPagesDescribeEveryCommand) {
  std::set<std::string> commands;
  for (const std::string_view name : ListCommands()) commands.emplace(name);
  const std::regex entry("(^|\n)\\.TP\n\\.B ([^\n]*)");
  for (const ManualPage& manual : kManualPages) {
    const std::string section = Section(SourceFile(manual.path), manual.commands);
    std::set<std::string> described;
    for (auto it = std::sregex_iterator(section.begin(), section.end(), entry);
         it != std::sregex_iterator(); ++it) {
      described.insert((*it)[2]);
    }
    EXPECT_EQ(described, commands) << manual.path;
  }
}

// The translation's synopsis is the English one but for the words that stand for arguments.
TEST(ListingsTest, TheTranslatedSynopsisIsTheEnglish) {
  const auto commandLines = [](const ManualPage& manual) {
    std::istringstream lines(Section(SourceFile(manual.path), manual.synopsis));
    std::vector<std::string> kept;
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with(".I ") && !line.starts_with(".RI ") && !line.starts_with(".IR ")) {
        kept.push_back(line);
      }
    }
    return kept;
  };
  const std::vector<std::string> english = commandLines(kManualPages[0]);
  EXPECT_GE(english.size(), 10u);
  for (const ManualPage& manual : kManualPages) {
    EXPECT_EQ(commandLines(manual), english) << manual.path;
  }
}

TEST(ListingsTest, TheHelpNamesEveryOption) {
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    const std::string help = HelpText(language);
    for (const OptionListing& option : ListOptions()) {
      const std::string name = "--" + std::string(option.name) + (option.takesArgument ? "=" : "");
      EXPECT_NE(help.find(name), std::string::npos)
          << (language == Language::kJapanese ? "ja: " : "en: ") << name;
    }
  }
}

// Every option is offered to some command, with its value where it takes one; the formats and
// layouts offered are those of the table, in the completion and in the cases of its test.
TEST(ListingsTest, TheCompletionOffersEveryOptionFormatAndLayout) {
  const std::string completion = SourceFile("completion/quarn.bash");
  const std::string offered = completion.substr(completion.find("_quarn_options()"));
  const std::string takesValue =
      completion.substr(0, completion.find("}", completion.find("_quarn_takes_value()")));
  for (const OptionListing& option : ListOptions()) {
    const std::string name = "--" + std::string(option.name);
    EXPECT_TRUE(std::regex_search(offered, std::regex(name + (option.takesArgument ? "=" : "\\b"))))
        << name;
    EXPECT_EQ(std::regex_search(takesValue, std::regex(name + "\\b")), option.takesArgument)
        << name;
  }
  EXPECT_EQ(WordsBetween(completion, "--layout) echo \"", "\""), NamesOf(kLayoutTraits));
  std::set<std::string> directoryFormats;
  for (const FormatTraits& row : kFormatTraits) {
    if ((row.files & FileTypeBit(FileType::kDirectory)) != 0) directoryFormats.emplace(row.name);
  }
  const std::size_t formats = completion.find("-f | --format)");
  const std::string formatCase =
      completion.substr(formats, completion.find(";;", formats) - formats);
  EXPECT_EQ(WordsBetween(formatCase, "echo \"", "\""), directoryFormats);
  EXPECT_EQ(WordsBetween(formatCase.substr(formatCase.find("else")), "echo \"", "\""),
            NamesOf(kFormatTraits));
  const std::string test = SourceFile("tests/completion/quarn_completion_test.sh");
  EXPECT_EQ(WordsBetween(test, "\"quarn cards --layout=|", "\""), NamesOf(kLayoutTraits));
}

// The page offers each format of the table and each layout of contacts, and nothing else.
TEST(ListingsTest, ThePageOffersTheFormatsAndLayoutsOfTheTable) {
  const std::string page = SourceFile("web/page.js");
  const std::size_t start = page.find("const kFormats = [");
  ASSERT_NE(start, std::string::npos);
  const std::string offers = page.substr(start, page.find("];", start) - start);
  std::set<std::string> formats;
  std::set<std::string> layouts = {"records"};
  const std::regex field("\\b(format|layout): '([^']*)'");
  for (auto it = std::sregex_iterator(offers.begin(), offers.end(), field);
       it != std::sregex_iterator(); ++it) {
    ((*it)[1] == "format" ? formats : layouts).insert((*it)[2]);
  }
  EXPECT_EQ(layouts, NamesOf(kLayoutTraits));
  for (const std::string& format : formats) {
    EXPECT_TRUE(NamesOf(kFormatTraits).contains(format)) << format;
  }
}

// `text` with its comments left out and each string literal as "@N@", N its place in
// `literals`; a literal's escapes \n, \t, \\ and \" read.
std::string Masked(const std::string& text, std::vector<std::string>& literals) {
  std::string masked;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      i = std::min(text.find('\n', i), text.size()) - 1;
    } else if (text[i] == '\'') {
      const std::size_t end = text.find('\'', i + (text[i + 1] == '\\' ? 3 : 2));
      masked += text.substr(i, end + 1 - i);
      i = end;
    } else if (text[i] == '"' && (i == 0 || text[i - 1] != 'R')) {
      std::string value;
      for (++i; text[i] != '"'; ++i) {
        const char c = text[i] == '\\' ? text[++i] : text[i];
        value += text[i - 1] == '\\' && c == 'n' ? '\n' : c;
      }
      masked += "@" + std::to_string(literals.size()) + "@";
      literals.push_back(value);
    } else {
      masked += text[i];
    }
  }
  return masked;
}

// The arguments of the call whose "(" is at `open`, split at the commas outside brackets.
std::vector<std::string> Arguments(const std::string& masked, std::size_t open) {
  std::vector<std::string> arguments(1);
  int depth = 0;
  for (std::size_t i = open + 1; i < masked.size(); ++i) {
    const char c = masked[i];
    if (c == '(' || c == '{' || c == '[') ++depth;
    if ((c == ')' || c == '}' || c == ']') && depth-- == 0) break;
    if (c == ',' && depth == 0) {
      arguments.emplace_back();
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      arguments.back() += c;
    }
  }
  return arguments;
}

// What an argument that gives a message's English can be: the texts of its literals, adjacent
// ones joined, in each branch of a ?:, and what it holds besides them.
struct Key {
  std::vector<std::string> texts;
  std::string expression;
};

Key KeyOf(std::string argument, const std::vector<std::string>& literals) {
  Key key;
  const std::size_t question = argument.find('?');
  if (question != std::string::npos) argument.erase(0, question + 1);
  const std::regex joined("(@[0-9]+@)+");
  for (auto it = std::sregex_iterator(argument.begin(), argument.end(), joined);
       it != std::sregex_iterator(); ++it) {
    std::string text;
    const std::string run = it->str();
    for (std::size_t at = 0; at < run.size(); at = run.find('@', at + 1) + 1) {
      text += literals[std::stoul(run.substr(at + 1))];
    }
    key.texts.push_back(text);
  }
  key.expression =
      std::regex_replace(std::regex_replace(argument, joined, ""), std::regex(":"), "");
  return key;
}

// The keys said in `text`: the first argument of Say, the second and third of SayCount.
std::vector<Key> KeysSaid(const std::string& text) {
  std::vector<std::string> literals;
  const std::string masked = Masked(text, literals);
  std::vector<Key> keys;
  const std::regex call("(^|[^\\w:.])Say(Count)?\\(");
  for (auto it = std::sregex_iterator(masked.begin(), masked.end(), call);
       it != std::sregex_iterator(); ++it) {
    const std::vector<std::string> arguments = Arguments(masked, it->position() + it->length() - 1);
    if (arguments[0].starts_with("std::") || arguments[0].starts_with("const")) continue;
    if ((*it)[2].matched) {
      for (std::size_t i = 1; i < arguments.size(); ++i)
        keys.push_back(KeyOf(arguments[i], literals));
    } else {
      keys.push_back(KeyOf(arguments[0], literals));
    }
  }
  return keys;
}

// The keys that the code says through a name rather than a literal, with the place the texts
// come from; each such place is checked below.
const std::set<std::string> kIndirect = {
    "option.refusal",  // ListOptions
    "refusal",         // an option's, in CheckOptionsApply
    "traits.phrase",   // kFileTypes
    "TraitsOf(type).phrase",
    "TraitsOf(best->type).Noun()",
    "found.Phrase()",  // Identification::Phrase
    "TraitsOf(type).Noun()TraitsOf(type).damaged",
    "TraitsOf(best->type).damaged",
    "TraitsOf(candidate.type).phrase",
    "std::strerror(error.reason)",  // the system's texts, in the catalogue as glibc says them
    "std::strerror(reason)",
    "std::strerror(error)",
    "std::strerror(EISDIR)",
    "error.message()",  // an error of std::filesystem, a system text
    "english",          // Say's own parameter
    "nothing",
    "input.skipped",
    "onemany",
    "kTryHelp",
    "kept",
};

// A translation left empty, or left in English, shows a Japanese user a message with no reason
// or one they were not to read: each text with a word in it has a Japanese one.
TEST(MessageKeysTest, EveryTranslationIsJapanese) {
  for (const Translated& entry : JapaneseCatalogue()) {
    const bool words = std::any_of(entry.english.begin(), entry.english.end(), [](char c) {
      return std::isalpha(static_cast<unsigned char>(c));
    });
    const bool japanese = std::any_of(entry.japanese.begin(), entry.japanese.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    EXPECT_FALSE(entry.japanese.empty()) << entry.english;
    EXPECT_TRUE(japanese || !words) << entry.english << " -> " << entry.japanese;
  }
}

TEST(MessageKeysTest, EveryMessageTheCodeSaysHasItsJapanese) {
  std::set<std::string> catalogue;
  for (const Translated& entry : JapaneseCatalogue()) catalogue.emplace(entry.english);
  std::size_t said = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(QUARN_SOURCE_DIR) + "/export")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || path.ends_with("messages_ja.cpp") ||
        path.ends_with("messages.cpp") || !(path.ends_with(".cpp") || path.ends_with(".h"))) {
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    for (const Key& key : KeysSaid(text.str())) {
      for (const std::string& english : key.texts) {
        ++said;
        EXPECT_TRUE(catalogue.contains(english))
            << path << ": no Japanese for \"" << english << '"';
      }
      // A key glued at run time has no entry to be checked against.
      EXPECT_EQ(key.expression.find('+'), std::string::npos) << path << ": " << key.expression;
      if (key.texts.empty()) {
        EXPECT_TRUE(kIndirect.contains(key.expression)) << path << ": " << key.expression;
      }
    }
  }
  EXPECT_GE(said, 100u);  // the scan still finds the calls
  // The texts said through a name.
  for (const OptionListing& option : ListOptions()) {
    if (!option.refusal.empty()) {
      EXPECT_TRUE(catalogue.contains(std::string(option.refusal))) << option.refusal;
    }
  }
  for (const FileTypeTraits& type : kFileTypes) {
    for (const std::string_view text :
         {type.phrase, type.Noun(), type.damaged, type.damagedPhrase}) {
      EXPECT_TRUE(catalogue.contains(std::string(text))) << text;
    }
  }
}

}  // namespace
}  // namespace quarn::exporter
