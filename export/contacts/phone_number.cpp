#include "contacts/phone_number.h"

#include "contacts/char_forms.h"

namespace quarn::exporter {
namespace {

constexpr char32_t kProlongedSoundMark = 0x30FC;  // ー, often typed for a dash between digits

bool IsGroupSeparator(char32_t c) {
  return c == U'-' || c == kProlongedSoundMark || c == U'.' || c == U' ';
}

// The trunk prefix that an international number shows in parentheses for those who dial it
// at home ("+81 (0)90-…"), which cannot be dialled after the country code.
void DropTrunkPrefix(std::string& dialable) {
  const std::size_t trunk = dialable.find("(0)");
  if (!dialable.starts_with('+') || trunk == std::string::npos) return;
  const bool between = trunk > 0 && trunk + 3 < dialable.size() &&
                       IsAsciiDigit(static_cast<unsigned char>(dialable[trunk - 1])) &&
                       IsAsciiDigit(static_cast<unsigned char>(dialable[trunk + 3]));
  dialable.erase(trunk, 3);
  if (between) dialable.insert(trunk, 1, '-');
}

}  // namespace

std::size_t TelephoneNumberLength(std::u32string_view text, std::size_t start, bool anyLength) {
  if (start >= text.size()) return 0;
  if (start > 0 && (IsAsciiDigit(text[start - 1]) || text[start - 1] == U'+')) return 0;
  // A group of a number, not its start: "3123" of "03-3123-4567". A space may stand between
  // two numbers as well as between the groups of one.
  if (start > 1 && text[start - 1] != U' ' && IsGroupSeparator(text[start - 1]) &&
      IsAsciiDigit(text[start - 2])) {
    return 0;
  }
  std::size_t i = start;
  const bool international = text[i] == U'+';
  int open = text[i] == U'(' ? 1 : 0;  // an unclosed '('
  if (international || open > 0) ++i;
  if (i >= text.size() || !IsAsciiDigit(text[i])) return 0;
  const bool trunkPrefix = text[i] == U'0';
  int digits = 0;
  const auto plausible = [&] {
    return international ? digits >= 8 && digits <= 15
           : anyLength   ? digits >= 6 && digits <= 15
                         : trunkPrefix && digits >= 10 && digits <= 11;
  };
  std::size_t end = start;
  for (; i < text.size(); end = i) {
    const char32_t c = text[i];
    const char32_t before = i > 0 ? text[i - 1] : 0;
    const char32_t after = i + 1 < text.size() ? text[i + 1] : 0;
    // A whole number, then a space and what starts a number (a trunk prefix, a country code, an
    // area code in parentheses): the next number.
    if (c == U' ' && open == 0 && plausible() &&
        (after == U'0' || after == U'+' || after == U'(')) {
      break;
    }
    if (IsAsciiDigit(c)) {
      ++digits;
    } else if (c == U')' && open > 0 && IsAsciiDigit(before)) {
      --open;
    } else if (c == U'(' && open == 0 && IsAsciiDigit(after)) {
      ++open;
    } else if (!IsGroupSeparator(c) || !(IsAsciiDigit(before) || before == U')') ||
               !(IsAsciiDigit(after) || after == U'(')) {
      break;
    }
    ++i;
  }
  if (open > 0) return 0;
  return plausible() ? end - start : 0;
}

bool IsMobileNumber(std::string_view dialable) {
  std::string digits;
  for (const char c : dialable) {
    if (IsAsciiDigit(static_cast<unsigned char>(c))) digits += c;
  }
  if (dialable.starts_with("+")) {
    if (!digits.starts_with("81")) return false;
    // Not "0" + ...: GCC 12 at -O3 takes that for an overlapping copy (-Wrestrict).
    digits = std::string("0").append(digits, digits.starts_with("810") ? 3 : 2);
  }
  return digits.size() == 11 &&
         (digits.starts_with("070") || digits.starts_with("080") || digits.starts_with("090"));
}

std::string DialableForm(std::u32string_view number) {
  std::string out;
  bool separator = false;  // a run of separators is pending
  for (const char32_t original : number) {
    const char32_t c = AsciiForm(original);
    if (IsAsciiDigit(c) || c == U'+' || c == U'(' || c == U')') {
      const bool beside = c == U'(' || c == U')' || (!out.empty() && out.back() == '(') ||
                          (!out.empty() && out.back() == ')');
      if (separator && !out.empty() && !beside) out += '-';
      separator = false;
      out += static_cast<char>(c);
    } else if (IsGroupSeparator(c) || IsSpace(original)) {
      separator = true;
    }
  }
  DropTrunkPrefix(out);
  return out;
}

}  // namespace quarn::exporter
