#include "contacts/address_parts.h"

#include <optional>

#include "contacts/char_forms.h"

namespace quarn::exporter {
namespace {

constexpr std::u32string_view kPrefectures[] = {
    U"北海道", U"青森県", U"岩手県", U"宮城県", U"秋田県", U"山形県",   U"福島県", U"茨城県",
    U"栃木県", U"群馬県", U"埼玉県", U"千葉県", U"東京都", U"神奈川県", U"新潟県", U"富山県",
    U"石川県", U"福井県", U"山梨県", U"長野県", U"岐阜県", U"静岡県",   U"愛知県", U"三重県",
    U"滋賀県", U"京都府", U"大阪府", U"兵庫県", U"奈良県", U"和歌山県", U"鳥取県", U"島根県",
    U"岡山県", U"広島県", U"山口県", U"徳島県", U"香川県", U"愛媛県",   U"高知県", U"福岡県",
    U"佐賀県", U"長崎県", U"熊本県", U"大分県", U"宮崎県", U"鹿児島県", U"沖縄県"};

constexpr std::u32string_view kTokyo = U"東京都";
constexpr std::u32string_view kTokyoWards[] = {
    U"千代田区", U"中央区", U"港区",   U"新宿区",   U"文京区", U"台東区", U"墨田区",  U"江東区",
    U"品川区",   U"目黒区", U"大田区", U"世田谷区", U"渋谷区", U"中野区", U"杉並区",  U"豊島区",
    U"北区",     U"荒川区", U"板橋区", U"練馬区",   U"足立区", U"葛飾区", U"江戸川区"};

// The cities divided into wards.
constexpr std::u32string_view kDesignatedCities[] = {
    U"札幌市", U"仙台市", U"さいたま市", U"千葉市",   U"横浜市", U"川崎市", U"相模原市",
    U"新潟市", U"静岡市", U"浜松市",     U"名古屋市", U"京都市", U"大阪市", U"堺市",
    U"神戸市", U"岡山市", U"広島市",     U"北九州市", U"福岡市", U"熊本市"};

// Names that would read wrongly by their characters: cities with 郡 in their names, and
// districts with 市 in theirs.
constexpr std::u32string_view kCitiesNamedWithDistrict[] = {U"大和郡山市", U"郡山市", U"郡上市",
                                                            U"小郡市"};
constexpr std::u32string_view kDistrictsNamedWithCity[] = {U"余市郡", U"高市郡"};

constexpr char32_t kDistrict = U'郡';
constexpr std::size_t kLongestName = 6;  // characters of a city, district or town name

// The dash between the groups of a postal code, also the prolonged sound marks often typed
// for it, in either width.
bool IsPostalDash(char32_t c) {
  return AsciiForm(c) == U'-' || c == U'ー' || c == U'\uFF70';
}

bool IsBlank(char32_t c) {
  return IsSpace(c) || c == U'\n';
}

template <class Names>
std::optional<std::u32string_view> NameAtStart(std::u32string_view text, const Names& names) {
  for (const std::u32string_view name : names) {
    if (text.substr(0, name.size()) == name) return name;
  }
  return std::nullopt;
}

// A character that can be part of a place name: no space, line break or digit.
bool InName(char32_t c) {
  const char32_t ascii = AsciiForm(c);
  return !IsSpace(c) && c != U'\n' && !IsAsciiDigit(ascii);
}

// The index of the first `mark` at or after `from` in the name at the start of `text`, when it
// is within kLongestName characters of `from` and no character before it is in `excluded`.
std::optional<std::size_t> MarkAfter(std::u32string_view text, std::size_t from,
                                     std::u32string_view marks, std::u32string_view excluded) {
  for (std::size_t i = from; i < text.size() && i <= from + kLongestName && InName(text[i]); ++i) {
    if (i > from && marks.find(text[i]) != std::u32string_view::npos) return i;
    if (excluded.find(text[i]) != std::u32string_view::npos) return std::nullopt;
  }
  return std::nullopt;
}

// The names that end in their own mark, so that the mark stands twice.
constexpr std::u32string_view kDoubledMarks[] = {U"四日市市", U"廿日市市", U"野々市市", U"大町町"};

// The end of the name whose mark is at `mark`: past the mark, or past both of a doubled one.
std::size_t PastMark(std::u32string_view text, std::size_t mark) {
  for (const std::u32string_view name : kDoubledMarks) {
    const std::size_t end = mark + 2;
    if (end >= name.size() && text.substr(end - name.size(), name.size()) == name) return end;
  }
  return mark + 1;
}

// A town or village mark stands in a city name only near its end (町田市, 東村山市), so that a
// village and its hamlet (新島村本村) are not taken for a city.
bool CouldBeCity(std::u32string_view name) {
  const std::size_t mark = name.find_first_of(U"町村");
  return mark == std::u32string_view::npos || name.size() - mark <= 2;
}

// The length of the municipality at the start of `rest`, or 0 when it is not certain.
std::size_t MunicipalityLength(std::u32string_view prefecture, std::u32string_view rest) {
  if (prefecture == kTokyo) {
    if (const auto ward = NameAtStart(rest, kTokyoWards)) return ward->size();
  }
  if (const auto city = NameAtStart(rest, kDesignatedCities)) {
    const std::optional<std::size_t> ward = MarkAfter(rest, city->size(), U"区", U"市区町村郡");
    return ward ? *ward + 1 : city->size();
  }
  if (const auto city = NameAtStart(rest, kCitiesNamedWithDistrict)) return city->size();
  const std::optional<std::size_t> district =
      NameAtStart(rest, kDistrictsNamedWithCity)
          ? std::optional<std::size_t>(2)
          : MarkAfter(rest, 0, std::u32string_view(&kDistrict, 1), U"市区");
  if (district) {
    const std::optional<std::size_t> town = MarkAfter(rest, *district + 1, U"町村", U"区郡");
    return town && *town > *district + 1 ? PastMark(rest, *town) : 0;
  }
  const std::optional<std::size_t> city = MarkAfter(rest, 0, U"市", U"区郡");
  if (!city || !CouldBeCity(rest.substr(0, *city))) return 0;
  return PastMark(rest, *city);
}

}  // namespace

AddressParts SplitAddress(std::u32string_view address) {
  AddressParts parts;
  std::u32string_view rest = address;
  if (const auto prefecture = NameAtStart(address, kPrefectures)) {
    parts.region = *prefecture;
    rest = TrimLeadingSpaces(address.substr(prefecture->size()));
  }
  if (const std::size_t length = MunicipalityLength(parts.region, rest)) {
    parts.locality = rest.substr(0, length);
    rest = TrimLeadingSpaces(rest.substr(length));
  }
  parts.street = rest;
  return parts;
}

std::u32string PostalCodeForm(std::u32string_view code) {
  // "NNN-NNNN" made in place: the digits after the hyphen's place, and a count that goes on past
  // the seventh to refuse a longer code.
  char32_t form[8] = {U'-', U'-', U'-', U'-', U'-', U'-', U'-', U'-'};
  std::size_t digits = 0;
  bool dash = false;  // the one dash, after the third digit
  for (const char32_t c : code) {
    const char32_t ascii = AsciiForm(c);
    if (IsAsciiDigit(ascii)) {
      if (digits < 7) form[digits < 3 ? digits : digits + 1] = ascii;
      ++digits;
    } else if (IsPostalDash(c) && digits == 3 && !dash) {
      dash = true;
    } else if (!(IsSpace(c) || (c == U'〒' && digits == 0))) {
      return std::u32string(code);
    }
  }
  if (digits != 7) return std::u32string(code);
  return std::u32string(form, std::size(form));
}

std::pair<std::u32string, std::u32string> SplitLeadingPostalCode(std::u32string_view address) {
  std::size_t at = 0;
  while (at < address.size() && IsBlank(address[at])) ++at;
  const bool mark = at < address.size() && address[at] == U'〒';
  if (mark) ++at;
  while (at < address.size() && IsSpace(address[at])) ++at;
  const std::size_t start = at;
  bool dash = false;
  while (at < address.size() &&
         (IsAsciiDigit(AsciiForm(address[at])) || IsPostalDash(address[at]))) {
    dash = dash || IsPostalDash(address[at]);
    ++at;
  }
  const std::u32string code = PostalCodeForm(address.substr(start, at - start));
  if (!(mark || dash) || code.size() != 8 || code[3] != U'-') return {U"", std::u32string(address)};
  while (at < address.size() && IsBlank(address[at])) ++at;
  return {code, std::u32string(address.substr(at))};
}

}  // namespace quarn::exporter
