#include "commands.h"

namespace quarn::exporter {

bool InspectInput(const std::string&, OutputWriter&) {
  return false;
}

}  // namespace quarn::exporter
