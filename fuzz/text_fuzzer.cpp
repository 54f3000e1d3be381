// The core's text rendering over arbitrary bytes. The first byte chooses the printer and the
// state it starts from, the second where the text is split in two calls; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness.h"
#include "output_rules.h"
#include "quarn/code_page.h"
#include "quarn/output.h"
#include "quarn/run_settings.h"
#include "quarn/text.h"

namespace quarn::fuzz {
namespace {

constexpr std::uint8_t kMask = 0x01;
constexpr std::uint8_t kPendingFromBit15 = 0x02;
constexpr std::uint8_t kPendingFromBit7 = 0x04;
constexpr std::uint8_t kByteText = 0x08;
constexpr std::uint8_t kOtherCodePage = 0x10;
constexpr std::size_t kMaxCount = 32767;

struct Rendering {
  std::string out;
  std::int16_t fromBit15;
  std::int16_t fromBit7;
  bool operator==(const Rendering&) const = default;
};

// Renders the pieces one call each, from the state `options` gives.
Rendering Render(std::uint8_t options, std::string_view first, std::string_view second = {}) {
  RunSettings.mask = (options & kMask) != 0 ? 1 : 0;
  halfWidthFromBit15 = (options & kPendingFromBit15) != 0 ? 1 : 0;
  halfWidthFromBit7 = (options & kPendingFromBit7) != 0 ? 1 : 0;
  HostCodePage = (options & kOtherCodePage) != 0 ? 1252 : kShiftJisCodePage;
  Rendering result;
  Out.CaptureTo(&result.out);
  for (const std::string_view piece : {first, second}) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
    const auto count = static_cast<std::int16_t>(piece.size());
    if ((options & kByteText) != 0) {
      PrintByteText(bytes, count);
    } else {
      PrintDeviceText(bytes, count);
    }
  }
  Out.CaptureTo(nullptr);
  result.fromBit15 = halfWidthFromBit15;
  result.fromBit7 = halfWidthFromBit7;
  HostCodePage = kShiftJisCodePage;
  RunSettings.mask = 0;
  return result;
}

// Rendered text never holds a control byte or 0x7F, so a field can never break its line.
bool HoldsNoControlByte(std::string_view text) {
  for (const unsigned char byte : text) {
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// A masked text shows nothing of the characters: only "＊", the two characters of a line
// break and the space of the two space codes.
bool ShowsOnlyMaskMarks(std::string_view text) {
  while (!text.empty()) {
    if (text.starts_with("\x81\x96") || text.starts_with("\\n")) {
      text.remove_prefix(2);
    } else if (text.front() == ' ') {
      text.remove_prefix(1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace quarn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn::fuzz;
  if (size < 2) return 0;
  const std::uint8_t options = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  text = text.substr(0, kMaxCount);
  const Rendering whole = Render(options, text);
  Check(whole.out.size() <= quarn::rules::kTextBytesPerByte * text.size(),
        "the rendering outgrew its bound");
  Check(HoldsNoControlByte(whole.out), "the rendering holds a control byte");
  Check(Render(options, text) == whole, "a second rendering differs");
  const bool deviceText = (options & kByteText) == 0;
  // Masking works on whole codes; a lone last byte is escaped as it stands, which a password
  // (always 10 bytes) never has.
  if (deviceText && (options & kMask) != 0 && text.size() % 2 == 0) {
    Check(ShowsOnlyMaskMarks(whole.out), "a masked text shows a character");
  }
  // Pending half-width requests carry from one call to the next, so a text rendered in two
  // calls, split between two codes, reads the same as in one.
  std::size_t split = data[1] * text.size() / 256;
  if (deviceText) split &= ~std::size_t{1};
  Check(Render(options, text.substr(0, split), text.substr(split)) == whole,
        "a text rendered in two calls differs");
  return 0;
}
