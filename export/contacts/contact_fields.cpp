/*
 * Finds e-mail addresses, web addresses and telephone numbers in a free text and tells whether
 * they account for all of it. The text is first brought into its matching form, and the three
 * searches then run over it in a fixed order, marking the characters they take in a shared array
 * of flags so that a later search leaves them alone. Label words beside a number become its type
 * bits. At the end the fields are sorted by position, and a character that is neither marked nor a
 * separator makes the text more than its fields. The working buffers belong to the thread and are
 * refilled for each text.
 */
#include "contacts/contact_fields.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "contacts/char_forms.h"
#include "contacts/phone_number.h"

namespace quarn::exporter {
namespace {

enum class LabelOf { kTelephone, kEmail, kUrl };

struct LabelWord {
  std::u32string_view word;  // in the matching form, Latin letters in lower case
  LabelOf of;
  // TelephoneType bits; 0 for the e-mail and web words, which only count towards whether the text
  // is wholly read.
  unsigned types;
};

// The words that say what a number or address is, in the forms cards are written with.
constexpr LabelWord kLabelWords[] = {
    {U"携帯電話", LabelOf::kTelephone, kCell},
    {U"携帯", LabelOf::kTelephone, kCell},
    {U"ケータイ", LabelOf::kTelephone, kCell},
    {U"ケイタイ", LabelOf::kTelephone, kCell},
    {U"phs", LabelOf::kTelephone, kCell},
    {U"mobile", LabelOf::kTelephone, kCell},
    {U"cell", LabelOf::kTelephone, kCell},
    {U"ファクシミリ", LabelOf::kTelephone, kFax},
    {U"ファックス", LabelOf::kTelephone, kFax},
    {U"ファクス", LabelOf::kTelephone, kFax},
    {U"fax", LabelOf::kTelephone, kFax},
    {U"自宅", LabelOf::kTelephone, kHome},
    {U"home", LabelOf::kTelephone, kHome},
    {U"会社", LabelOf::kTelephone, kWork},
    {U"勤務先", LabelOf::kTelephone, kWork},
    {U"work", LabelOf::kTelephone, kWork},
    {U"office", LabelOf::kTelephone, kWork},
    {U"電話番号", LabelOf::kTelephone, kVoice},
    {U"電話", LabelOf::kTelephone, kVoice},
    {U"tel", LabelOf::kTelephone, kVoice},
    {U"phone", LabelOf::kTelephone, kVoice},
    {U"\u2121", LabelOf::kTelephone, kVoice},  // ℡
    {U"e-mail", LabelOf::kEmail, 0},
    {U"email", LabelOf::kEmail, 0},
    {U"mail", LabelOf::kEmail, 0},
    {U"メールアドレス", LabelOf::kEmail, 0},
    {U"メール", LabelOf::kEmail, 0},
    {U"url", LabelOf::kUrl, 0},
    {U"web", LabelOf::kUrl, 0},
    {U"hp", LabelOf::kUrl, 0},
    {U"homepage", LabelOf::kUrl, 0},
    {U"ホームページ", LabelOf::kUrl, 0},
};

bool IsAsciiLetter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}
char32_t Lower(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}

// Spaces and punctuation that may stand between fields and their label words.
constexpr std::u32string_view kSeparators =
    U" \t\n:;,./()[]<>-=|~_*#\u30FB\u3001\u3002\u300C\u300D\u300E\u300F\u3010\u3011\u3014"
    U"\u3015\u3008\u3009\u300A\u300B\u301C";
constexpr char32_t kSeparatorBlock = 0x3000;  // the CJK punctuation

// The separators below U+0080 and in the block of CJK punctuation as bits, as every character
// of a free text is tested.
struct SeparatorBits {
  // One bit for each character below 0x80: c >> 6 picks the element and c & 63 the bit, so '['
  // (91) is bit 27 of ascii[1].
  std::uint64_t ascii[2] = {};
  std::uint64_t block = 0;
};
constexpr SeparatorBits kSeparatorBits = [] {
  SeparatorBits bits;
  for (const char32_t c : kSeparators) {
    if (c < 0x80) bits.ascii[c >> 6] |= std::uint64_t{1} << (c & 63);
    if (c >= kSeparatorBlock && c < kSeparatorBlock + 64) {
      bits.block |= std::uint64_t{1} << (c - kSeparatorBlock);
    }
  }
  return bits;
}();

constexpr char32_t kMiddleDot = 0x30FB;  // the one separator outside the two ranges
// A separator added outside both ranges would get no bit and be missed by IsSeparator, so it stops
// the build here.
static_assert(std::all_of(kSeparators.begin(), kSeparators.end(), [](char32_t c) {
  return c < 0x80 || c - kSeparatorBlock < 64 || c == kMiddleDot;
}));

bool IsSeparator(char32_t c) {
  if (c < 0x80) return ((kSeparatorBits.ascii[c >> 6] >> (c & 63)) & 1) != 0;
  // char32_t is unsigned, so a character below the block wraps to a huge value and fails the one
  // comparison; U+3001 gives bit 1.
  if (c - kSeparatorBlock < 64) return ((kSeparatorBits.block >> (c - kSeparatorBlock)) & 1) != 0;
  return c == kMiddleDot;
}

bool IsEmailLocal(char32_t c) {
  static constexpr std::u32string_view kSigns = U"._%+-!#$&'*=?^`~{}";
  return IsAsciiLetter(c) || IsAsciiDigit(c) || kSigns.find(c) != std::u32string_view::npos;
}
bool IsDomain(char32_t c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == U'-' || c == U'.';
}
// Takes in closing punctuation such as ')' and '.', which FindUrls cuts off again at the end of an
// address.
bool IsUrl(char32_t c) {
  static constexpr std::u32string_view kSigns = U"-._~:/?#[]@!$&'()*+,;=%";
  return IsAsciiLetter(c) || IsAsciiDigit(c) || kSigns.find(c) != std::u32string_view::npos;
}

// A domain of two or more labels, none empty.
bool IsDomainName(std::u32string_view domain) {
  // The search for a dot comes first because it fails on an empty domain, for which front() and
  // back() would be undefined.
  return domain.find(U'.') != std::u32string_view::npos && domain.front() != U'.' &&
         domain.back() != U'.' && domain.find(U"..") == std::u32string_view::npos;
}

// Narrows each character unchecked, so the text must be ASCII already; the callers pass only
// characters that the e-mail and URL tests let through.
std::string Ascii(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) out += static_cast<char>(c);
  return out;
}

