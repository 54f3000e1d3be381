#include "bostran.h"

#include <string>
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

// One line per occupied slot: kind label, file name, password masked, written into room reserved
// once for the whole line. A slot cut short by the end of the data leaves its label alone. The
// separator and the line end are those of RunSettings when the listing begins, which nothing
// changes while it runs.
class DirectoryPrinter final : public DirectoryVisitor {
 public:
  void OnEntry(const DirectoryEntry& entry) override {
    if (entry.kind == kEmptySlot) return;
    char* out = Out.Reserve(kLineRoom);
    out = openings_.Copy(entry.kind, out);
    RunSettings.mask = 0;
    out = RenderFixedDeviceText<kDirectoryNameSize>(entry.Name(), out);
    out = separator_.Copy(out);
    RunSettings.mask = 1;
    out = RenderFixedDeviceText<kDirectoryPasswordSize>(entry.Password(), out);
    Out.Commit(lineEnd_.Copy(out));
  }

  void OnTruncatedEntry(std::uint32_t, std::uint8_t kind, int) override {
    if (kind != kEmptySlot) Out.Write(AnyKindLabel(kind));
  }

 private:
  const ShortText separator_{RunSettings.separator};
  const ShortText lineEnd_{RunSettings.lineEnd};
  // Each kind's label and the separator after it, copied in one store.
  ByteLabels openings_{
      [](std::uint8_t kind) { return AnyKindLabel(kind) += RunSettings.separator; }};
  static constexpr std::size_t kLineRoom =
      ByteLabels::kRoom + 2 * ShortText::kRoom + RenderedSizeLimit(kDirectoryBodySize);
};

}  // namespace

void ListDirectory() {
  Out.Write(kHeader);
  DirectoryPrinter printer;
  WalkDirectoryInPlace(printer);
}

int BostranMain(int argc, char** argv) {
  return RunFileWalk(argc, argv, kTitle, kUsage, ListDirectory);
}

}  // namespace quarn
