#include "bostran.h"

#include <array>
#include <string>
#include <string_view>

#include "quarn/directory_walk.h"
#include "quarn/mem_bin_file.h"
#include "quarn/messages.h"
#include "quarn/output.h"
#include "quarn/text.h"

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

struct KindLabel {
  std::uint8_t kind;
  std::string_view label;  // 10 bytes, like the header's first title
};
constexpr std::array<KindLabel, 7> kKindLabels = {{
    {0x06, "\x95\xb6\x8f\x91      "},           // "文書      "
    {0xF1, "\xb1\xc4\xde\xda\xbd     "},        // "ｱﾄﾞﾚｽ     "
    {0xF4, "\xbd\xb9\xbc\xde\xad\xb0\xd9   "},  // "ｽｹｼﾞｭｰﾙ   "
    {0xF6, "ZT\x96\xbc\x8eh    "},              // "ZT名刺    "
    {0xF7, "ZT\x83\x81\x83\x82    "},           // "ZTメモ    "
    {0xF8, "ZT\x97\x5c\x92\xe8    "},           // "ZT予定    "
    {0xFA, "ZT\x8e\x84\x8e\xab\x8f\x91  "},     // "ZT私辞書  "
}};
// "不明[%02xh] ": a kind outside the table, also 10 bytes.
constexpr std::string_view kUnknownKindOpen = "\x95s\x96\xbe[";
constexpr std::string_view kUnknownKindClose = "h] ";

void PrintKindLabel(std::uint8_t kind) {
  for (const KindLabel& known : kKindLabels) {
    if (known.kind == kind) {
      Out.Write(known.label);
      return;
    }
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
  while (ListNextEntry(printer) != 0) {
  }
}

int BostranMain(int argc, char** argv) {
  if (argc != 2) {
    WriteErrorMessage(kTitle);
    WriteErrorMessage(kUsage);
    return 1;
  }
  if (LoadInput(argv[1]) == 0) {
    WriteErrorMessage(std::string(argv[1]).append(kReadFailedSuffix));
    return 1;
  }
  ResetRunSettings();
  ListDirectory();
  DestroyInput();
  return 0;
}

}  // namespace quarn
