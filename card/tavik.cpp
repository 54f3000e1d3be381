#include "tavik.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "quarn/card_walk.h"
#include "quarn/mem_bin_file.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"
#include "quarn/text.h"
#include "quarn/tool_main.h"

namespace quarn {
namespace {

// "TAVIK.EXE: QDMファイル（ZT名刺フォーマット）の内容を表示\n"
constexpr std::string_view kTitle =
    "TAVIK.EXE: QDM\x83t\x83@\x83\x43\x83\x8b\x81iZT\x96\xbc\x8eh\x83t\x83H\x81[\x83}\x83\x62\x83g"
    "\x81j\x82\xcc\x93\xe0\x97\x65\x82\xf0\x95\x5c\x8e\xa6\x0a";
// "使い方: TAVIK [[-v] <input filename>]\n"
constexpr std::string_view kUsage = "\x8eg\x82\xa2\x95\xfb: TAVIK [[-v] <input filename>]\x0a";
constexpr const char* kVerboseOption = "-v";

// The labels of the labelled layout, 10 bytes and a comma each, of the card item types in
// order; the CSV line has a column for each of those types.
constexpr std::array<std::string_view, kCardItemTypeCount> kItemLabels = {{
    "\x89\xef\x8e\xd0\x96\xbc\x93\xc7\x82\xdd,",  // "会社名読み,"
    "\x96\xbc\x91O\x93\xc7\x82\xdd  ,",           // "名前読み  ,"
    "\x89\xef\x8e\xd0\x96\xbc    ,",              // "会社名    ,"
    "\x96\xbc\x91O      ,",                       // "名前      ,"
    "\x93\x64\x98\x62\x94\xd4\x8d\x86  ,",        // "電話番号  ,"
    "\x8f\x8a\x91\xae      ,",                    // "所属      ,"
    "\x96\xf0\x90\x45      ,",                    // "役職      ,"
    "\x97X\x95\xd6\x94\xd4\x8d\x86  ,",           // "郵便番号  ,"
    "\x8fZ\x8f\x8a      ,",                       // "住所      ,"
    "\x82\xbb\x82\xcc\x91\xbc 1  ,",              // "その他 1  ,"
    "\x82\xbb\x82\xcc\x91\xbc 2  ,",              // "その他 2  ,"
    "\x82\xbb\x82\xcc\x91\xbc 3  ,",              // "その他 3  ,"
    "\x82\xbb\x82\xcc\x91\xbc 4  ,",              // "その他 4  ,"
    "\x82\xbb\x82\xcc\x91\xbc 5  ,",              // "その他 5  ,"
    "\x82\xbb\x82\xcc\x91\xbc 6  ,",              // "その他 6  ,"
}};
// "[項目種%02x],": the label of any other type, 11 bytes too.
constexpr std::string_view kOtherTypeOpen = "[\x8d\x80\x96\xda\x8e\xed";
constexpr std::string_view kOtherTypeClose = "],";

constexpr char kQuote = '"';
constexpr std::string_view kCsvFieldEnd = "\",";
constexpr std::string_view kLabelledFieldEnd = "\"\n";
constexpr std::string_view kEmptyField = "\"\",";
constexpr char kCardEnd = '\n';

// Room for everything of an item's line but its text: label or empty columns, quotes, field end.
constexpr std::size_t kItemFrame = 64;
// Room for an item's whole line, its text rendered by RenderShortDeviceText or any other way.
constexpr std::size_t kItemRoom =
    kItemFrame + std::max(kShortTextRoom, RenderedSizeLimit(kMaxItemPayload));

// kEmptyField once for each column and once more: the empty columns before an item are a prefix
// of it, followed by the quote that opens the item's field, and those that end a line one without
// the last comma.
constexpr auto kEmptyFields = [] {
  std::array<char, (kCardItemTypeCount + 1) * kEmptyField.size()> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = kEmptyField[i % kEmptyField.size()];
  return fields;
}();
static_assert(kEmptyFields.size() + kLabelledFieldEnd.size() <= kItemFrame);
static_assert(kEmptyFields[kCardItemTypeCount * kEmptyField.size()] == kQuote);

// Every item type's label, of a card item type or not.
std::string ItemLabel(std::uint8_t type) {
  if (IsCardItemType(type)) return std::string(kItemLabels[type - kFirstCardItemType]);
  return HexLabel(kOtherTypeOpen, type, kOtherTypeClose);
}
static_assert(ByteLabels::kRoom + 1 + kLabelledFieldEnd.size() <= kItemFrame);

// The printer of the walk, in the labelled layout or the CSV one. Its state lives in the object,
// local to the walk: the end of the output, reserved once for many items (one test of room an
// item, no commit), the card's column, and whether the plain state's table applies to the next
// field. The walk's calls are inlined: their code is small beside the cost of a call.
template <bool kLabelled>
class CardPrinter {
 public:
  explicit CardPrinter(const ByteLabels* labels)
      : labels_(labels),
        out_(Out.Reserve(kItemRoom)),
        last_(Out.LastStartFor(kItemRoom)),
        column_(CardColumn),
        plain_(rendering::PlainByTable()) {}

