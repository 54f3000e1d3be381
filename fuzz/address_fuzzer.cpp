// RUMEL's whole walk over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness.h"
#include "output_rules.h"
#include "rumel.h"

namespace quarn::fuzz {
namespace {

// "パケットの解析に失敗。": the one message of the walk.
constexpr std::string_view kPacketFailed =
    "\x83p\x83P\x83\x62\x83g\x82\xcc\x89\xf0\x90\xcd\x82\xc9\x8e\xb8\x94s\x81\x42";

void CheckDump(std::string_view input, const WalkResult& result) {
  Check(result.out.size() <= rules::AddressOutputBound(input.size()), "the dump outgrew its bound");
  Check(result.err.empty() || result.err == kPacketFailed, "the dump wrote another message");
}

}  // namespace
}  // namespace quarn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static WalkResult whole, again, cut;
  RunWalk(input, quarn::DumpAddressFile, whole);
  CheckDump(input, whole);
  RunWalk(input, quarn::DumpAddressFile, again);
  Check(again.out == whole.out && again.err == whole.err, "a second run dumped otherwise");
  const std::string_view prefix = input.substr(0, CutPoint(data, size));
  CheckDump(prefix, RunWalk(prefix, quarn::DumpAddressFile, cut));
  const std::string broken = quarn::rules::CheckAddressPrefix(whole.out, cut.out);
  Check(broken.empty(), broken);
  // A packet fails where the position has passed its end before an entry; reading more of
  // the file only moves the position further, so the whole file fails there too.
  Check(cut.err.empty() || whole.err == cut.err, "a prefix failed where the whole did not");
  return 0;
}
