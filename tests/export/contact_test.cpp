// The recognisers behind the contacts: e-mail, web addresses and telephone numbers with their
// label words in free text, the dialable form of a number, the parts of an address, and the
// stable record UIDs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/address_parts.h"
#include "contacts/char_forms.h"
#include "contacts/contact_fields.h"
#include "contacts/phone_number.h"
#include "contacts/record_uid.h"
#include "contacts/sha1.h"
#include "writers/outputs.h"

namespace quarn::exporter {
namespace {

std::u32string U32(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
    out += cp;
    i += length;
  }
  return out;
}

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) AppendUtf8(out, c);
  return out;
}

// A field as the table below writes it: "EMAIL x", "URL x", "TEL:CELL,FAX x" (no types: "TEL").
std::string Describe(const ContactField& field) {
  switch (field.kind) {
    case ContactField::Kind::kEmail:
      return "EMAIL " + field.value;
    case ContactField::Kind::kUrl:
      return "URL " + field.value;
    case ContactField::Kind::kTelephone:
      break;
  }
  static constexpr std::pair<unsigned, const char*> kNames[] = {
      {kVoice, "VOICE"}, {kCell, "CELL"}, {kFax, "FAX"}, {kHome, "HOME"}, {kWork, "WORK"}};
  std::string types;
  for (const auto& [bit, name] : kNames) {
    if ((field.types & bit) != 0) types += (types.empty() ? ":" : ",") + std::string(name);
  }
  return "TEL" + types + " " + field.value;
}

struct FreeTextCase {
  const char* text;
  std::vector<std::string> fields;
  bool whole;  // nothing of the text left for the note
  bool telephoneField = false;
};

void PrintTo(const FreeTextCase& c, std::ostream* os) {
  *os << c.text;
}

class FreeTextTest : public ::testing::TestWithParam<FreeTextCase> {};

