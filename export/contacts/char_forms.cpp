/*
 * Rewrites text one character at a time into full-width katakana or the form used for matching,
 * and trims spaces. Both conversions run through AppendFullWidthKana, whose caller carries a flag
 * from character to character so that a sound mark can alter the kana already written. The Assign
 * functions refill a caller's string, and their counterparts wrap them to return a new one.
 */
#include "contacts/char_forms.h"

namespace quarn::exporter {
namespace {

// The full-width katakana (or punctuation) of each half-width katakana U+FF61-U+FF9F.
constexpr char16_t kFullWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
constexpr char32_t kHalfVoiced = 0xFF9E;
constexpr char32_t kHalfSemiVoiced = 0xFF9F;

// Relies on the kana coming from the table, which holds no voiced letters; the range itself also
// spans those, such as U+30AC.
bool TakesVoicedMark(char32_t full) {
  return (full >= 0x30AB && full <= 0x30C8 && full != 0x30C3) || (full >= 0x30CF && full <= 0x30DB);
}
bool TakesSemiVoicedMark(char32_t full) {
  return full >= 0x30CF && full <= 0x30DB;
}

// Appends the full-width form of `c` to `out`, joining a sound mark with the kana before it.
// `joinable`: the last character of `out` is a kana converted here, still without a mark.
void AppendFullWidthKana(std::u32string& out, char32_t c, bool& joinable) {
  const char32_t previous = joinable ? out.back() : 0;
  // Cleared for each character, so a kana takes one mark at most: in ｶﾞﾞ the second mark is
  // appended as U+309B.
  joinable = false;
  if (c < 0xFF61 || c > 0xFF9F) {
    out += c;
  } else if (c == kHalfVoiced && previous == 0x30A6) {
    out.back() = 0x30F4;  // ヴ
  } else if (c == kHalfVoiced && TakesVoicedMark(previous)) {
    // A voiced letter directly follows its plain one: ｶ becomes U+30AB, then ﾞ makes it U+30AC.
    out.back() = previous + 1;
  } else if (c == kHalfSemiVoiced && TakesSemiVoicedMark(previous)) {
    out.back() = previous + 2;
  } else {
    out += kFullWidthKana[c - 0xFF61];
    joinable = true;
  }
}

}  // namespace

// `text` must not view `out`, which is emptied before `text` is read.
void AssignFullWidthKana(std::u32string& out, std::u32string_view text) {
  out.clear();
  bool joinable = false;
  for (const char32_t c : text) AppendFullWidthKana(out, c, joinable);
}

std::u32string ToFullWidthKana(std::u32string_view text) {
  std::u32string out;
  AssignFullWidthKana(out, text);
  return out;
}

// Replaces one for one, so lengths and positions still fit the original; CompanySortKey cuts the
// reading by them.
std::u32string KatakanaForm(std::u32string_view text) {
  constexpr char32_t kHiraganaToKatakana = 0x30A1 - 0x3041;
  std::u32string out(text);
  for (char32_t& c : out) {
    if (c >= 0x3041 && c <= 0x3096) c += kHiraganaToKatakana;
  }
  return out;
}

// Joined marks make the result shorter than `original`, so positions in the two can differ.
void AssignMatchingForm(std::u32string& out, std::u32string_view original) {
  out.clear();
  bool joinable = false;
  for (const char32_t c : original) AppendFullWidthKana(out, AsciiForm(c), joinable);
}

std::u32string MatchingForm(std::u32string_view original) {
  std::u32string matching;
  AssignMatchingForm(matching, original);
  return matching;
}

std::u32string_view TrimLeadingSpaces(std::u32string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

// The result views the caller's characters and is empty for spaces alone; line breaks stay.
std::u32string_view TrimSpaces(std::u32string_view text) {
  text = TrimLeadingSpaces(text);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace quarn::exporter