  void OnCardBegin(std::uint32_t, std::uint16_t, std::uint64_t) {}

  [[gnu::always_inline]] void OnCardItem(std::uint32_t, const ItemField& item) {
    char* out = Room();
    if constexpr (kLabelled) {
      out = labels_->Copy(static_cast<std::uint8_t>(item.itemType), out);
      *out++ = kQuote;
    } else {
      out = AtItemColumn(item.itemType, out);
    }
    if (IsReadingItemType(item.itemType)) {
      out = RenderShortByteText(item.Payload(), item.payloadLength, out);
    } else {
      out = RenderShortDeviceText(item.Payload(), item.payloadLength, out, plain_);
    }
    out_ = CopyText(out, kLabelled ? kLabelledFieldEnd : kCsvFieldEnd);
  }

  // Ends the card's line: in the CSV layout empty fields up to column 14, the last of them
  // without its comma.
  [[gnu::always_inline]] void OnCardEnd(CardEnd) {
    char* out = Room();
    if constexpr (!kLabelled) {
      const int remaining = kCardItemTypeCount - column_;
      std::memcpy(out, kEmptyFields.data(), kEmptyFields.size());
      if (remaining >= 1) out += remaining * kEmptyField.size() - 1;
      column_ = 0;
    }
    *out++ = kCardEnd;
    out_ = out;
  }

  // Hands what was written to the writer, at the end of the walk.
  void Finish() {
    Out.Commit(out_);
    CardColumn = static_cast<std::int16_t>(column_);
  }

 private:
  // The end of the output, with room for an item's line after it.
  char* Room() {
    if (out_ > last_) out_ = Renewed(out_);
    return out_;
  }
  static char* Renewed(char* out) {
    Out.Commit(out);
    return Out.Reserve(kItemRoom);
  }

  // Writes the empty columns that the item's type skips over and the quote that opens its field,
  // and moves the column past it. A type repeated or lower than the one before fills nothing and
  // moves the column back.
  char* AtItemColumn(std::int16_t type, char* out) {
    const int column = CardItemColumn(type);
    if (column > column_) {
      std::memcpy(out, kEmptyFields.data(), kEmptyFields.size());
      out += (column - column_) * kEmptyField.size();
    } else {
      *out = kQuote;
    }
    column_ = column + 1;
    return out + 1;
  }

  const ByteLabels* labels_;
  char* out_;
  const char* last_;
  int column_;
  bool plain_;
};

template <bool kLabelled>
void DumpCardsIn(const ByteLabels* labels) {
  CardPrinter<kLabelled> printer(labels);
  WalkCardsInPlace(printer);
  printer.Finish();
}

}  // namespace

void DumpCards() {
  if (VerboseMode != 0) {
    const ByteLabels labels{ItemLabel};
    DumpCardsIn<true>(&labels);
  } else {
    DumpCardsIn<false>(nullptr);
  }
}

int TavikMain(int argc, char** argv) {
  int first = 1;
  while (argc - first > 1 && std::strcmp(argv[first], kVerboseOption) == 0) {
    VerboseMode = 1;
    ++first;
  }
  if (argc - first != 1) {
    Out.Write(kTitle);
    Out.Write(kUsage);
    return 1;
  }
  if (LoadInput(argv[first]) == 0) {
    Out.Write(ReadFailedMessage(argv[first]));
    return 1;
  }
  ResetRunSettings();
  SkipCardFileHeader();
  DumpCards();
  ReleaseInputAtExit();
  return 0;
}

}  // namespace quarn