TEST_P(FreeTextTest, RecognisesTheFieldsAndTellsWhetherTheyAreAll) {
  const RecognisedText recognised =
      RecogniseContactFields(U32(GetParam().text), GetParam().telephoneField);
  std::vector<std::string> fields;
  for (const ContactField& field : recognised.fields) fields.push_back(Describe(field));
  EXPECT_EQ(fields, GetParam().fields);
  EXPECT_EQ(recognised.whole, GetParam().whole);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, FreeTextTest,
    ::testing::Values(
        // Telephone numbers and their label words, half- and full-width.
        FreeTextCase{"携帯 090-1234-5678", {"TEL:CELL 090-1234-5678"}, true},
        FreeTextCase{"携帯電話：０９０－１２３４－５６７８", {"TEL:CELL 090-1234-5678"}, true},
        FreeTextCase{"ｹｰﾀｲ 080ｰ1111ｰ2222", {"TEL:CELL 080-1111-2222"}, true},
        FreeTextCase{"ケータイ　０７０ー１２３４ー５６７８", {"TEL:CELL 070-1234-5678"}, true},
        FreeTextCase{"ＰＨＳ　０７０－５５５５－６６６６", {"TEL:CELL 070-5555-6666"}, true},
        FreeTextCase{"Mobile: +81-90-1234-5678", {"TEL:CELL +81-90-1234-5678"}, true},
        FreeTextCase{"FAX 03-3123-4568", {"TEL:FAX 03-3123-4568"}, true},
        FreeTextCase{"ﾌｧｯｸｽ (03)3123-4568", {"TEL:FAX (03)3123-4568"}, true},
        FreeTextCase{"ファクス：０３（３１２３）４５６８", {"TEL:FAX 03(3123)4568"}, true},
        FreeTextCase{"ｆａｘ．０６．６５４３．２１０１", {"TEL:FAX 06-6543-2101"}, true},
        FreeTextCase{"自宅 045-123-4567", {"TEL:HOME 045-123-4567"}, true},
        FreeTextCase{"会社 03 3123 4567", {"TEL:WORK 03-3123-4567"}, true},
        FreeTextCase{"勤務先　０３－３１２３－４５６７", {"TEL:WORK 03-3123-4567"}, true},
        FreeTextCase{"TEL/FAX 0266-12-3456", {"TEL:VOICE,FAX 0266-12-3456"}, true},
        FreeTextCase{"℡0120-123-456", {"TEL:VOICE 0120-123-456"}, true},
        FreeTextCase{"TEL03-3123-4567", {"TEL:VOICE 03-3123-4567"}, true},
        FreeTextCase{"090-1234-5678（携帯）", {"TEL:CELL 090-1234-5678"}, true},
        FreeTextCase{"090-1234-5678携帯", {"TEL:CELL 090-1234-5678"}, true},
        // A label right after a number, or in brackets after it, is that number's.
        FreeTextCase{"090-1234-5678（携帯）03-3123-4567（自宅）",
                     {"TEL:CELL 090-1234-5678", "TEL:HOME 03-3123-4567"},
                     true},
        FreeTextCase{"090-1234-5678 【携帯】 03-3123-4567",
                     {"TEL:CELL 090-1234-5678", "TEL 03-3123-4567"},
                     true},
        FreeTextCase{
            "03-3123-4567自宅 090-1234-5678", {"TEL:HOME 03-3123-4567", "TEL 090-1234-5678"}, true},
        FreeTextCase{
            "03-3123-4567 自宅 045-123-4567", {"TEL 03-3123-4567", "TEL:HOME 045-123-4567"}, true},
        // A bracket after another sign opens the next number's label, not the one before.
        FreeTextCase{"03-3123-4567 / 【携帯】 090-1234-5678",
                     {"TEL 03-3123-4567", "TEL:CELL 090-1234-5678"},
                     true},
        FreeTextCase{"03-3123-4567", {"TEL 03-3123-4567"}, true},
        FreeTextCase{"TEL 03-3123-4567 FAX 03-3123-4568",
                     {"TEL:VOICE 03-3123-4567", "TEL:FAX 03-3123-4568"},
                     true},
        FreeTextCase{
            "03-3123-4567 FAX 03-3123-4568", {"TEL 03-3123-4567", "TEL:FAX 03-3123-4568"}, true},
        FreeTextCase{
            "会社 03-3123-4567 03-3123-4568", {"TEL:WORK 03-3123-4567", "TEL 03-3123-4568"}, true},
        // The other label words, each alone before its field.
        FreeTextCase{"ケイタイ 090-1234-5678", {"TEL:CELL 090-1234-5678"}, true},
        FreeTextCase{"Cell 090-1234-5678", {"TEL:CELL 090-1234-5678"}, true},
        FreeTextCase{"ファクシミリ 03-3123-4568", {"TEL:FAX 03-3123-4568"}, true},
        FreeTextCase{"Home 045-123-4567", {"TEL:HOME 045-123-4567"}, true},
        FreeTextCase{"Work 03-3123-4567", {"TEL:WORK 03-3123-4567"}, true},
        FreeTextCase{"Office 03-3123-4567", {"TEL:WORK 03-3123-4567"}, true},
        FreeTextCase{"電話番号 03-3123-4567", {"TEL:VOICE 03-3123-4567"}, true},
        FreeTextCase{"電話 03-3123-4567", {"TEL:VOICE 03-3123-4567"}, true},
        FreeTextCase{"Phone 03-3123-4567", {"TEL:VOICE 03-3123-4567"}, true},
        FreeTextCase{"Email: sato@example.jp", {"EMAIL sato@example.jp"}, true},
        FreeTextCase{"mail sato@example.jp", {"EMAIL sato@example.jp"}, true},
        FreeTextCase{"メールアドレス：sato@example.jp", {"EMAIL sato@example.jp"}, true},
        FreeTextCase{"Web: https://example.jp/", {"URL https://example.jp/"}, true},
        FreeTextCase{"Homepage http://example.jp", {"URL http://example.jp"}, true},
        FreeTextCase{"ホームページ　www.example.jp", {"URL http://www.example.jp"}, true},
        // A label word makes a local number without its area code one.
        FreeTextCase{"TEL 3123-4567", {"TEL:VOICE 3123-4567"}, true},
        // Text beside a number stays for the note; the number is still taken.
        FreeTextCase{"03-3123-4567 内線 123", {"TEL 03-3123-4567"}, false},
        FreeTextCase{"実家 0263-12-3456", {"TEL 0263-12-3456"}, false},
        FreeTextCase{"Xfax 03-3123-4568", {"TEL 03-3123-4568"}, false},
        FreeTextCase{"045-123-4567 Homer", {"TEL 045-123-4567"}, false},
        FreeTextCase{"兄 0263-12-3456", {"TEL 0263-12-3456"}, false},
        // E-mail addresses, also full-width and with ＠.
        FreeTextCase{"sato@example.jp", {"EMAIL sato@example.jp"}, true},
        FreeTextCase{"ｓａｔｏ＠ｅｘａｍｐｌｅ．ｊｐ", {"EMAIL sato@example.jp"}, true},
        FreeTextCase{"E-mail: taro.yamada+work@mail.example.co.jp",
                     {"EMAIL taro.yamada+work@mail.example.co.jp"},
                     true},
        FreeTextCase{"メール：hanako@example.ne.jp。", {"EMAIL hanako@example.ne.jp"}, true},
        FreeTextCase{"090-1234-5678@docomo.ne.jp", {"EMAIL 090-1234-5678@docomo.ne.jp"}, true},
        FreeTextCase{
            "taro@example.jp+@example.jp", {"EMAIL taro@example.jp", "EMAIL +@example.jp"}, true},
        // The dots and dashes after an address are not part of it.
        FreeTextCase{"taro@example.jp.", {"EMAIL taro@example.jp"}, true},
        FreeTextCase{"taro@example.jp..", {"EMAIL taro@example.jp"}, true},
        FreeTextCase{"taro@example.jp-", {"EMAIL taro@example.jp"}, true},
        // Web addresses.
        FreeTextCase{"https://www.example.co.jp/ja/", {"URL https://www.example.co.jp/ja/"}, true},
        FreeTextCase{"ＨＰ：ｗｗｗ．ｅｘａｍｐｌｅ．ｊｐ", {"URL http://www.example.jp"}, true},
        FreeTextCase{"URL http://example.jp/a?b=1&c=2.", {"URL http://example.jp/a?b=1&c=2"}, true},
        FreeTextCase{"http://example.jp/taro@example.jp",
                     {"URL http://example.jp/", "EMAIL taro@example.jp"},
                     true},
        // Several at once.
        FreeTextCase{"携帯 090-1111-2222 / taro@example.jp",
                     {"TEL:CELL 090-1111-2222", "EMAIL taro@example.jp"},
                     true},
        // Not contact fields: stay whole for the note.
        FreeTextCase{"平成８年　展示会にて", {}, false}, FreeTextCase{"〒100-0005", {}, false},
        FreeTextCase{"2026-03-01 来社", {}, false}, FreeTextCase{"会員番号 12345", {}, false},
        FreeTextCase{"携帯", {}, false}, FreeTextCase{"メール", {}, false},
        FreeTextCase{"user@localhost", {}, false}, FreeTextCase{"www.", {}, false},
        FreeTextCase{"Xwww.example.jp", {}, false}, FreeTextCase{"1www.example.jp", {}, false},
        FreeTextCase{"taro@example..jp", {}, false}, FreeTextCase{"taro@.example.jp", {}, false},
        FreeTextCase{"Hotel 0312345678901234", {}, false}, FreeTextCase{"", {}, false}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    TelephoneFields, FreeTextTest,
    ::testing::Values(FreeTextCase{"３１２３－４５６７", {"TEL 3123-4567"}, true, true},
                      FreeTextCase{"０３－３１２３－４５６７", {"TEL 03-3123-4567"}, true, true},
                      FreeTextCase{"FAX 03-3123-4568", {"TEL:FAX 03-3123-4568"}, true, true},
                      FreeTextCase{"03-3123-4567 / 03-3123-4568",
                                   {"TEL 03-3123-4567", "TEL 03-3123-4568"},
                                   true,
                                   true},
                      FreeTextCase{"03-3123-4567 ext. 12", {"TEL 03-3123-4567"}, false, true},
                      // Numbers side by side with only a space between them.
                      FreeTextCase{"03-1111-1111 03-2222-2222 (03)3333-3333",
                                   {"TEL 03-1111-1111", "TEL 03-2222-2222", "TEL (03)3333-3333"},
                                   true,
                                   true},
                      FreeTextCase{"不明", {}, false, true}, FreeTextCase{"123", {}, false, true}),
    [](const auto& info) { return std::to_string(info.index); });

// Each separator after a labelled number leaves nothing for the note; the characters beside
// them in their blocks (and in the bits they are tested by) do.
TEST(RecogniserTest, EverySeparatorAndNoCharacterBesideThem) {
  const std::string number = "携帯 090-1234-5678";
  for (const char* separator :
       {" ",  "\t", "\n", ":",  ";",  ",",  ".",  "/",  "(",  ")",  "[",  "]",  "<",
        ">",  "-",  "=",  "|",  "~",  "_",  "*",  "#",  "・", "、", "。", "「", "」",
        "『", "』", "【", "】", "〔", "〕", "〈", "〉", "《", "》", "〜"}) {
    const RecognisedText recognised = RecogniseContactFields(U32(number + separator));
    EXPECT_EQ(recognised.fields.size(), 1u) << separator;
    EXPECT_TRUE(recognised.whole) << separator;
  }
  for (const char* other :
       {"!",  "$",  "?",  "^",  "`",  "{",      "}",      "〃",     "〄",     "〝",
        "〟", "ゞ", "ヺ", "ヽ", "ー", "\u3040", "\u303F", "\u313B", "\u10FB", "\u20FB"}) {
    EXPECT_FALSE(RecogniseContactFields(U32(number + other)).whole) << other;
  }
}

// More fields than are sorted by insertion, each kind found in its own pass: still in the order
// of the text.
TEST(RecogniserTest, ManyFieldsInTheOrderOfTheText) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 10; i < 22; ++i) {
    const std::string email = "u" + std::to_string(i) + "@example.jp";
    const std::string number = "03-3123-45" + std::to_string(i);
    text += email + " " + number + " ";
    expected.push_back("EMAIL " + email);
    expected.push_back("TEL " + number);
  }
  const RecognisedText recognised = RecogniseContactFields(U32(text));
  std::vector<std::string> fields;
  for (const ContactField& field : recognised.fields) fields.push_back(Describe(field));
  EXPECT_EQ(fields, expected);
  EXPECT_TRUE(recognised.whole);
}

