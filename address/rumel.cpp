#include "rumel.h"

#include <string_view>

#include "quarn/address_walk.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"
#include "quarn/text.h"
#include "quarn/tool_main.h"

namespace quarn {
namespace {

// "RUMEL.EXE: QDMファイル（WPアドレスフォーマット）の内容を表示\n"
constexpr std::string_view kTitle =
    "RUMEL.EXE: QDM\x83t\x83@\x83\x43\x83\x8b\x81iWP\x83\x41\x83h\x83\x8c\x83X\x83t\x83H\x81[\x83}"
    "\x83\x62\x83g\x81j\x82\xcc\x93\xe0\x97\x65\x82\xf0\x95\x5c\x8e\xa6\x0a";
// "使い方: RUMEL <input filename>", without a line end.
constexpr std::string_view kUsage = "\x8eg\x82\xa2\x95\xfb: RUMEL <input filename>";
// "よみ,名前,会社名,所属役職,敬称役職,電話１,電話２,郵便番号,住所,備考,連名\n"
constexpr std::string_view kHeader =
    "\x82\xe6\x82\xdd,\x96\xbc\x91O,\x89\xef\x8e\xd0\x96\xbc,\x8f\x8a\x91\xae\x96\xf0\x90\x45,"
    "\x8ch\x8f\xcc\x96\xf0\x90\x45,\x93\x64\x98\x62\x82P,\x93\x64\x98\x62\x82Q,\x97X\x95\xd6\x94"
    "\xd4\x8d\x86,\x8fZ\x8f\x8a,\x94\xf5\x8dl,\x98\x41\x96\xbc\x0a";
// "パケットの解析に失敗。" (the packet could not be parsed), without a line end.
constexpr std::string_view kPacketFailed =
    "\x83p\x83P\x83\x62\x83g\x82\xcc\x89\xf0\x90\xcd\x82\xc9\x8e\xb8\x94s\x81\x42";
constexpr char kQuote = '"';
constexpr std::string_view kEmptyColumn = "\"\"";

// A field's text between quotes, unescaped; a field cut by the end of the data writes nothing.
void PrintAddressField(AddressFieldState state, const ItemField& field) {
  switch (state) {
    case AddressFieldState::kNotCarried:
      Out.Write(kEmptyColumn);
      break;
    case AddressFieldState::kRead:
      Out.Put(kQuote);
      PrintDeviceText(field.Payload(), field.payloadLength);
      Out.Put(kQuote);
      break;
    case AddressFieldState::kCut:
      break;
  }
}

void PrintAddressEntry(const AddressEntry& entry) {
  for (int column = 0; column < kAddressEntryFields; ++column) {
    if (column > 0) Out.Write(RunSettings.separator);
    PrintAddressField(entry.states[column], entry.fields[column]);
  }
  Out.Write(RunSettings.lineEnd);
}

class AddressPrinter final : public AddressVisitor {
 public:
  void OnPacket(std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t) override {}
  void OnAddressEntry(const AddressEntry& entry) override { PrintAddressEntry(entry); }
  void OnAddressWalkEnd(AddressWalkEnd how, std::uint32_t) override {
    if (how == AddressWalkEnd::kEmptyPacket) Out.Put('\n');
    if (how == AddressWalkEnd::kPacketFailure) WriteErrorMessage(kPacketFailed);
  }
};

}  // namespace

void DumpAddressFile() {
  const std::uint32_t dataEnd = ReadAddressFileHeader();
  Out.Write(kHeader);
  AddressPrinter printer;
  WalkPackets(printer, dataEnd);
}

int RumelMain(int argc, char** argv) {
  return RunFileWalk(argc, argv, kTitle, kUsage, DumpAddressFile);
}

}  // namespace quarn
