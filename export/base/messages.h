// quarn's messages in the user's language: English, or Japanese where the environment asks
// for it. One catalogue compiled in, English text to Japanese text: it needs no library and no
// file at run time, so that the Windows program stays one file, and a message without an entry
// stays English.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quarn::exporter {

enum class Language { kEnglish, kJapanese };

// The language of the run's messages, English until a run sets it.
void SetMessageLanguage(Language language);
Language MessageLanguage();

// Messages in English while it lives, then in the run's language again.
class EnglishMessages {
 public:
  EnglishMessages() : saved_(MessageLanguage()) { SetMessageLanguage(Language::kEnglish); }
  EnglishMessages(const EnglishMessages&) = delete;
  EnglishMessages& operator=(const EnglishMessages&) = delete;
  ~EnglishMessages() { SetMessageLanguage(saved_); }

 private:
  Language saved_;
};

// A message in English and in Japanese.
struct Translated {
  std::string_view english;
  std::string_view japanese;
};
// Every message's Japanese, each English text once (checked where it is written).
std::span<const Translated> JapaneseCatalogue();

// `english` in the run's language as it stands, "{N}" and all; once the language is set it
// allocates nothing, for the message that memory ran out.
std::string_view Translation(std::string_view english);

// `english` in the run's language, in UTF-8, each "{N}" replaced by argument N as it stands:
// names and numbers are not translated.
std::string Say(std::string_view english, std::initializer_list<std::string_view> arguments = {});

// `one` or `many` as `count` asks ("{0} record", "{0} records"), said of `count`.
std::string SayCount(std::size_t count, std::string_view one, std::string_view many);

}  // namespace quarn::exporter