TEST(TelephoneNumberTest, DialableFormKeepsOnlyDigitsAndTheSignsOfANumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"０３－３１２３－４５６７", "03-3123-4567"},
      {"03 3123 4567", "03-3123-4567"},
      {"(03) 3123-4567", "(03)3123-4567"},
      {"＋８１　３．３１２３．４５６７", "+81-3-3123-4567"},
      {"０９０ー１２３４ー５６７８", "090-1234-5678"},
      {" -03--3123- ", "03-3123"},
      // The trunk prefix an international number shows for those who dial it at home.
      {"+81 (0)90-1234-5678", "+81-90-1234-5678"},
      {"＋８１（０）３－３１２３－４５６７", "+81-3-3123-4567"},
      {"(0)3-3123-4567", "(0)3-3123-4567"},
      {"+81-3-3123-4567(0)", "+81-3-3123-4567"},
  };
  for (const auto& [number, dialable] : cases) {
    EXPECT_EQ(DialableForm(U32(number)), dialable) << number;
  }
}

TEST(TelephoneNumberTest, NumbersEndAtTheirLastDigitAndNeedBalancedParentheses) {
  const std::u32string text = U"(03-3123-4567 x";
  EXPECT_EQ(TelephoneNumberLength(text, 0, false), 0u);
  EXPECT_EQ(TelephoneNumberLength(text, 1, false), 12u);
  EXPECT_EQ(TelephoneNumberLength(U"03-3123-4567-", 0, false), 12u);
  EXPECT_EQ(TelephoneNumberLength(U"12 03-3123-4567", 3, false), 12u);
  EXPECT_EQ(TelephoneNumberLength(U"1203-3123-4567", 2, false), 0u) << "inside a longer number";
  EXPECT_EQ(TelephoneNumberLength(U"03-3123-4567", 3, true), 0u) << "inside a number";
  EXPECT_EQ(TelephoneNumberLength(U"03-3123-4567 03-3123-4568", 0, false), 12u);
  EXPECT_EQ(TelephoneNumberLength(U"03 3123 4567", 0, true), 12u) << "spaces between groups";
}

