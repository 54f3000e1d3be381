#include "messages.h"

#include <cstdlib>

#include "command_line.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quarn::exporter {
namespace {

const std::string_view kHelpJa =
    "使い方: quarn directory|cards|addresses [オプション]... ファイル...\n"
    "  または: quarn convert [オプション]... パス...\n"
    "  または: quarn identify ファイル\n"
    "  または: quarn inspect [--type=種類] ファイル\n"
    "QDM のデータファイルのレコードを CSV、TSV、JSON、vCard で UTF-8 に書き出します。\n"
    "ファイルに - を指定すると標準入力を読みます。\n"
    "\n"
    "コマンド:\n"
    "  directory   文書ディレクトリ (FILENAME.QDM)。パスワードは伏せて書きます\n"
    "  cards       名刺ファイル\n"
    "  addresses   住所録\n"
    "  convert     パス (ファイルとフォルダ) の中のデータファイルを、identify で分かる形式\n"
    "              として、それぞれのファイルに書き出します\n"
    "  identify    ファイルが三つの形式のどれかを根拠とともに示します\n"
    "  inspect     ファイルの構造をバイト位置とともに、読み取りが止まるところまで示します\n"
    "\n"
    "directory、cards、addresses のオプション:\n"
    "  -f, --format=形式      csv (既定)、tsv、json、jsonl。cards と addresses では\n"
    "                         vcard (vCard 3.0) と vcard4 (vCard 4.0) も\n"
    "  -e, --encoding=符号化  csv と tsv の utf-8 (既定)、utf-8-bom、cp932。json、jsonl、\n"
    "                         vCard は常に UTF-8\n"
    "      --newline=改行     lf か crlf: レコードの行末。既定は csv で crlf、tsv、json、\n"
    "                         jsonl で lf。vCard の行末は常に crlf\n"
    "      --no-header        csv と tsv: 列名の行を書きません\n"
    "      --header=見出し    csv と tsv: ascii (既定) は JSON と同じ列名、ja は装置の\n"
    "                         プログラムが使った日本語の列名\n"
    "      --layout=配置      cards と addresses の csv: records (既定)、google、atena\n"
    "      --escape-formulas  csv と tsv: =、+、-、@、タブ、復帰で始まる欄の前に ' を置き、\n"
    "                         表計算ソフトが数式として実行しないようにします\n"
    "  -o, --output=ファイル  標準出力ではなくファイルに書きます。書き出しが成功して\n"
    "                         はじめてファイルを置き換えます\n"
    "      --no-clobber       --output のファイルがあれば置き換えません\n"
    "      --output-dir=DIR   vCard: 連絡先ごとに DIR の中のファイルに書きます\n"
    "      --fold=折り返し    vCard: 75 (既定) は 75 オクテットで折り返し、none は折り返さない\n"
    "      --phones=電話      stored (既定) か dialable: csv、tsv、json の電話番号の書き方\n"
    "      --strict           壊れた入力の最初の異常をエラーとし、何も書きません\n"
    "      --max-anomalies=N  異常を種類ごとに最大 N 件報告します (既定 10)\n"
    "      --all-anomalies    異常をすべて報告します\n"
    "      --force            別の形式に、またはどの形式にも読めるファイルも書き出します\n"
    "複数のファイルのレコードは続けて書きます: 見出し行は一つ、JSON は一つの文書、vCard は\n"
    "一続きです。\n"
    "\n"
    "convert のオプション:\n"
    "  -o, --output=DIR       現在のフォルダではなく DIR (なければ作ります) に書きます。\n"
    "                         名前はデータファイルから: MEISHI.QDM から MEISHI.vcf と\n"
    "                         MEISHI.csv\n"
    "  -r, --recursive        フォルダの中のフォルダも見ます\n"
    "  -f, --format=形式      書く形式。繰り返すか vcard,csv のように並べます。既定は名刺と\n"
    "                         住所録で vCard 3.0 と CSV、文書ディレクトリで CSV\n"
    "      --force            すでにあるファイルを置き換えます。入力ファイルは置き換えません\n"
    "  ほかに上のオプション (--output-dir、--no-clobber、--strict を除く) が、その形式に\n"
    "  使えます\n"
    "\n"
    "inspect のオプション:\n"
    "  -t, --type=種類        ファイルを directory、cards、addresses として読みます\n"
    "\n"
    "  -h, --help             この説明を表示して終了します\n"
    "  -V, --version          版を表示して終了します\n"
    "\n"
    "壊れた入力の異常 (途中で切れたレコード、レコードの終わりを越える項目、パケットの失敗、\n"
    "不明な項目種、文字でない符号) は、見つかるたびにバイト位置とともに標準エラーに報告し、\n"
    "最後に種類ごとの件数を一行で示します。\n"
    "\n"
    "終了ステータス: 成功で 0。使い方の誤り、読めないファイル、書けない出力で 1。壊れた入力\n"
    "(出力は部分的、--strict では書きません)、コマンドとは別の形式のファイルやどの形式でも\n"
    "ないファイル、identify で三つの形式のどれでもないか壊れたファイルで 2。convert は\n"
    "データファイルが壊れているか、指定したファイルがどの形式でもないとき 2。フォルダの中の\n"
    "どの形式でもないファイルは飛ばしたと示します。\n";

struct Entry {
  std::string_view english;
  std::string_view japanese;
};

constexpr Entry kCatalogue[] = {
    {"Try 'quarn --help' for more information.\n",
     "詳しくは 'quarn --help' を実行してください。\n"},
    {"missing command", "コマンドがありません"},
    {"invalid {0} {1} (choose {2})", "{0} に {1} は使えません ({2} から選んでください)"},
    {"invalid count {0}", "{0} は数ではありません"},
    {"option {0} is ambiguous", "オプション {0} はあいまいです"},
    {"unrecognized option {0}", "{0} というオプションはありません"},
    {"invalid option -- {0}", "無効なオプション -- {0}"},
    {"option {0} doesn't allow an argument", "オプション {0} は引数をとりません"},
    {"option {0} requires an argument", "オプション {0} には引数が必要です"},
    {"option requires an argument -- {0}", "オプションには引数が必要です -- {0}"},
    {"missing FILE", "ファイルの指定がありません"},
    {"missing PATH", "パスの指定がありません"},
    {"cannot open {0}: {1}", "{0} を開けません: {1}"},
    {"cannot read {0}: {1}", "{0} を読めません: {1}"},
    {"{0}: this reads as {1}; nothing written: try 'quarn {2}', or --force reads it as {3}",
     "{0}: {1}として読めます。何も書きませんでした: 'quarn {2}' を使うか、--force で{3}として"
     "読みます"},
    {"{0}: this reads as {1}; nothing written: 'quarn identify' tells why, or --force reads it "
     "as {2}",
     "{0}: {1}です。何も書きませんでした: 理由は 'quarn identify' で分かります。--force で{2}"
     "として読みます"},
    {"this reads as a directory file; nothing written, so that its passwords stay masked: try "
     "'quarn directory'",
     "文書ディレクトリのファイルとして読めます。パスワードを伏せたままにするため何も書きません"
     "でした: 'quarn directory' を使ってください"},
    {"damaged input; nothing written (--strict)",
     "壊れた入力です。何も書きませんでした (--strict)"},
    {"a directory file", "文書ディレクトリのファイル"},
    {"a card file", "名刺ファイル"},
    {"an address file", "住所録ファイル"},
    {"a damaged directory file", "壊れた文書ディレクトリのファイル"},
    {"a damaged card file", "壊れた名刺ファイル"},
    {"a damaged address file", "壊れた住所録ファイル"},
    {"an empty file", "空のファイル"},
    {"none of the three formats", "三つの形式のどれでもありません"},
    {"{0}: {1}, {2}, {3}: {4}", "{0}: {1}、{2}、{3}: {4}"},
    {"{0}: {1}, not converted: {2}", "{0}: {1}、変換しませんでした: {2}"},
    {"{0}: not converted: {1}", "{0}: 変換しませんでした: {1}"},
    {"{0}: skipped: {1}", "{0}: 飛ばしました: {1}"},
    {"directory file", "文書ディレクトリのファイル"},
    {"card file", "名刺ファイル"},
    {"address file", "住所録ファイル"},
    {"damaged directory file", "壊れた文書ディレクトリのファイル"},
    {"damaged card file", "壊れた名刺ファイル"},
    {"damaged address file", "壊れた住所録ファイル"},
    {"{0} record", "{0} 件"},
    {"{0} records", "{0} 件"},
    {"{0} anomaly", "異常 {0} 件"},
    {"{0} anomalies", "異常 {0} 件"},
    {"a folder (-r looks into it)", "フォルダ (-r で中も見ます)"},
    {"not a regular file", "通常のファイルではありません"},
    {"a link to a folder, not followed", "フォルダへのリンク (たどりません)"},
    {"{0} exists (--force replaces it)", "{0} がすでにあります (--force で置き換えます)"},
    {"{0} exists and is no file", "{0} はファイルではありません"},
    {"{0} is an input", "{0} は入力ファイルです"},
    {"vCard is for cards and addresses", "vCard は名刺と住所録だけに書けます"},
    {"cannot make the folder {0}: {1}", "フォルダ {0} を作れません: {1}"},
    {"cannot write the files of {0}", "{0} のファイルを書けません"},
    {"{0}: {1} records read, {2} written; {3}", "{0}: {1} 件を読み、{2} 件を書きました。{3}"},
    {"; the first {0} of each kind shown (--all-anomalies shows them all)",
     "。種類ごとに最初の {0} 件を示しました (--all-anomalies ですべて示します)"},
    {"{0} damaged file header", "ファイルヘッダの損傷 {0} 件"},
    {"{0} damaged file headers", "ファイルヘッダの損傷 {0} 件"},
    {"{0} part cut short by the end of the data", "データの終わりで切れた部分 {0} 件"},
    {"{0} parts cut short by the end of the data", "データの終わりで切れた部分 {0} 件"},
    {"{0} missing end mark", "終わりの印の欠落 {0} 件"},
    {"{0} missing end marks", "終わりの印の欠落 {0} 件"},
    {"{0} unknown item type", "不明な項目種 {0} 件"},
    {"{0} unknown item types", "不明な項目種 {0} 件"},
    {"{0} repeated column", "重複した列 {0} 件"},
    {"{0} repeated columns", "重複した列 {0} 件"},
    {"{0} part running past its end", "終わりを越える部分 {0} 件"},
    {"{0} parts running past their ends", "終わりを越える部分 {0} 件"},
    {"{0} packet failure", "パケットの失敗 {0} 件"},
    {"{0} packet failures", "パケットの失敗 {0} 件"},
    {"{0} field with codes that are no character", "文字でない符号を含む欄 {0} 件"},
    {"{0} fields with codes that are no character", "文字でない符号を含む欄 {0} 件"},
};

Language runLanguage = Language::kEnglish;

std::string_view Japanese(std::string_view english) {
  if (english == kHelp) return kHelpJa;
  for (const Entry& entry : kCatalogue) {
    if (entry.english == english) return entry.japanese;
  }
  return english;
}

}  // namespace

Language UserLanguage() {
#ifdef _WIN32
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                      : Language::kEnglish;
#else
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    return std::string_view(value).starts_with("ja") ? Language::kJapanese : Language::kEnglish;
  }
  return Language::kEnglish;
#endif
}

void SetMessageLanguage(Language language) {
  runLanguage = language;
}

Language MessageLanguage() {
  return runLanguage;
}

std::string Say(std::string_view english, std::initializer_list<std::string_view> arguments) {
  const std::string_view translated = Japanese(english);
  const std::string_view pattern =
      runLanguage == Language::kJapanese && translated != english ? translated : english;
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::size_t index = i + 2 < pattern.size() ? pattern[i + 1] - '0' : arguments.size();
    if (pattern[i] == '{' && index < arguments.size() && pattern[i + 2] == '}') {
      text += arguments.begin()[index];
      i += 2;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace quarn::exporter
