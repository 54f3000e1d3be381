// Prints the kind and file name of every occupied slot of a directory file, through the
// installed headers and library alone.
#include <cstdint>

#include "quarn/directory_walk.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"
#include "quarn/text.h"
#include "quarn/tool_main.h"

namespace {

class SlotPrinter : public quarn::DirectoryVisitor {
 public:
  void OnEntry(const quarn::DirectoryEntry& entry) override {
    if (entry.kind == quarn::kEmptySlot) return;
    quarn::Out.PutHex2(entry.kind);
    quarn::Out.Put(' ');
    quarn::PrintDeviceText(entry.Name(), quarn::kDirectoryNameSize);
    quarn::Out.Put('\n');
  }
  void OnTruncatedEntry(std::uint32_t, std::uint8_t, int) override {}
};

int PrintSlots(int argc, char** argv) {
  if (argc != 2 || quarn::LoadInput(argv[1]) == 0) return 1;
  quarn::ResetRunSettings();
  SlotPrinter printer;
  quarn::WalkDirectory(printer);
  quarn::DestroyInput();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::RunTool(PrintSlots, argc, argv);
}
