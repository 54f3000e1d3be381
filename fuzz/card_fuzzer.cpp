// TAVIK's whole walk over arbitrary bytes, in both layouts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness.h"
#include "output_rules.h"
#include "quarn/card_walk.h"
#include "tavik.h"

namespace quarn::fuzz {
namespace {

void DumpInLayout(std::int16_t verbose) {
  VerboseMode = verbose;
  CardColumn = 0;
  SkipCardFileHeader();
  DumpCards();
}

void DumpCsv() {
  DumpInLayout(0);
}

void DumpLabelled() {
  DumpInLayout(1);
}

struct Layout {
  void (*walk)();
  std::string (*checkPrefix)(std::string_view, std::string_view);
};

void CheckDump(std::string_view input, const WalkResult& result) {
  Check(result.out.size() <= rules::CardOutputBound(input.size()), "the dump outgrew its bound");
  Check(result.err.empty(), "the dump wrote a message");
  Check(CardColumn == 0, "a card line was left open");
}

void CheckLayout(const Layout& layout, std::string_view input, std::size_t cutPoint) {
  static WalkResult whole, again, cut;
  RunWalk(input, layout.walk, whole);
  CheckDump(input, whole);
  Check(RunWalk(input, layout.walk, again).out == whole.out, "a second run dumped otherwise");
  const std::string_view prefix = input.substr(0, cutPoint);
  CheckDump(prefix, RunWalk(prefix, layout.walk, cut));
  const std::string broken = layout.checkPrefix(whole.out, cut.out);
  Check(broken.empty(), broken);
}

}  // namespace
}  // namespace quarn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckLayout({DumpCsv, quarn::rules::CheckCsvCardPrefix}, input, CutPoint(data, size));
  CheckLayout({DumpLabelled, quarn::rules::CheckLabelledCardPrefix}, input, CutPoint(data, size));
  return 0;
}