struct Found {
  // The position in the matching form, by which the fields are sorted.
  std::size_t at;
  ContactField field;
};

// The room of a recognition, kept from text to text, as every free text of every card is read.
struct Room {
  std::u32string text;
  // One flag per character of `text`, set once a field or a label word that counts has taken it.
  std::vector<bool> used;
  std::vector<Found> found;
  std::vector<std::pair<std::size_t, std::size_t>> addressLabelSpans;
};

constexpr std::size_t kFewFields = 16;

// Works in the buffers of a Room by reference, so two of them must not use the same Room at once.
class Recogniser {
 public:
  Recogniser(Room& room, std::u32string_view original, bool telephoneField)
      : text_(room.text),
        used_(room.used),
        telephoneField_(telephoneField),
        found_(room.found),
        addressLabelSpans_(room.addressLabelSpans) {
    AssignMatchingForm(text_, original);
    // Sized after the matching form is made, since the flags are indexed by its positions and not
    // by those of the original.
    used_.assign(text_.size(), false);
    found_.clear();
    addressLabelSpans_.clear();
  }

  RecognisedText Run() {
    FindEmails();
    FindUrls();
    FindTelephones();
    // In the order of the text, the earlier of two at one place first: by insertion where the
    // fields are few, as they nearly always are, since a stable sort asks for room of its own.
    const auto before = [](const Found& a, const Found& b) { return a.at < b.at; };
    if (found_.size() > kFewFields) {
      std::stable_sort(found_.begin(), found_.end(), before);
    } else {
      for (std::size_t i = 1; i < found_.size(); ++i) {
        // Swaps only when strictly earlier, so that fields at one place keep their order, as in
        // the stable sort.
        for (std::size_t j = i; j > 0 && before(found_[j], found_[j - 1]); --j) {
          std::swap(found_[j - 1], found_[j]);
        }
      }
    }
    RecognisedText result;
    for (Found& found : found_) result.fields.push_back(std::move(found.field));
    // A text without fields is not whole, even when it is empty or holds nothing but punctuation.
    result.whole = !result.fields.empty();
    for (std::size_t i = 0; i < text_.size(); ++i) {
      if (!used_[i] && !IsSeparator(text_[i])) result.whole = false;
    }
    return result;
  }

 private:
  void Use(std::size_t begin, std::size_t end) {
    std::fill(used_.begin() + begin, used_.begin() + end, true);
  }

  void Add(std::size_t begin, std::size_t end, ContactField::Kind kind, std::string value,
           unsigned types = 0) {
    Use(begin, end);
    found_.push_back({begin, {kind, types, std::move(value)}});
  }