// How many digits make a number: 10 or 11 after a trunk prefix, 8 to 15 after a country code,
// 6 to 15 where a label or the field says it is one.
TEST(TelephoneNumberTest, DigitsWithinTheBoundsOfEachKind) {
  struct Case {
    const char32_t* text;
    bool anyLength;
    std::size_t length;
  };
  const Case cases[] = {
      {U"031234567", false, 0},
      {U"0312345678", false, 10},
      {U"03123456789", false, 11},
      {U"031234567890", false, 0},
      {U"3123456789", false, 0},
      {U"+8131234", false, 0},
      {U"+81312345", false, 9},
      {U"+812345678901234", false, 16},
      {U"+8123456789012345", false, 0},
      {U"12345", true, 0},
      {U"12-3456", true, 7},
      {U"123456789012345", true, 15},
      {U"1234567890123456", true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TelephoneNumberLength(c.text, 0, c.anyLength), c.length)
        << Utf8(c.text) << (c.anyLength ? " (any length)" : "");
  }
}

TEST(CharFormsTest, MatchingFormIsAsciiAndFullWidthKana) {
  EXPECT_EQ(Utf8(MatchingForm(U32("ｶﾞｰＡ　－０＠‐ﾌｧｯｸｽ"))), "ガーA -0@-ファックス");
}

TEST(CharFormsTest, EveryDashIsAHyphen) {
  EXPECT_EQ(Utf8(MatchingForm(U32("‐‑‒–—―−﹣－"))), "---------");
  EXPECT_EQ(Utf8(MatchingForm(U32("‖∓﹤"))), "‖∓﹤") << "the characters after them";
}

// Every half-width katakana, the kana that take a sound mark and those that do not, and the
// characters just outside the half-width block.
TEST(CharFormsTest, FullWidthKanaOfEachHalfWidthOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ",
       "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒ"
       "フヘホマミムメモヤユヨラリルレロワン゛゜"},
      {"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟｳﾞ",
       "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ"},
      {"ｱﾞｵﾞｯﾞﾅﾞﾏﾞﾝﾞｶﾟﾄﾟﾏﾟﾞｶﾞﾞ", "ア゛オ゛ッ゛ナ゛マ゛ン゛カ゜ト゜マ゜゛ガ゛"},
      {"カﾞ｠ﾠ", "カ゛｠ﾠ"},
  };
  for (const auto& [half, full] : cases) {
    EXPECT_EQ(Utf8(ToFullWidthKana(U32(half))), full) << half;
  }
}

