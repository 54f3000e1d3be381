// BOSTRAN's whole listing over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bostran.h"
#include "harness.h"
#include "output_rules.h"

namespace quarn::fuzz {
namespace {

void CheckListing(std::string_view input, const WalkResult& result) {
  Check(result.out.size() <= rules::DirectoryOutputBound(input.size()),
        "the listing outgrew its bound");
  Check(result.err.empty(), "the listing wrote a message");
  Check(result.consumed == input.size(), "the listing stopped before the end of the data");
}

}  // namespace
}  // namespace quarn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static WalkResult whole, again, cut;
  RunWalk(input, quarn::ListDirectory, whole);
  CheckListing(input, whole);
  Check(RunWalk(input, quarn::ListDirectory, again).out == whole.out,
        "a second run listed otherwise");
  const std::string_view prefix = input.substr(0, CutPoint(data, size));
  CheckListing(prefix, RunWalk(prefix, quarn::ListDirectory, cut));
  const std::string broken = quarn::rules::CheckDirectoryPrefix(whole.out, cut.out);
  Check(broken.empty(), broken);
  return 0;
}