  void FindEmails() {
    for (std::size_t at = 0; at < text_.size(); ++at) {
      if (text_[at] != U'@') continue;
      std::size_t begin = at;
      while (begin > 0 && !used_[begin - 1] && IsEmailLocal(text_[begin - 1])) --begin;
      while (begin < at && text_[begin] == U'.') ++begin;
      std::size_t end = at + 1;
      while (end < text_.size() && IsDomain(text_[end])) ++end;
      while (end > at + 1 && (text_[end - 1] == U'.' || text_[end - 1] == U'-')) --end;
      const std::u32string_view domain = std::u32string_view(text_).substr(at + 1, end - at - 1);
      if (begin == at || domain.empty() || !IsDomainName(domain)) continue;
      Add(begin, end, ContactField::Kind::kEmail, Ascii(text_.substr(begin, end - begin)));
      // The loop's own increment then goes on right after the address.
      at = end - 1;
    }
  }

  // Only the text is lowered, so `word` must be in lower case already. `at` must not lie beyond
  // the end, or the subtraction would wrap.
  bool StartsWith(std::size_t at, std::u32string_view word) const {
    if (text_.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (Lower(text_[at + k]) != word[k]) return false;
    }
    return true;
  }

  void FindUrls() {
    for (std::size_t at = 0; at < text_.size(); ++at) {
      const char32_t first = Lower(text_[at]);
      if (first != U'h' && first != U'w') continue;  // neither a scheme nor "www."
      // An address must not begin inside a word: "awww.example.jp" gives none.
      if (used_[at] || (at > 0 && (IsAsciiLetter(text_[at - 1]) || IsAsciiDigit(text_[at - 1])))) {
        continue;
      }
      const bool scheme = StartsWith(at, U"http://") || StartsWith(at, U"https://");
      if (!scheme && !StartsWith(at, U"www.")) continue;
      std::size_t end = at;
      while (end < text_.size() && !used_[end] && IsUrl(text_[end])) ++end;
      static constexpr std::u32string_view kTrailing = U".,;:!?)'";
      while (end > at && kTrailing.find(text_[end - 1]) != std::u32string_view::npos) --end;
      const std::u32string_view url = std::u32string_view(text_).substr(at, end - at);
      const std::size_t host = scheme ? url.find(U"//") + 2 : 0;
      // Without a '/' after the host, npos - host is still longer than the rest, and substr cuts
      // it to the end of the URL.
      const std::u32string_view hostName = url.substr(host, url.find(U'/', host) - host);
      if (hostName.empty() || !IsDomainName(hostName)) continue;
      Add(at, end, ContactField::Kind::kUrl, (scheme ? "" : "http://") + Ascii(url));
      at = end - 1;
    }
  }

  // The label word at `at`, the longest; Latin words only as whole words.
  std::optional<LabelWord> LabelAt(std::size_t at) const {
    static constexpr LowBitsSet kFirsts =
        FirstCharacters(kLabelWords, [](const LabelWord& label) { return label.word.front(); });
    // A quick refusal for most characters of a text; the loop below still decides on the word
    // itself.
    if (!kFirsts.MayHold(Lower(text_[at]))) return std::nullopt;
    std::optional<LabelWord> best;
    for (const LabelWord& label : kLabelWords) {
      // Only a longer word replaces the one found, so "携帯電話" wins over "携帯" and no "電話" is left
      // over to add kVoice.
      if ((best && best->word.size() >= label.word.size()) || !StartsWith(at, label.word)) continue;
      const std::size_t end = at + label.word.size();
      const bool latin = IsAsciiLetter(label.word.front());
      // Only letters beside it break a Latin word, not digits, so that the "tel" of "tel03" still
      // counts.
      if (latin && ((at > 0 && IsAsciiLetter(text_[at - 1])) ||
                    (end < text_.size() && IsAsciiLetter(text_[end])))) {
        continue;
      }
      best = label;
    }
    return best;
  }

  // A label word that follows an unlabelled number closely (touching it, or opening a bracket
  // after it: "090-1234-5678（携帯）") names that number; other label words name the number
  // after them, and one left after an unlabelled number at the end names it.
  bool FollowsClosely(std::size_t numberEnd, std::size_t label) const {
    static constexpr std::u32string_view kOpening = U"([<\u3008\u300A\u300C\u300E\u3010\u3014";
    bool opened = false;
    for (std::size_t i = numberEnd; i < label; ++i) {
      if (kOpening.find(text_[i]) != std::u32string_view::npos) {
        opened = true;
      } else if (!IsSpace(text_[i])) {
        return false;
      }
    }
    // Spaces alone are not close: in "03-1234-5678 FAX" the label waits for a number after it, and
    // names this one only if none comes.
    return opened || numberEnd == label;
  }