struct AddressCase {
  const char* address;
  const char* region;
  const char* locality;
  const char* street;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << c.address;
}

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, CutsWhereTheNamesAreCertain) {
  const AddressParts parts = SplitAddress(U32(GetParam().address));
  EXPECT_EQ(Utf8(parts.region), GetParam().region);
  EXPECT_EQ(Utf8(parts.locality), GetParam().locality);
  EXPECT_EQ(Utf8(parts.street), GetParam().street);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AddressTest,
    ::testing::Values(
        // Tokyo's wards, designated cities with their wards, cities, district towns.
        AddressCase{"東京都千代田区丸の内一丁目２番３号", "東京都", "千代田区",
                    "丸の内一丁目２番３号"},
        AddressCase{"東京都北区王子1-2-3", "東京都", "北区", "王子1-2-3"},
        AddressCase{"大阪府大阪市北区梅田三丁目\n西ビル５階", "大阪府", "大阪市北区",
                    "梅田三丁目\n西ビル５階"},
        AddressCase{"愛知県名古屋市中区栄四丁目", "愛知県", "名古屋市中区", "栄四丁目"},
        AddressCase{"神奈川県横浜市保土ケ谷区岩間町1", "神奈川県", "横浜市保土ケ谷区", "岩間町1"},
        AddressCase{"埼玉県さいたま市浦和区高砂3-15-1", "埼玉県", "さいたま市浦和区", "高砂3-15-1"},
        AddressCase{"京都府京都市中京区寺町通御池上る", "京都府", "京都市中京区", "寺町通御池上る"},
        AddressCase{"北海道札幌市中央区北1条西2丁目", "北海道", "札幌市中央区", "北1条西2丁目"},
        AddressCase{"東京都府中市宮西町2-24", "東京都", "府中市", "宮西町2-24"},
        AddressCase{"東京都町田市森野2-2-22", "東京都", "町田市", "森野2-2-22"},
        AddressCase{"東京都東村山市本町1-2-3", "東京都", "東村山市", "本町1-2-3"},
        AddressCase{"長野県大町市大町3887", "長野県", "大町市", "大町3887"},
        AddressCase{"千葉県市川市八幡1-1-1", "千葉県", "市川市", "八幡1-1-1"},
        AddressCase{"鹿児島県いちき串木野市昭和通133-1", "鹿児島県", "いちき串木野市",
                    "昭和通133-1"},
        AddressCase{"千葉県市原市国分寺台中央1-1-1", "千葉県", "市原市", "国分寺台中央1-1-1"},
        AddressCase{"三重県四日市市諏訪町1-5", "三重県", "四日市市", "諏訪町1-5"},
        AddressCase{"広島県廿日市市下平良1-11-1", "広島県", "廿日市市", "下平良1-11-1"},
        AddressCase{"徳島県阿波市市場町切幡", "徳島県", "阿波市", "市場町切幡"},
        AddressCase{"福島県郡山市朝日1-23-7", "福島県", "郡山市", "朝日1-23-7"},
        AddressCase{"奈良県大和郡山市北郡山町248-4", "奈良県", "大和郡山市", "北郡山町248-4"},
        AddressCase{"岐阜県郡上市八幡町島谷228", "岐阜県", "郡上市", "八幡町島谷228"},
        AddressCase{"神奈川県足柄下郡箱根町湯本256", "神奈川県", "足柄下郡箱根町", "湯本256"},
        AddressCase{"北海道虻田郡倶知安町北1条東3丁目", "北海道", "虻田郡倶知安町", "北1条東3丁目"},
        AddressCase{"栃木県芳賀郡市貝町市塙1280", "栃木県", "芳賀郡市貝町", "市塙1280"},
        AddressCase{"富山県中新川郡上市町法音寺1", "富山県", "中新川郡上市町", "法音寺1"},
        AddressCase{"北海道余市郡余市町朝日町4", "北海道", "余市郡余市町", "朝日町4"},
        AddressCase{"奈良県高市郡明日香村岡55", "奈良県", "高市郡明日香村", "岡55"},
        AddressCase{"佐賀県杵島郡大町町大町5017", "佐賀県", "杵島郡大町町", "大町5017"},
        AddressCase{"山形県東村山郡中山町長崎120", "山形県", "東村山郡中山町", "長崎120"},
        AddressCase{"東京都　新宿区西新宿2-8-1", "東京都", "新宿区", "西新宿2-8-1"},
        // No prefecture: a city is still certain.
        AddressCase{"横浜市中区日本大通1", "", "横浜市中区", "日本大通1"},
        // Not cut: no certain municipality after the prefecture, or no prefecture at all.
        AddressCase{"東京都大島町元町1-1-14", "東京都", "", "大島町元町1-1-14"},
        AddressCase{"東京都新島村本村1-1-1", "東京都", "", "新島村本村1-1-1"},
        AddressCase{"千代田区丸の内1-1", "", "", "千代田区丸の内1-1"},
        AddressCase{"〒100-0005 東京都千代田区丸の内", "", "", "〒100-0005 東京都千代田区丸の内"},
        AddressCase{"京都市", "", "京都市", ""}, AddressCase{"京都", "", "", "京都"},
        AddressCase{"丸の内センタービル", "", "", "丸の内センタービル"},
        AddressCase{"1600 Amphitheatre Parkway", "", "", "1600 Amphitheatre Parkway"},
        AddressCase{"", "", "", ""}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(AddressTest, APostalCodeThatTheAddressStartsWith) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"〒530-0001 大阪府大阪市", "530-0001", "大阪府大阪市"},
      {" 〒 ５３０－０００１\n大阪府", "530-0001", "大阪府"},
      {"〒5300001大阪府", "530-0001", "大阪府"},
      {"100ｰ0005 東京都", "100-0005", "東京都"},
      {"100ー0005東京都", "100-0005", "東京都"},
      // The address straight after the code, in half-width kana: no dash of the code.
      {"〒1000005ﾄｳｷｮｳﾄ", "100-0005", "ﾄｳｷｮｳﾄ"},
      // Not a code of seven digits after 〒 or with its dash: the address as stored.
      {"1000005 東京都", "", "1000005 東京都"},
      {"〒123-45 北海道", "", "〒123-45 北海道"},
      {"〒1234-5678 北海道", "", "〒1234-5678 北海道"},
      {"〒12-34567 北海道", "", "〒12-34567 北海道"},
      {"〒100--0005 東京都", "", "〒100--0005 東京都"},
      {"1-2-3 丸の内", "", "1-2-3 丸の内"},
      {"東京都 〒100-0005", "", "東京都 〒100-0005"},
      {"〒", "", "〒"},
      {"", "", ""},
  };
  for (const auto& [address, code, rest] : cases) {
    const auto [foundCode, foundRest] = SplitLeadingPostalCode(U32(address));
    EXPECT_EQ(Utf8(foundCode), code) << address;
    EXPECT_EQ(Utf8(foundRest), rest) << address;
  }
  EXPECT_EQ(Utf8(PostalCodeForm(U"100\uFF700005")), "100-0005");
}

