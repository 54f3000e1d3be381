/*
 * Reads the system's language setting anew on each call, with English for whatever is not
 * Japanese.
 */
#include "io/user_language.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <string_view>
#endif

namespace quarn::exporter {

Language UserLanguage() {
#ifdef _WIN32
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                      : Language::kEnglish;
#else
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    // The first non-empty value decides alone: LC_ALL=C gives English even where LANG=ja_JP.UTF-8,
    // while an empty LC_ALL leaves the choice to the next.
    return std::string_view(value).starts_with("ja") ? Language::kJapanese : Language::kEnglish;
  }
  return Language::kEnglish;
#endif
}

}  // namespace quarn::exporter