  // Walks the text once, holding the label words seen since the last number and the last number
  // that has none. Labels go to the next number, unless they follow the previous one closely or
  // the run of separators and labels ends first; then `settle` gives them to the previous number.
  void FindTelephones() {
    struct Pending {
      unsigned types = 0;
      bool closely = false;  // FollowsClosely the unlabelled number
      // Marked as used only once the labels name a number, so that a label without one keeps the
      // text from being whole.
      std::vector<std::pair<std::size_t, std::size_t>> spans;
    } pending;
    constexpr std::size_t kNone = SIZE_MAX;
    // An index into found_, which holds good because the fields are not sorted until this search
    // is over.
    std::size_t unlabelled = kNone;  // the number just before, with only separators since
    std::size_t unlabelledEnd = 0;
    bool addressLabels = false;
    // Ends the run: the waiting labels go to the unlabelled number if there is one, and are
    // dropped otherwise. Either way nothing before this point can be joined to what follows.
    const auto settle = [&] {
      if (pending.types == 0 && pending.spans.empty() && unlabelled == kNone) return;
      if (pending.types != 0 && unlabelled != kNone) {
        found_[unlabelled].field.types = pending.types;
        for (const auto& [begin, end] : pending.spans) Use(begin, end);
      }
      pending = {};
      unlabelled = kNone;
    };
    for (std::size_t at = 0; at < text_.size();) {
      if (used_[at]) {
        // An e-mail or web address stands between, so labels before it do not reach a number after
        // it.
        settle();
        ++at;
        continue;
      }
      if (const std::optional<LabelWord> label = LabelAt(at)) {
        const std::size_t end = at + label->word.size();
        if (label->of == LabelOf::kTelephone) {
          // The first label of a group decides for all of it, since a second one no longer touches
          // the number.
          if (pending.types == 0) {
            pending.closely = unlabelled != kNone && FollowsClosely(unlabelledEnd, at);
          }
          // Labels add up: "TEL/FAX" before a number gives kVoice | kFax, which is 5, as the '/'
          // is a separator and does not settle.
          pending.types |= label->types;
          pending.spans.emplace_back(at, end);
        } else {
          addressLabels = true;
          addressLabelSpans_.emplace_back(at, end);
        }
        at = end;
        continue;
      }
      // A label before the digits, or a field stored as a telephone number, vouches for a number
      // that would otherwise be too short.
      const bool anyLength = telephoneField_ || pending.types != 0;
      const char32_t c = text_[at];
      const bool mayStartNumber = IsAsciiDigit(c) || c == U'+' || c == U'(';
      if (const std::size_t length =
              mayStartNumber ? TelephoneNumberLength(text_, at, anyLength) : 0) {
        // Must come before the types are read: in "090-1234-5678(携帯)03-1234-5678" it gives kCell
        // to the first number and leaves the second unlabelled.
        if (pending.closely) settle();
        const unsigned types = pending.types;
        for (const auto& [begin, end] : pending.spans) Use(begin, end);
        pending = {};
        Add(at, at + length, ContactField::Kind::kTelephone,
            DialableForm(std::u32string_view(text_).substr(at, length)), types);
        // A number that took labels is closed; only one without them can still be named by a label
        // after it.
        unlabelled = types == 0 ? found_.size() - 1 : kNone;
        unlabelledEnd = at + length;
        at += length;
        continue;
      }
      // Other text breaks the link, so in "FAX 山田 03-1234-5678" the number gets no type.
      if (!IsSeparator(text_[at])) settle();
      ++at;
    }
    settle();
    // E-mail and web label words count as said when the text has such an address.
    const bool addresses = std::any_of(found_.begin(), found_.end(), [](const Found& found) {
      return found.field.kind != ContactField::Kind::kTelephone;
    });
    if (addressLabels && addresses) {
      for (const auto& [begin, end] : addressLabelSpans_) Use(begin, end);
    }
  }

  std::u32string& text_;
  std::vector<bool>& used_;
  bool telephoneField_;
  std::vector<Found>& found_;
  std::vector<std::pair<std::size_t, std::size_t>>& addressLabelSpans_;
};

}  // namespace

RecognisedText RecogniseContactFields(std::u32string_view text, bool telephoneField) {
  // Keeps its capacity between calls, and one for each thread needs no lock. The result holds none
  // of it, as the values are moved out.
  thread_local Room room;
  return Recogniser(room, text, telephoneField).Run();
}

}  // namespace quarn::exporter
