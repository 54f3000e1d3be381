#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstddef>
#include <utility>

#include "io/ending_signals.h"
#include "io/output_platform.h"

namespace quarn::exporter {
namespace {

// The signals whose default ends the process, but for the faults of quarn itself (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS), after which nothing it holds is to be trusted and
// which the core dump and the sanitizers want as they came. SIGKILL cannot be caught.
const sigset_t& EndingSignals() {
  static const sigset_t ending = [] {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {
             SIGHUP,
             SIGINT,
             SIGQUIT,
             SIGABRT,
             SIGPIPE,
             SIGALRM,
             SIGTERM,
             SIGUSR1,
             SIGUSR2,
             SIGPROF,
             SIGVTALRM,
             SIGXCPU,
             SIGXFSZ,
#ifdef SIGPOLL
             SIGPOLL,
#endif
#ifdef SIGPWR
             SIGPWR,
#endif
#ifdef SIGSTKFLT
             SIGSTKFLT,
#endif
         }) {
      sigaddset(&set, signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
    return set;
  }();
  return ending;
}

// The temporary files of the exports under way are removed when a signal ends the run, as no
// destructor or atexit runs then; convert writes several at once. The handler touches only
// these arrays and calls only unlink, sigaction and raise, which are safe in a handler.
constexpr std::size_t kSignalledSlots = 8;
char signalledTemporaries[kSignalledSlots][PATH_MAX + 1];
volatile std::sig_atomic_t signalledInUse[kSignalledSlots];
struct sigaction actionsBefore[NSIG];  // of the signals whose handler is quarn's

// Removes the temporary files, then ends the run as the signal would have without quarn.
void RemoveTemporariesAndEnd(int signal) {
  for (std::size_t slot = 0; slot < kSignalledSlots; ++slot) {
    if (signalledInUse[slot]) unlink(signalledTemporaries[slot]);
  }
  sigaction(signal, &actionsBefore[signal], nullptr);
  raise(signal);
}

// Set once, with the first temporary file, and kept: with none under way the handler does what
// the signal did before. A signal ignored at start, as nohup ignores SIGHUP and quarn SIGXFSZ,
// stays ignored.
void HandleEndingSignals() {
  static bool handled = false;
  if (std::exchange(handled, true)) return;
  struct sigaction removing = {};
  removing.sa_handler = RemoveTemporariesAndEnd;
  removing.sa_mask = EndingSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction& before = actionsBefore[signal];
    if (sigismember(&EndingSignals(), signal) == 1 && sigaction(signal, nullptr, &before) == 0 &&
        ((before.sa_flags & SA_SIGINFO) || before.sa_handler != SIG_IGN)) {
      sigaction(signal, &removing, nullptr);
    }
  }
}

}  // namespace

void RemoveOnSignals(const std::string& temporary) {
  if (temporary.size() > PATH_MAX) return;
  std::size_t slot = 0;
  while (slot < kSignalledSlots && signalledInUse[slot]) ++slot;
  if (slot == kSignalledSlots) return;
  HandleEndingSignals();
  temporary.copy(signalledTemporaries[slot], temporary.size());
  signalledTemporaries[slot][temporary.size()] = '\0';
  signalledInUse[slot] = 1;
}

void KeepOnSignals(const std::string& temporary) {
  for (std::size_t slot = 0; slot < kSignalledSlots; ++slot) {
    if (signalledInUse[slot] && temporary == signalledTemporaries[slot]) signalledInUse[slot] = 0;
  }
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigprocmask(SIG_BLOCK, &EndingSignals(), &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace quarn::exporter
