#include "bostran.h"

#include <string_view>

#include "quarn/directory_walk.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"
#include "quarn/text.h"
#include "quarn/tool_main.h"

namespace quarn {
namespace {

// "BOSTRAN.EXE: QDMファイル（FILENAME.QDM）の内容を表示\n"
constexpr std::string_view kTitle =
    "BOSTRAN.EXE: QDM\x83t\x83@\x83\x43\x83\x8b\x81iFILENAME.QDM\x81j\x82\xcc\x93\xe0\x97\x65\x82"
    "\xf0\x95\x5c\x8e\xa6\x0a";
// "使い方: BOSTRAN <input filename>", without a line end.
constexpr std::string_view kUsage = "\x8eg\x82\xa2\x95\xfb: BOSTRAN <input filename>";
// "文書の種類,ファイル名      ,パスワード\n": the titles are as wide as the columns below them.
constexpr std::string_view kHeader =
    "\x95\xb6\x8f\x91\x82\xcc\x8e\xed\x97\xde,\x83t\x83@\x83\x43\x83\x8b\x96\xbc      ,\x83p\x83X"
    "\x83\x8f\x81[\x83h\x0a";

// "不明[%02xh] ": a kind outside the table, also 10 bytes.
constexpr std::string_view kUnknownKindOpen = "\x95s\x96\xbe[";
constexpr std::string_view kUnknownKindClose = "h] ";

void PrintKindLabel(std::uint8_t kind) {
  const std::string_view label = DirectoryKindLabel(kind);
  if (!label.empty()) {
    Out.Write(label);
    return;
  }
  Out.Write(kUnknownKindOpen);
  Out.PutHex2(kind);
  Out.Write(kUnknownKindClose);
}

// One line per occupied slot: kind label, file name, password masked. A slot cut short by the
// end of the data leaves its label alone.
class DirectoryPrinter final : public DirectoryVisitor {
 public:
  void OnEntry(const DirectoryEntry& entry) override {
    if (entry.kind == kEmptySlot) return;
    PrintKindLabel(entry.kind);
    Out.Write(RunSettings.separator);
    RunSettings.mask = 0;
    PrintDeviceText(entry.Name(), kDirectoryNameSize);
    Out.Write(RunSettings.separator);
    RunSettings.mask = 1;
    PrintDeviceText(entry.Password(), kDirectoryPasswordSize);
    Out.Write(RunSettings.lineEnd);
  }

  void OnTruncatedEntry(std::uint32_t, std::uint8_t kind, int) override {
    if (kind != kEmptySlot) PrintKindLabel(kind);
  }
};

}  // namespace

void ListDirectory() {
  Out.Write(kHeader);
  DirectoryPrinter printer;
  WalkDirectory(printer);
}

int BostranMain(int argc, char** argv) {
  return RunFileWalk(argc, argv, kTitle, kUsage, ListDirectory);
}

}  // namespace quarn
