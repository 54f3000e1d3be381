#include "harness.h"

#include <cstdio>
#include <cstdlib>

#include "quarn/code_page.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"

namespace quarn::fuzz {

const WalkResult& RunWalk(std::string_view bytes, void (*walk)(), WalkResult& result) {
  Check(LoadInputFromBytes(bytes) == 1, "the input was not loaded");
  ResetRunState();
  ResetRunSettings();
  HostCodePage = kShiftJisCodePage;
  result.out.clear();
  result.err.clear();
  Out.CaptureTo(&result.out);
  CaptureErrorsTo(&result.err);
  walk();
  Out.CaptureTo(nullptr);
  CaptureErrorsTo(nullptr);
  result.consumed = BytesConsumed;
  DestroyInput();
  Check(result.consumed <= bytes.size(), "the walk counted more bytes than the input holds");
  return result;
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace quarn::fuzz