TEST(RecordUidTest, Sha1AndNameBasedUuidsMatchTheirPublishedValues) {
  const auto hex = [](const std::array<std::uint8_t, 20>& digest) {
    std::string out;
    for (const std::uint8_t byte : digest)
      out += "0123456789abcdef"[byte >> 4], out += "0123456789abcdef"[byte & 15];
    return out;
  };
  for (const auto sha1 : {Sha1, Sha1Portable}) {
    EXPECT_EQ(hex(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // 56 octets: the length no longer fits in the block, so the padding takes a second one.
    EXPECT_EQ(hex(sha1(std::string(56, 'a'))), "c2db330f6083854c99d4b5bfb6e8f29f201be699");
    // Two whole blocks before the padding's.
    EXPECT_EQ(hex(sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"
                       "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "afc53a4ea20856f98e08dc6f3a5c9833137768ed");
  }
  const std::array<std::uint8_t, 16> dns = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                            0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
  EXPECT_EQ(NameBasedUuid(dns, "www.example.com"), "2ed6657d-e927-568b-95e1-2665a8aea6a2");
}

// The processor's SHA instructions, where the test runs with them, give the portable rounds'
// digest for every length up to several blocks and for bytes of every value.
TEST(RecordUidTest, FastSha1IsThePortableOne) {
  std::string data;
  std::uint32_t seed = 1;
  for (int length = 0; length <= 300; ++length) {
    EXPECT_EQ(Sha1(data), Sha1Portable(data)) << "length " << length;
    seed = seed * 1103515245 + 12345;
    data += static_cast<char>(seed >> 16);
  }
}

// A record's UID is of its texts, wherever the record is; copies of it are told apart by their
// count, so that inserting or editing another record leaves every UID but that one's alone.
TEST(RecordUidTest, SameTextsSameUidWhereverTheRecordIsAndCopiesCounted) {
  const auto record = [](std::uint32_t offset, const std::string& name, int type = 0x13) {
    Record r;
    r.offset = offset;
    r.length = 0;
    r.items.push_back({offset + 2, type, type & 0xF, 0, TextFromAscii(name)});
    return r;
  };
  const std::string uid = RecordUid(FileType::kCards, record(62, "Sato"));
  EXPECT_EQ(uid, RecordUid(FileType::kCards, record(96, "Sato"))) << "moved by an insert";
  EXPECT_NE(uid, RecordUid(FileType::kCards, record(62, "Suzuki")));
  EXPECT_NE(uid, RecordUid(FileType::kCards, record(62, "Sato", 0x12))) << "another field";
  EXPECT_NE(uid, RecordUid(FileType::kAddresses, record(62, "Sato")));
  EXPECT_EQ(uid.size(), 36u);
  EXPECT_EQ(uid[14], '5');
  RecordUids uids(FileType::kCards);
  const std::string first = uids.Next(record(62, "Sato"));
  EXPECT_EQ(first, uid);
  EXPECT_EQ(uids.Next(record(70, "Suzuki")), RecordUid(FileType::kCards, record(0, "Suzuki")));
  const std::string second = uids.Next(record(80, "Sato"));
  const std::string third = uids.Next(record(90, "Sato"));
  EXPECT_NE(second, first);
  EXPECT_NE(third, second);
  EXPECT_NE(third, first);
  EXPECT_EQ(second, RecordUid(FileType::kCards, record(0, "Sato"), 1));
}

// Enough records that every table of the UIDs met grows several times: each is told a copy
// only when it is one, and copies are counted through the growths, the third time round too.
TEST(RecordUidTest, ManyRecordsAreToldFromTheirCopiesThroughEveryGrowth) {
  Record r;
  r.items.push_back({2, 0x13, 3, 0, {}});
  const auto named = [&r](int i) -> const Record& {
    r.items[0].text = TextFromAscii("Sato " + std::to_string(i));
    return r;
  };
  constexpr int kRecords = 30000;
  RecordUids uids(FileType::kCards);
  for (unsigned round = 0; round < 3; ++round) {
    int wrong = 0;
    for (int i = 0; i < kRecords; ++i) {
      const std::string expected = RecordUid(FileType::kCards, named(i), round);
      if (uids.Next(named(i)) != expected && ++wrong <= 3) ADD_FAILURE() << round << ": " << i;
    }
    EXPECT_EQ(wrong, 0) << "round " << round;
  }
}

// The cell of `layout`'s row under the column `name`, for the fields of `contact`.
std::string LayoutCell(Layout layout, Contact contact, std::string_view name,
                       std::u32string_view category = U"") {
  const std::span<const std::string_view> columns = TraitsOf(layout).columns;
  const auto at = std::find(columns.begin(), columns.end(), name);
  EXPECT_NE(at, columns.end()) << name;
  CompleteContact(contact);
  const std::vector<std::u32string> row = TraitsOf(layout).row(contact, category);
  EXPECT_EQ(row.size(), columns.size());
  return Utf8(row[at - columns.begin()]);
}

TEST(ContactLayoutTest, ValuesPastTheirColumnsJoinTheLast) {
  Contact contact;
  contact.business = true;
  for (int i = 1; i <= 9; ++i) contact.telephones.push_back({"0" + std::to_string(i), kVoice});
  contact.telephones[1].types = kCell;
  contact.emails = {"a@x.jp", "b@x.jp", "c@x.jp", "d@x.jp"};
  contact.jointNames = U"花子、一郎，次郎\n三郎";
  EXPECT_EQ(LayoutCell(Layout::kGoogle, contact, "Phone 2 - Label"), "Mobile");
  EXPECT_EQ(LayoutCell(Layout::kGoogle, contact, "Phone 7 - Value"), "07 ::: 08 ::: 09");
  EXPECT_EQ(LayoutCell(Layout::kGoogle, contact, "E-mail 3 - Value"), "c@x.jp ::: d@x.jp");
  // atena: one value a cell; the numbers, addresses and joint names past their columns in the
  // remarks, a line each.
  EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "電話"), "01");
  EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "携帯電話"), "02");
  EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "メール"), "a@x.jp");
  EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "連名1"), "花子");
  EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "連名4"), "三郎");
  EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "連名5"), "");
  contact.jointNames += U"・四郎,五郎;六郎";
  EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "連名5"), "四郎");
  EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "備考"),
            "電話: 03\n電話: 04\n電話: 05\n電話: 06\n電話: 07\n電話: 08\n電話: 09\n"
            "メール: b@x.jp\nメール: c@x.jp\nメール: d@x.jp\n連名: 五郎\n連名: 六郎");
}

