// Forms of one text for matching and for contacts applications: full-width letters and digits
// as ASCII, half-width katakana as full-width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarn::exporter {

// Characters known by their low ten bits: a test that may say yes wrongly but never no, so
// that a scan for a list of words passes at once over the characters that begin none of them
// (kanji of the same low bits are few).
class LowBitsSet {
 public:
  constexpr void Add(char32_t c) { bits_[(c >> 6) & 15] |= std::uint64_t{1} << (c & 63); }
  constexpr bool MayHold(char32_t c) const { return ((bits_[(c >> 6) & 15] >> (c & 63)) & 1) != 0; }

 private:
  std::uint64_t bits_[16] = {};
};

// The first characters of `words`.
template <class Words, class First>
constexpr LowBitsSet FirstCharacters(const Words& words, First first) {
  LowBitsSet set;
  for (const auto& word : words) set.Add(first(word));
  return set;
}

// A space, half- or full-width.
constexpr bool IsSpace(char32_t c) {
  return c == U' ' || c == 0x3000;
}

constexpr bool IsAsciiDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// `text` without the spaces, half- or full-width, at its start and at its end.
std::u32string_view TrimLeadingSpaces(std::u32string_view text);
std::u32string_view TrimSpaces(std::u32string_view text);

// The ASCII character that a full-width letter, digit, sign or space stands for, a dash of any
// width as '-'; any other character as it is. Here, as the recognisers take it for each
// character of a text.
constexpr char32_t AsciiForm(char32_t c) {
  if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0xFE63 || c == 0xFF0D) return U'-';
  if (c == 0x3000) return U' ';
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;
  return c;
}

// Half-width katakana as full-width, a sound mark joined with the kana before it (ｶﾞ → ガ).
std::u32string ToFullWidthKana(std::u32string_view text);
// ToFullWidthKana into `out`, in the room it has.
void AssignFullWidthKana(std::u32string& out, std::u32string_view text);

// Hiragana as katakana, for comparing readings, which are written in either.
std::u32string KatakanaForm(std::u32string_view text);

// Text in the form that the recognisers match: AsciiForm of each character, half-width
// katakana full-width.
std::u32string MatchingForm(std::u32string_view original);
// MatchingForm into `out`, in the room it has.
void AssignMatchingForm(std::u32string& out, std::u32string_view original);

}  // namespace quarn::exporter
