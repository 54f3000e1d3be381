#include "base/messages.h"

#include <unordered_map>

namespace quarn::exporter {
namespace {

Language runLanguage = Language::kEnglish;

// A damaged file can have millions of anomalies reported: each finds its text in a table of
// hashes, not by comparing it with every entry.
std::string_view Japanese(std::string_view english) {
  static const std::unordered_map<std::string_view, std::string_view> kJapanese = [] {
    std::unordered_map<std::string_view, std::string_view> japanese;
    for (const Translated& entry : JapaneseCatalogue()) {
      japanese.emplace(entry.english, entry.japanese);
    }
    return japanese;
  }();
  const auto found = kJapanese.find(english);
  return found == kJapanese.end() ? english : found->second;
}

}  // namespace

void SetMessageLanguage(Language language) {
  runLanguage = language;
  // The table is made now, before the run can use up the memory that the message saying so
  // would need.
  if (language == Language::kJapanese) Japanese("");
}

Language MessageLanguage() {
  return runLanguage;
}

std::string_view Translation(std::string_view english) {
  return runLanguage == Language::kJapanese ? Japanese(english) : english;
}

std::string Say(std::string_view english, std::initializer_list<std::string_view> arguments) {
  const std::string_view pattern = Translation(english);
  std::size_t size = pattern.size();
  for (const std::string_view argument : arguments) size += argument.size();
  std::string text;
  text.reserve(size);
  std::size_t copied = 0;  // the pattern up to here is in `text`
  for (std::size_t open = pattern.find('{'); open != std::string_view::npos;
       open = pattern.find('{', open + 1)) {
    if (open + 2 >= pattern.size() || pattern[open + 2] != '}') continue;
    const std::size_t index = static_cast<unsigned char>(pattern[open + 1]) - std::size_t{'0'};
    if (index >= arguments.size()) continue;
    text.append(pattern.substr(copied, open - copied)).append(arguments.begin()[index]);
    copied = open + 3;
  }
  return text.append(pattern.substr(copied));
}

std::string SayCount(std::size_t count, std::string_view one, std::string_view many) {
  return Say(count == 1 ? one : many, {std::to_string(count)});
}

}  // namespace quarn::exporter