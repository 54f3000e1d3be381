// qdmgen: writes a large well-formed QDM file of one format, of a chosen size, for benchmarks.
//
//   qdmgen [--content=realistic|kanji|tiny] directory|card|address SIZE SEED OUTPUT
//
// SIZE is a byte count with an optional suffix K, M or G (powers of 1024); the file has exactly
// that size. The same content, format, size and seed always give the same file. Realistic
// content, the default, looks like real data: names, companies and addresses in kanji and kana,
// readings in half-width katakana, numbers in full-width and half-width digits, line breaks,
// spaces and fill codes. Kanji content fills every text with long runs of kanji; tiny content
// makes every text one character or none, so that the cost per item and per line shows.
//
// An address file states the length of its packet area in a 16-bit word, so no more than the
// first 64 KiB of packets are ever walked; the generator fills that area and writes further
// packets of the same kind after it, up to the chosen size.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"

namespace {

using quarn::fixture::DeviceText;
using quarn::fixture::Sjis;

// SplitMix64: small, fast, and the same sequence on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  // True with the chance percent / 100.
  bool Percent(unsigned percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  std::uint64_t state_;
};

struct Person {
  std::string surname;  // device text
  std::string given;
  std::string reading;      // 1-byte Shift-JIS
  std::string readingText;  // the same as device text, half-width by attribute bit 15
};

// The vocabulary, converted once: device text for stored text, Shift-JIS for readings.
struct Vocabulary {
  std::vector<Person> people;
  std::vector<std::string> companies, companyReadings, departments, titles, prefectures, cities,
      towns, remarks, documentNames, passwordChars;
  std::vector<std::string> fullDigits, halfDigits;  // device text of one digit each
  std::string space, lineBreak, halfWidthLineBreak, controlSpace, hyphen, halfHyphen;
};

std::vector<std::string> Convert(std::initializer_list<std::string_view> words) {
  std::vector<std::string> out;
  for (const std::string_view word : words) out.push_back(DeviceText(word));
  return out;
}

Vocabulary BuildVocabulary() {
  Vocabulary v;
  const std::initializer_list<std::initializer_list<std::string_view>> people = {
      {"山田", "太郎", "ﾔﾏﾀﾞ ﾀﾛｳ"},    {"鈴木", "花子", "ｽｽﾞｷ ﾊﾅｺ"},
      {"佐藤", "一郎", "ｻﾄｳ ｲﾁﾛｳ"},    {"田中", "恵子", "ﾀﾅｶ ｹｲｺ"},
      {"高橋", "健一", "ﾀｶﾊｼ ｹﾝｲﾁ"},   {"渡辺", "美咲", "ﾜﾀﾅﾍﾞ ﾐｻｷ"},
      {"伊藤", "誠", "ｲﾄｳ ﾏｺﾄ"},       {"中村", "由美", "ﾅｶﾑﾗ ﾕﾐ"},
      {"小林", "大輔", "ｺﾊﾞﾔｼ ﾀﾞｲｽｹ"}, {"加藤", "直子", "ｶﾄｳ ﾅｵｺ"},
      {"吉田", "博之", "ﾖｼﾀﾞ ﾋﾛﾕｷ"},   {"松本", "さくら", "ﾏﾂﾓﾄ ｻｸﾗ"},
      {"井上", "隆", "ｲﾉｳｴ ﾀｶｼ"},      {"木村", "智子", "ｷﾑﾗ ﾄﾓｺ"},
      {"斎藤", "浩二", "ｻｲﾄｳ ｺｳｼﾞ"},   {"清水", "あゆみ", "ｼﾐｽﾞ ｱﾕﾐ"},
  };
  for (const auto& person : people) {
    const auto* word = person.begin();
    v.people.push_back(
        {DeviceText(word[0]), DeviceText(word[1]), Sjis(word[2]), DeviceText(word[2])});
  }
  v.companies = Convert({"株式会社大和商事", "ＮＫ電機株式会社", "東洋物産株式会社",
                         "日本精工株式会社", "有限会社みどり書房", "北海水産株式会社",
                         "株式会社さくら設計", "関西交通株式会社", "富士印刷株式会社"});
  for (const std::string_view reading :
       {"ﾔﾏﾄｼｮｳｼﾞ", "ｴﾇｹｲ ﾃﾞﾝｷ", "ﾄｳﾖｳﾌﾞｯｻﾝ", "ﾆﾎﾝｾｲｺｳ", "ﾐﾄﾞﾘｼｮﾎﾞｳ", "ﾎｯｶｲｽｲｻﾝ", "ｻｸﾗｾｯｹｲ",
        "ｶﾝｻｲｺｳﾂｳ", "ﾌｼﾞｲﾝｻﾂ"}) {
    v.companyReadings.push_back(Sjis(reading));
  }
  v.departments = Convert({"営業部", "技術開発本部", "総務課", "経理部", "第二営業部　東京支店",
                           "品質管理室", "製造部　第一課", "企画室"});
  v.titles = Convert({"課長", "部長", "主任研究員", "係長", "代表取締役", "主任", "室長"});
  v.prefectures =
      Convert({"東京都", "大阪府", "北海道", "神奈川県", "愛知県", "福岡県", "京都府", "宮城県"});
  v.cities = Convert({"千代田区", "大阪市北区", "札幌市中央区", "横浜市西区", "名古屋市中区",
                      "福岡市博多区", "京都市下京区", "仙台市青葉区"});
  v.towns =
      Convert({"丸の内", "梅田", "大通西", "みなとみらい", "栄", "博多駅前", "烏丸通", "一番町"});
  v.remarks = Convert({"平成８年　展示会にて", "年賀状送付先", "携帯のみ可", "旧姓　山本",
                       "ご夫妻で", "取引先", "同窓会名簿より"});
  v.documentNames = Convert({"議事録", "見積書", "請求書", "案内状", "報告書", "企画書", "年賀状",
                             "住所録", "日記", "手紙"});
  v.passwordChars = Convert({"あ", "い", "う", "か", "き", "さ", "た", "な", "ア", "カ"});
  v.fullDigits = Convert({"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"});
  v.halfDigits = Convert({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
  v.space = DeviceText("　");
  v.hyphen = DeviceText("－");
  v.halfHyphen = DeviceText("-");
  v.lineBreak = std::string("\x0D\x21", 2);
  v.halfWidthLineBreak = std::string("\x0D\xA1", 2);
  v.controlSpace = std::string("\x1F\x01", 2);
  return v;
}

enum class Content { kRealistic, kKanji, kTiny };

// Kanji of everyday text, for the kanji content.
constexpr std::string_view kKanji =
    "日本語文書作成管理株式会社営業技術開発本部総務経理品質製造企画東京大阪北海道神奈川愛知福岡"
    "京都宮城県市区町村丁目番地号議事録見積請求案内状報告年賀住所日記手紙";

class Generator {
 public:
  Generator(std::uint64_t seed, Content content)
      : random_(seed), v_(BuildVocabulary()), content_(content) {
    for (std::size_t i = 0; i < kKanji.size(); i += 3) {
      kanji_.push_back(DeviceText(kKanji.substr(i, 3)));
    }
  }

  std::string Directory(std::size_t size);
  std::string Cards(std::size_t size);
  std::string Addresses(std::size_t size);

 private:
  // "03-3123-4567" in full-width or in half-width digits.
  std::string Telephone() {
    const bool half = random_.Percent(40);
    const auto& digits = half ? v_.halfDigits : v_.fullDigits;
    const std::string& hyphen = half ? v_.halfHyphen : v_.hyphen;
    std::string out;
    for (const int group : {2, 4, 4}) {
      if (!out.empty()) out += hyphen;
      for (int i = 0; i < group; ++i) out += random_.Pick(digits);
    }
    return out;
  }
  std::string PostalCode() {
    std::string out;
    for (int i = 0; i < 7; ++i) {
      if (i == 3) out += v_.halfHyphen;
      out += random_.Pick(v_.halfDigits);
    }
    return out;
  }
  std::string Number(int digits) {
    std::string out;
    for (int i = 0; i < digits; ++i) out += random_.Pick(v_.fullDigits);
    return out;
  }
  std::string Address() {
    const std::size_t place = random_.Below(v_.prefectures.size());
    std::string out = v_.prefectures[place] + v_.cities[place] + v_.towns[place] + Number(1) +
                      DeviceText("丁目") + Number(2) + v_.hyphen + Number(1);
    if (random_.Percent(30)) {
      out += random_.Percent(80) ? v_.lineBreak : v_.halfWidthLineBreak;
      out += DeviceText("第") + Number(1) + DeviceText("ビル") + Number(1) + DeviceText("階");
    }
    return out;
  }
  std::string FullName(const Person& person) {
    return person.surname + (random_.Percent(70) ? v_.space : v_.controlSpace) + person.given;
  }

  static void AppendU16(std::string& out, std::size_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  static void AppendItem(std::string& out, std::uint8_t type, std::string_view payload) {
    const std::string_view body = payload.substr(0, 251);
    out.push_back(static_cast<char>(body.size() + 4));
    out.push_back('\0');
    out.push_back(static_cast<char>(type));
    out.push_back('\0');
    out += body;
  }
  // `text` cut or zero-filled to `width` bytes, as a fixed-width field stores it.
  static std::string Fixed(std::string text, std::size_t width) {
    text.resize(width, '\0');
    return text;
  }

  // `count` kanji picked at random.
  std::string Kanji(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += random_.Pick(kanji_);
    return out;
  }
  // What a text field holds: `realistic` itself, long kanji, or one character.
  std::string Text(std::string realistic) {
    if (content_ == Content::kKanji) return Kanji(40 + random_.Below(80));
    if (content_ == Content::kTiny) return Kanji(1);
    return realistic;
  }

  std::string Card();
  std::string AddressEntry(std::uint16_t kind);

  Random random_;
  Vocabulary v_;
  Content content_;
  std::vector<std::string> kanji_;  // device text of one kanji each
};

std::string Generator::Directory(std::size_t size) {
  static constexpr std::uint8_t kKinds[] = {0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0xF1,
                                            0xF4, 0xF6, 0xF7, 0xF8, 0xFA, 0x00, 0x41};
  std::string out;
  out.reserve(size + 27);
  while (out.size() < size) {
    out.push_back(static_cast<char>(kKinds[random_.Below(std::size(kKinds))]));
    std::string name = random_.Pick(v_.documentNames);
    if (random_.Percent(50)) name += random_.Pick(v_.halfDigits) + random_.Pick(v_.halfDigits);
    out += Fixed(Text(name), 16);
    std::string password;
    const std::size_t length = content_ == Content::kTiny ? 0 : random_.Below(6);
    for (std::size_t i = 0; i < length; ++i) password += random_.Pick(v_.passwordChars);
    out += Fixed(password, 10);
  }
  // The last slot is cut short where the size ends, as the format allows.
  out.resize(size);
  return out;
}

std::string Generator::Card() {
  const Person& person = random_.Pick(v_.people);
  const std::size_t company = random_.Below(v_.companies.size());
  std::string body;
  if (random_.Percent(80)) AppendItem(body, 0x10, v_.companyReadings[company]);
  AppendItem(body, 0x11, person.reading);
  if (random_.Percent(90)) AppendItem(body, 0x12, Text(v_.companies[company]));
  AppendItem(body, 0x13, Text(FullName(person)));
  AppendItem(body, 0x14, Text(Telephone()));
  if (random_.Percent(70)) AppendItem(body, 0x15, Text(random_.Pick(v_.departments)));
  if (random_.Percent(60)) AppendItem(body, 0x16, Text(random_.Pick(v_.titles)));
  AppendItem(body, 0x17, Text(PostalCode()));
  AppendItem(body, 0x18, Text(Address()));
  if (random_.Percent(30)) AppendItem(body, 0x19, Text(DeviceText("携帯 ") + Telephone()));
  if (random_.Percent(20)) AppendItem(body, 0x1E, Text(random_.Pick(v_.remarks)));
  std::string record;
  AppendU16(record, body.size() + 2);
  return record + body;
}

std::string Generator::Cards(std::size_t size) {
  constexpr std::size_t kHeaderSize = 62;
  constexpr std::size_t kEndMarkSize = 2;
  constexpr std::size_t kItemHeader = 4;
  constexpr std::size_t kMaxItem = 255;
  if (size < kHeaderSize + 2 + kItemHeader + 2 + kEndMarkSize) {
    throw std::invalid_argument("a card file needs 72 bytes");
  }
  std::string out(kHeaderSize, '\0');
  out.reserve(size);
  const std::size_t last = size - kEndMarkSize;
  for (;;) {
    const std::string card = Card();
    // Room for this card and a last one of at least one item.
    if (out.size() + card.size() + 2 + kItemHeader + 2 > last) break;
    out += card;
  }
  // The last card fills the gap to the end exactly with reading items, 1-byte text of any
  // length: items of 255 bytes, the last two split so that neither is below its header.
  std::size_t gap = last - out.size() - 2;
  std::string body;
  while (gap > 0) {
    std::size_t item = std::min<std::size_t>(gap, kMaxItem);
    if (gap - item > 0 && gap - item < kItemHeader) item = gap - kItemHeader;
    std::string reading = Sjis("ｺｳｼﾝ ﾖﾃｲ");
    reading.resize(item - 4, ' ');
    AppendItem(body, 0x10, reading);
    gap -= item;
  }
  AppendU16(out, body.size() + 2);
  out += body;
  AppendU16(out, 0);
  return out;
}

std::string Generator::AddressEntry(std::uint16_t kind) {
  const Person& person = random_.Pick(v_.people);
  const std::string company = random_.Pick(v_.companies);
  const std::string department = random_.Pick(v_.departments) + v_.space + random_.Pick(v_.titles);
  std::string out;
  if (kind == 11) {
    AppendItem(out, 0x01, person.readingText);
    AppendItem(out, 0x02, Text(FullName(person)));
    AppendItem(out, 0x03, Text(company));
    AppendItem(out, 0x04, Text(department));
    AppendItem(out, 0x05, DeviceText("様"));
    AppendItem(out, 0x06, Text(Telephone()));
    AppendItem(out, 0x07, random_.Percent(50) ? Text(Telephone()) : std::string());
    AppendItem(out, 0x08, Text(PostalCode()));
    AppendItem(out, 0x09, Text(Address()));
    AppendItem(out, 0x0A, random_.Percent(40) ? Text(random_.Pick(v_.remarks)) : std::string());
    AppendItem(out, 0x0B,
               random_.Percent(20) ? Text(random_.Pick(v_.people).given) : std::string());
  } else {
    AppendItem(out, 0x02, Text(FullName(person)));
    AppendItem(out, 0x03, Text(company));
    AppendItem(out, 0x04, Text(department));
    AppendItem(out, 0x08, Text(PostalCode()));
    AppendItem(out, 0x09, Text(Address()));
    AppendItem(out, 0x0B, std::string());
  }
  return out;
}

std::string Generator::Addresses(std::size_t size) {
  constexpr std::size_t kHeaderSize = 50;
  constexpr std::size_t kPacketHeader = 6;
  constexpr std::size_t kMaxDataLength = 0xFFFF;
  if (size < kHeaderSize + kPacketHeader)
    throw std::invalid_argument("an address file needs 56 bytes");
  std::string out(kHeaderSize, '\0');
  out.reserve(size);
  // Packets of a few dozen entries, now and then one of a kind that carries nothing printed.
  // The data length covers the packets that fit in 64 KiB.
  std::size_t dataLength = 0;
  for (;;) {
    const std::uint16_t kind = random_.Percent(10) ? 7 : (random_.Percent(70) ? 11 : 6);
    const std::size_t count = kind == 7 ? 0 : 1 + random_.Below(40);
    std::string body;
    for (std::size_t i = 0; i < count; ++i) body += AddressEntry(kind);
    if (kind == 7) body.assign(16 + random_.Below(200), '\0');
    if (out.size() + kPacketHeader + body.size() + kPacketHeader > size) break;
    std::string packet;
    AppendU16(packet, kPacketHeader + body.size());
    AppendU16(packet, count);
    AppendU16(packet, kind);
    const std::size_t end = out.size() + packet.size() + body.size();
    if (end - 18 <= kMaxDataLength) dataLength = end - 18;
    out += packet + body;
  }
  // The rest: packets of kind 7, at most 64 KiB each.
  while (out.size() < size) {
    const std::size_t length = std::min<std::size_t>(size - out.size(), 0xFFFF);
    if (length < kPacketHeader) {
      out.resize(size, '\0');
      break;
    }
    AppendU16(out, length);
    AppendU16(out, 0);
    AppendU16(out, 7);
    out.resize(out.size() + length - kPacketHeader, '\0');
  }
  out[16] = static_cast<char>(dataLength & 0xFF);
  out[17] = static_cast<char>(dataLength >> 8);
  return out;
}

std::size_t ParseSize(const std::string& text) {
  std::size_t used = 0;
  const unsigned long long value = std::stoull(text, &used);
  const std::string suffix = text.substr(used);
  std::size_t scale = 1;
  if (suffix == "K" || suffix == "KiB") {
    scale = 1024;
  } else if (suffix == "M" || suffix == "MiB") {
    scale = 1024 * 1024;
  } else if (suffix == "G" || suffix == "GiB") {
    scale = 1024 * 1024 * 1024;
  } else if (!suffix.empty()) {
    throw std::invalid_argument("unknown size suffix " + suffix);
  }
  return static_cast<std::size_t>(value) * scale;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kUsage =
      "usage: qdmgen [--content=realistic|kanji|tiny] directory|card|address SIZE SEED OUTPUT\n";
  constexpr std::string_view kContentOption = "--content=";
  Content content = Content::kRealistic;
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]).starts_with(kContentOption)) {
    const std::string_view name = std::string_view(argv[1]).substr(kContentOption.size());
    if (name == "kanji") {
      content = Content::kKanji;
    } else if (name == "tiny") {
      content = Content::kTiny;
    } else if (name != "realistic") {
      std::fputs(kUsage.data(), stderr);
      return 2;
    }
    ++first;
  }
  if (argc - first != 4) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  try {
    const std::string format = argv[first];
    const std::size_t size = ParseSize(argv[first + 1]);
    Generator generator(std::stoull(argv[first + 2], nullptr, 0), content);
    std::string file;
    if (format == "directory") {
      file = generator.Directory(size);
    } else if (format == "card") {
      file = generator.Cards(size);
    } else if (format == "address") {
      file = generator.Addresses(size);
    } else {
      throw std::invalid_argument("unknown format " + format);
    }
    const char* output = argv[first + 3];
    std::FILE* out = std::fopen(output, "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() ||
        std::fclose(out) != 0) {
      std::fprintf(stderr, "qdmgen: cannot write %s\n", output);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qdmgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
