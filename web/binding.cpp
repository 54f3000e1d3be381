// The functions the page's worker calls: quarn's own command line run in-process on files in
// the in-memory file system, so that the page writes exactly what the program writes.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/identify.h"
#include "app/quarn.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"

namespace {

// What the last run wrote on standard output and standard error, kept until the next run.
std::string runOutput;
std::string runErrors;

// Runs quarn with `args` as the program runs it from a shell, its output captured. Every run
// starts from the state a fresh process has: the walks rewind their own, the input is dropped.
int Run(const std::vector<std::string>& args) {
  // The page reads quarn's messages in English and says them in its own language: the
  // browser's, which Emscripten hands on as LANG, is not theirs.
  setenv("LC_ALL", "C", 1);
  std::string().swap(runOutput);
  std::string().swap(runErrors);
  quarn::Out.CaptureTo(&runOutput);
  quarn::CaptureErrorsTo(&runErrors);
  const int status = quarn::exporter::RunQuarn(args);
  quarn::Out.CaptureTo(nullptr);
  quarn::CaptureErrorsTo(nullptr);
  return status;
}

}  // namespace

extern "C" {

// Exports FILE read as `kind` (directory, cards, addresses) in `format` with the CSV `layout`,
// to `output`; an empty `encoding` or `layout` leaves quarn's default. Returns quarn's status.
EMSCRIPTEN_KEEPALIVE int quarn_export(const char* file, const char* kind, const char* format,
                                      const char* encoding, const char* layout,
                                      const char* output) {
  std::vector<std::string> args = {kind, std::string("--format=") + format};
  if (*encoding != '\0') args.push_back(std::string("--encoding=") + encoding);
  if (*layout != '\0') args.push_back(std::string("--layout=") + layout);
  args.insert(args.end(), {std::string("--output=") + output, "--", file});
  return Run(args);
}

// Converts the FILES, one a line, with convert --merge into the folder `output`: the contacts
// of every card and address file merged into one file of `format`, with merged.csv. Returns
// quarn's status.
EMSCRIPTEN_KEEPALIVE int quarn_convert_merged(const char* files, const char* format,
                                              const char* output) {
  std::vector<std::string> args = {"convert", "--merge", std::string("--format=") + format,
                                   std::string("--output=") + output, "--"};
  std::istringstream names(files);
  for (std::string name; std::getline(names, name);) args.push_back(name);
  return Run(args);
}

EMSCRIPTEN_KEEPALIVE int quarn_identify(const char* file) {
  return Run({"identify", "--", file});
}

EMSCRIPTEN_KEEPALIVE int quarn_inspect(const char* file) {
  return Run({"inspect", "--", file});
}

// The type FILE is best read as (0 directory, 1 cards, 2 addresses), as identify finds it, plus
// 4 when it reads as that type without an anomaly; -1 when it reads as none; -2 when it cannot
// be read or memory runs out.
EMSCRIPTEN_KEEPALIVE int quarn_guess(const char* file) {
  int verdict = -2;
  try {
    if (quarn::LoadInput(file) != 0) {
      const std::optional<quarn::exporter::FileType> type = quarn::exporter::GuessFileType();
      verdict = -1;
      if (type) {
        verdict = static_cast<int>(*type);
        if (quarn::exporter::GuessFileType(true) == type) verdict += 4;
      }
    }
  } catch (const quarn::OutOfMemory&) {
    verdict = -2;
  } catch (const std::bad_alloc&) {
    verdict = -2;
  }
  quarn::DestroyInput();
  return verdict;
}

// How far the running walk has read: the worker reports it as progress while output arrives.
EMSCRIPTEN_KEEPALIVE unsigned quarn_bytes_read() {
  return quarn::BytesConsumed;
}

EMSCRIPTEN_KEEPALIVE const char* quarn_output() {
  return runOutput.data();
}
EMSCRIPTEN_KEEPALIVE unsigned quarn_output_size() {
  return static_cast<unsigned>(runOutput.size());
}
EMSCRIPTEN_KEEPALIVE const char* quarn_errors() {
  return runErrors.data();
}
EMSCRIPTEN_KEEPALIVE unsigned quarn_errors_size() {
  return static_cast<unsigned>(runErrors.size());
}

}  // extern "C"
