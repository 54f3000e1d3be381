#include "commands.h"

namespace quarn::exporter {

bool IdentifyInput(OutputWriter&) {
  return false;
}

}  // namespace quarn::exporter
