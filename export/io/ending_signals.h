// The signals that end a run, and the temporary files they remove on their way (POSIX): no
// destructor or atexit runs when a signal ends the process.
#pragma once

#include <signal.h>

#include <string>

namespace quarn::exporter {

// `temporary` is removed when a signal ends the run, until KeepOnSignals (output_platform.h).
void RemoveOnSignals(const std::string& temporary);

// Holds the ending signals back while a temporary file is made and recorded for removal, so
// that none can end the run between the two; one that comes meanwhile is taken after.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld();

 private:
  sigset_t before_;
};

}  // namespace quarn::exporter