// Google's label of each kind of number, for a private contact and a business one; a fax is
// a work fax unless it is said to be at home.
TEST(ContactLayoutTest, GoogleLabelsOfTheNumbers) {
  struct Case {
    unsigned types;
    bool business;
    const char* label;
  };
  const Case cases[] = {
      {kCell, false, "Mobile"},         {kCell | kFax, true, "Mobile"},
      {kFax, false, "Work Fax"},        {kFax | kWork, false, "Work Fax"},
      {kFax | kHome, true, "Home Fax"}, {kHome, true, "Home"},
      {kWork, false, "Work"},           {kVoice | kWork, true, "Work"},
      {kVoice, false, "Other"},         {0, false, "Other"},
  };
  for (const Case& c : cases) {
    Contact contact;
    contact.business = c.business;
    contact.telephones = {{"03-3123-4567", c.types}};
    EXPECT_EQ(LayoutCell(Layout::kGoogle, contact, "Phone 1 - Label"), c.label)
        << c.types << (c.business ? " business" : "");
  }
}

TEST(ContactLayoutTest, GoogleLabelsOfAddressAndEmailByBusiness) {
  for (const bool business : {false, true}) {
    Contact contact;
    contact.business = business;
    contact.emails = {"a@x.jp", "b@x.jp"};
    contact.postalCode = U"100-0005";
    const std::string label = business ? "Work" : "Other";
    EXPECT_EQ(LayoutCell(Layout::kGoogle, contact, "E-mail 1 - Label"), label);
    EXPECT_EQ(LayoutCell(Layout::kGoogle, contact, "E-mail 2 - Label"), label);
    EXPECT_EQ(LayoutCell(Layout::kGoogle, contact, "Address 1 - Label"),
              business ? "Work" : "Home");
    EXPECT_EQ(LayoutCell(Layout::kGoogle, contact, "Address 1 - Formatted"), "〒100-0005");
  }
}

