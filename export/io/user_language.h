// The language the user's environment asks for.
#pragma once

#include "base/messages.h"

namespace quarn::exporter {

// On Windows the language of the user interface; elsewhere Japanese when the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty begins with "ja".
Language UserLanguage();

}  // namespace quarn::exporter
