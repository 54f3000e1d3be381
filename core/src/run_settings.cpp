#include "quarn/run_settings.h"

namespace quarn {

void ResetRunSettings() {
  RunSettings.lineEnd = "\n";
  RunSettings.separator = ",";
}

void ResetRunState() {
  RunSettings = kStartRunSettings;
  halfWidthFromBit15 = halfWidthFromBit7 = 0;
}

}  // namespace quarn
