#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quarn/text.h"

namespace quarn::fuzz {
namespace {

struct StreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

using Stream = std::unique_ptr<std::FILE, StreamCloser>;

#ifdef _WIN32
Stream OpenBytes(std::string_view bytes) {
  Stream stream(std::tmpfile());
  if (stream != nullptr) std::fwrite(bytes.data(), 1, bytes.size(), stream.get());
  return stream;
}
#else
// A stream over the bytes themselves, with no file behind it; fmemopen refuses a size of 0, so
// an empty input reads from /dev/null instead.
Stream OpenBytes(std::string_view bytes) {
  if (bytes.empty()) return Stream(std::fopen("/dev/null", "rb"));
  return Stream(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
}
#endif

void ResetProgramState() {
  RunSettings = {0, "\n", "\n"};
  ResetRunSettings();
  halfWidthFromBit15 = halfWidthFromBit7 = 0;
  HostCodePage = kShiftJisCodePage;
}

}  // namespace

const WalkResult& RunWalk(std::string_view bytes, void (*walk)(), WalkResult& result) {
  const auto stream = OpenBytes(bytes);
  Check(stream != nullptr, "the input stream cannot be opened");
  Check(LoadInputFromStream(stream.get()) == 1, "the input was not loaded");
  ResetProgramState();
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
