// In-process runs of the walks: input from memory, output captured.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "quarn/code_page.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"

namespace quarn::testing {

// Sends standard output to a string for the object's life, and starts from the program-start
// state of the run settings and the half-width flags.
class CapturedOutput {
 public:
  CapturedOutput() {
    ResetRunState();
    HostCodePage = kShiftJisCodePage;
    Out.CaptureTo(&text_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  ~CapturedOutput() {
    Out.CaptureTo(nullptr);
    HostCodePage = kShiftJisCodePage;
    DestroyInput();
  }

  // Everything written so far.
  const std::string& Text() {
    Out.Flush();
    return text_;
  }

 private:
  std::string text_;
};

// Loads `bytes` as the run's input file.
inline void LoadBytes(std::string_view bytes) {
  if (LoadInputFromBytes(bytes) != 1) throw std::runtime_error("loading failed");
}

}  // namespace quarn::testing
