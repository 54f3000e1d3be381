// The help that --help writes, in each of the languages of the messages.
#pragma once

#include <string_view>

#include "base/messages.h"

namespace quarn::exporter {

std::string_view HelpText(Language language);

}  // namespace quarn::exporter