TEST(ContactLayoutTest, AtenaCutsTheBuildingOffAtALineBreakOrElseASpace) {
  const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
      {"大阪府大阪市北区梅田三丁目\n西ビル５階", {"梅田三丁目", "西ビル５階"}},
      {"東京都港区芝公園４－２－８　東京タワー　２階", {"芝公園４－２－８", "東京タワー　２階"}},
      {"東京都港区芝公園４－２－８", {"芝公園４－２－８", ""}},
  };
  for (const auto& [address, parts] : cases) {
    Contact contact;
    contact.address = U32(address);
    EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "番地"), parts.first) << address;
    EXPECT_EQ(LayoutCell(Layout::kAtena, contact, "建物名"), parts.second) << address;
  }
}

// Outlook: each kind of number in its columns, as many as Outlook has of it; the numbers and
// addresses past them in the notes, a line each, after the contact's own notes.
TEST(ContactLayoutTest, OutlookNumbersInTheirColumnsAndTheRestInTheNotes) {
  Contact contact;
  contact.notes = {U"その他 1: 月曜休み"};
  contact.telephones = {{"01", kCell},       {"02", kCell | kWork}, {"03", kFax | kHome},
                        {"04", kFax},        {"05", kHome},         {"06", kHome | kVoice},
                        {"07", kHome},       {"08", kWork},         {"09", kWork | kVoice},
                        {"10", kWork},       {"11", kVoice},        {"12", 0},
                        {"13", kFax | kWork}};
  contact.emails = {"a@x.jp", "b@x.jp", "c@x.jp", "d@x.jp"};
  contact.urls = {"https://x.jp/", "https://y.jp/"};
  const std::pair<const char*, const char*> cells[] = {
      {"Mobile Phone", "01"},
      {"Home Fax", "03"},
      {"Business Fax", "04"},
      {"Home Phone", "05"},
      {"Home Phone 2", "06"},
      {"Business Phone", "08"},
      {"Business Phone 2", "09"},
      {"Other Phone", "11"},
      {"E-mail Address", "a@x.jp"},
      {"E-mail 2 Address", "b@x.jp"},
      {"E-mail 3 Address", "c@x.jp"},
      {"Web Page", "https://x.jp/"},
      {"Car Phone", ""},
      {"Primary Phone", ""},
  };
  for (const auto& [column, text] : cells) {
    EXPECT_EQ(LayoutCell(Layout::kOutlook, contact, column), text) << column;
  }
  EXPECT_EQ(LayoutCell(Layout::kOutlook, contact, "Notes"),
            "その他 1: 月曜休み\n携帯電話: 02\nFAX: 13\n電話: 07\n電話: 10\n電話: 12\n"
            "メール: d@x.jp\nURL: https://y.jp/");
}

// Outlook: the name and its readings in the Yomi columns, the organisation, the category, and
// the address as of work or of home, by the contact's.
TEST(ContactLayoutTest, OutlookNamesReadingsAndTheAddressOfItsKind) {
  for (const bool business : {false, true}) {
    Contact contact;
    contact.business = business;
    contact.name = U"山田　太郎";
    contact.nameReading = U"ヤマダ　タロウ";
    contact.company = U"大和商事";
    contact.companyReading = U"ダイワショウジ";
    contact.department = U"営業部";
    contact.title = U"課長";
    contact.postalCode = U"100-0005";
    contact.address = U"東京都千代田区丸の内一丁目２番３号";
    const std::string kind = business ? "Business " : "Home ";
    const std::string other = business ? "Home " : "Business ";
    const std::pair<std::string, const char*> cells[] = {
        {"Last Name", "山田"},
        {"First Name", "太郎"},
        {"Surname Yomi", "ヤマダ"},
        {"Given Yomi", "タロウ"},
        {"Company", "大和商事"},
        {"Company Yomi", "ダイワショウジ"},
        {"Department", "営業部"},
        {"Job Title", "課長"},
        {kind + "State", "東京都"},
        {kind + "City", "千代田区"},
        {kind + "Street", "丸の内一丁目２番３号"},
        {kind + "Postal Code", "100-0005"},
        {other + "State", ""},
        {other + "Postal Code", ""},
        {"Categories", "名刺"},
        {"Notes", ""},
    };
    for (const auto& [column, text] : cells) {
      EXPECT_EQ(LayoutCell(Layout::kOutlook, contact, column, U"名刺"), text)
          << column << (business ? " business" : "");
    }
  }
}

}  // namespace
}  // namespace quarn::exporter
