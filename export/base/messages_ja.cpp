// The Japanese of quarn's messages: each English text, as the code says it, beside its
// translation.
#include <cstddef>
#include <iterator>
#include <string_view>

#include "base/messages.h"

namespace quarn::exporter {
namespace {

// The lookup behind Translation matches a key byte for byte, so spaces, punctuation and a closing
// line break count. A text changed in the code but not here comes out in English, with no error.
// Some keys are put together at run time: AnomalyReport::Summary sets "{0} " before a name from
// kAnomalyKindNames, so "missing end mark" there needs "{0} missing end mark" here. Placeholders
// may change places, because Say picks each argument by its number: "converting file {0} of
// {1}..." has {1} first in Japanese.
constexpr Translated kCatalogue[] = {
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
    {"the exports are in {0}", "書き出したファイルは {0} にあります"},
    {"quarn converts the files copied off the device into contacts (vCard) and\n"
     "spreadsheets (CSV).\n"
     "\n"
     "In Explorer, drop the device folder onto quarn.EXE: the exports go into a new\n"
     "folder beside it. Or open quarn.html, which lies beside this program, in your\n"
     "web browser and drop the files on the page.\n"
     "\n"
     "README.txt tells more; in a Command Prompt, 'quarn --help' lists every command.\n",
     "quarn は、装置からコピーしたファイルを連絡先 (vCard) と表計算 (CSV) の\n"
     "ファイルに変換します。\n"
     "\n"
     "エクスプローラーで、装置のフォルダーを quarn.EXE の上にドロップしてください。\n"
     "変換したファイルは、その隣にできる新しいフォルダーに入ります。または、この\n"
     "プログラムの隣にある quarn.html をブラウザーで開き、ファイルをページに\n"
     "ドロップしてください。\n"
     "\n"
     "詳しくは README.txt にあります。コマンドプロンプトでは 'quarn --help' で\n"
     "すべてのコマンドが分かります。\n"},
    {"Press Enter to close this window.", "Enter キーを押すと、このウィンドウを閉じます。"},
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
    {"an empty folder", "空のフォルダ"},
    {"a link to a folder, not followed", "フォルダへのリンク (たどりません)"},
    {"{0} exists (--force replaces it)", "{0} がすでにあります (--force で置き換えます)"},
    {"{0} exists and is no file", "{0} はファイルではありません"},
    {"{0} is an input", "{0} は入力ファイルです"},
    {"vCard is for cards and addresses", "vCard は名刺と住所録だけに書けます"},
    {"cannot make the folder {0}: {1}", "フォルダ {0} を作れません: {1}"},
    {"cannot write the files of {0}: {1}", "{0} のファイルを書けません: {1}"},
    {"{0}: {1} records read, {2} written; {3}", "{0}: {1} 件を読み、{2} 件を書きました。{3}"},
    {"; the first {0} of each kind shown (--all-anomalies shows them all)",
     "。種類ごとに最初の {0} 件を示しました (--all-anomalies ですべて示します)"},
    {"offset {0}: {1}", "オフセット {0}: {1}"},
    {"(standard input)", "(標準入力)"},
    {"cannot open {0} for writing: {1}", "{0} を書き込み用に開けません: {1}"},
    {"not writing over {0}: it is the input file", "{0} は入力ファイルなので書きません"},
    {"not replacing {0}: it exists (--no-clobber)",
     "{0} はすでにあるので置き換えません (--no-clobber)"},
    {"{0} is no folder", "{0} はフォルダではありません"},
    {"{0} is not empty; nothing written", "{0} は空ではありません。何も書きませんでした"},
    {"cannot read the folder {0}: {1}", "フォルダ {0} を読めません: {1}"},
    {"cannot read the standard input: {0}", "標準入力を読めません: {0}"},
    {"it holds 4 GiB or more, more than any of the formats",
     "4 GiB 以上あり、どの形式のファイルよりも大きすぎます"},
    {"a read error", "読み取りエラー"},
    {"cannot write the output: {0}", "出力を書けません: {0}"},
    {"quarn: out of memory\n", "quarn: メモリが足りません\n"},
    {"this reads as {0}; try 'quarn {1}'", "{0}として読めます: 'quarn {1}' を使ってください"},
    {"the record holds no text; no contact written",
     "レコードに文字がありません。連絡先は書きませんでした"},
    {"{0} more records without text", "ほかに文字のないレコード {0} 件"},
    {"converting file {0} of {1}...", "{1} 個のうち {0} 個目のファイルを変換しています..."},
    // The usage errors that the checks of the options find.
    {"one format at a time; 'quarn convert' writes several",
     "形式は一度に一つです。複数の形式は 'quarn convert' で書けます"},
    {"vCard output is for cards and addresses", "vCard は名刺と住所録だけに書けます"},
    {"{0} output is UTF-8 only", "{0} は UTF-8 だけで書きます"},
    {"vCard lines always end in crlf", "vCard の行末は常に crlf です"},
    {"{0} applies to csv and tsv", "{0} は csv と tsv だけに使えます"},
    {"--no-clobber applies to --output", "--no-clobber は --output とともに使います"},
    {"{0} applies to vCard", "{0} は vCard だけに使えます"},
    {"--output and --output-dir exclude each other", "--output と --output-dir は同時に使えません"},
    {"--layout applies to the csv of cards and addresses",
     "--layout は名刺と住所録の csv だけに使えます"},
    {"--header applies to the records layout; the others name their own columns",
     "--header は records 配置だけに使えます。ほかの配置は列名が決まっています"},
    {"--phones applies to the records layout; the others are always dialable",
     "--phones は records 配置だけに使えます。ほかの配置の電話番号は常にかけられる形です"},
    {"--phones applies to the csv, tsv and json of cards and addresses",
     "--phones は名刺と住所録の csv、tsv、json だけに使えます"},
    {"standard input (-) can be read only once", "標準入力 (-) は一度しか読めません"},
    {"vcard and vcard4 would both be written to .vcf files; choose one",
     "vcard と vcard4 はどちらも .vcf ファイルに書かれます。一つを選んでください"},
    {"{0} applies to directory, cards and addresses",
     "{0} は directory、cards、addresses だけに使えます"},
    {"convert names its files after its inputs, so it reads no standard input",
     "convert は入力ファイルの名前から出力の名前を決めるので、標準入力は読みません"},
    {"--type applies to inspect only", "--type は inspect だけに使えます"},
    {"--recursive applies to convert only", "--recursive は convert だけに使えます"},
    {"--max-anomalies and --all-anomalies exclude each other",
     "--max-anomalies と --all-anomalies は同時に使えません"},
    {"the export options do not apply to {0}", "書き出しのオプションは {0} には使えません"},
    {"extra operand {0}", "余分な引数 {0}"},
    // The texts of the system's errors that quarn meets most.
    {"No such file or directory", "そのようなファイルやフォルダはありません"},
    {"Permission denied", "許可がありません"},
    {"Is a directory", "フォルダです"},
    {"Not a directory", "フォルダではありません"},
    {"File exists", "ファイルがすでにあります"},
    {"No space left on device", "装置に空きがありません"},
    {"Read-only file system", "読み取り専用のファイルシステムです"},
    {"File too large", "ファイルが大きすぎます"},
    {"File name too long", "ファイル名が長すぎます"},
    {"Too many levels of symbolic links", "シンボリックリンクの段数が多すぎます"},
    {"Input/output error", "入出力エラー"},
    {"Broken pipe", "パイプが切れています"},
    {"Bad file descriptor", "ファイル記述子が正しくありません"},
    {"Operation not permitted", "その操作は許されていません"},
    {"Too many open files", "開いているファイルが多すぎます"},
    // The anomalies of damaged input, as the walks find them.
    {"{0} code written as U+FFFD; the first: {1}", "{0} 個の符号を U+FFFD で書きました: {1}"},
    {"{0} codes written as U+FFFD; the first: {1}",
     "{0} 個の符号を U+FFFD で書きました。最初の符号: {1}"},
    {"Shift-JIS code {0} has no character in code page 932",
     "Shift-JIS の符号 {0} はコードページ 932 に文字がありません"},
    {"code {0} (attribute bits cleared) is no JIS X 0208 character",
     "符号 {0} (属性のビットを除く) は JIS X 0208 の文字ではありません"},
    {"byte {0} is no character", "バイト {0} は文字ではありません"},
    {"item type {0} repeats the column {1}; the texts are joined with a line break",
     "項目種 {0} が列 {1} を繰り返しています。文は改行でつなぎました"},
    {"slot of kind {0} cut short by the end of the data after {1} of its {2} bytes",
     "種類 {0} の枠が {2} バイトのうち {1} バイトでデータの終わりにより切れています"},
    {"item type {0} is no card item type; its low four bits give it the column {1}",
     "項目種 {0} は名刺の項目種ではありません。下位 4 ビットから列 {1} に入れました"},
    {"item runs {0} bytes past the end of its record at offset {1}",
     "項目がオフセット {1} のレコードの終わりを {0} バイト越えています"},
    {"record of length {0} cut short by the end of the data at offset {1}",
     "長さ {0} のレコードがオフセット {1} のデータの終わりで切れています"},
    {"packet of length {0} ends past the end of the packet area at offset {1}",
     "長さ {0} のパケットがオフセット {1} のパケット領域の終わりを越えています"},
    {"entry cut short by the end of the data in its field {0}",
     "エントリが欄 {0} でデータの終わりにより切れています"},
    {"entry runs {0} bytes past the end of its packet at offset {1}",
     "エントリがオフセット {1} のパケットの終わりを {0} バイト越えています"},
    {"packet announces {0} entries, but entry {1} would begin at offset {2}, not before the "
     "packet end at offset {3}",
     "パケットはエントリ {0} 件を示しますが、{1} 件目はオフセット {2} から始まることになり、"
     "オフセット {3} のパケットの終わりより前にありません"},
    {"packet of length {0} cut short by the end of the data at offset {1}",
     "長さ {0} のパケットがオフセット {1} のデータの終わりで切れています"},
    {"the data ends before the end of the packet area at offset {0}",
     "オフセット {0} のパケット領域の終わりより前でデータが終わっています"},
    {"{0} of the {1} entries the packet announces lie past the end of the data",
     "パケットが示すエントリ {1} 件のうち {0} 件がデータの終わりより後ろにあります"},
    {"the file ends inside the {0}-byte card file header",
     "{0} バイトの名刺ファイルのヘッダの中でファイルが終わっています"},
    {"the data ends without the record of length 0 that ends the cards",
     "名刺の終わりを示す長さ 0 のレコードがないままデータが終わっています"},
    {"the file ends inside the {0}-byte address file header",
     "{0} バイトの住所録ファイルのヘッダの中でファイルが終わっています"},
    {"the data length {0} ends the packet area inside the header, before offset {1}",
     "データ長 {0} ではパケット領域がヘッダの中、オフセット {1} より前で終わります"},
    {"the data length reaches to offset {0}, past the end of the file at offset {1}",
     "データ長がオフセット {0} まで届き、オフセット {1} のファイルの終わりを越えています"},
    // identify's verdicts and the evidence for them.
    {"{0}: {1}; the first anomaly at {2}", "{0}: {1}。最初の異常は{2}"},
    {"an empty file: none of the three formats\n",
     "空のファイル: 三つの形式のどれでもありません\n"},
    {"none of the three formats:\n", "三つの形式のどれでもありません:\n"},
    {"  not {0}: {1}\n", "  {0}ではありません: {1}\n"},
    {"{0} byte", "{0} バイト"},
    {"{0} bytes", "{0} バイト"},
    {"{0} slot", "{0} 個"},
    {"{0} slots", "{0} 個"},
    {"{0} packet", "{0} 個"},
    {"{0} packets", "{0} 個"},
    {"{0} entry", "{0} 件"},
    {"{0} entries", "{0} 件"},
    {"{0} item", "{0} 個"},
    {"{0} items", "{0} 個"},
    {"{0}-byte header, {1}", "{0} バイトのヘッダ、レコード {1}"},
    {" ending in a record of length 0 at offset {0}",
     "、オフセット {0} の長さ 0 のレコードで終わります"},
    {", {0} after it", "、その後に {0}"},
    {"{0} of {1} has a type that no card holds", "項目 {1} 個のうち {0} が名刺にない項目種です"},
    {"{0} of {1} have types that no card holds", "項目 {1} 個のうち {0} が名刺にない項目種です"},
    {"most cards hold codes that are no character", "ほとんどの名刺が文字でない符号を含みます"},
    {"no card items before a record of length 0 that ends the file",
     "ファイルを終える長さ 0 のレコードの前に名刺の項目がありません"},
    {"{0}-byte header, data length {1} at offset {2}: packets up to offset {3}",
     "{0} バイトのヘッダ、オフセット {2} にデータ長 {1}: パケットはオフセット {3} まで"},
    {", the end of the file", "、ファイルの終わりです"},
    {", {0} before the end of the file", "、ファイルの終わりの {0} 前です"},
    {"; {0}, {1} of them of entries, {2}",
     "。パケット {0}、うちエントリのもの {1} 個、エントリ {2}"},
    {"the data length at offset {0} ends the packets before the header ends",
     "オフセット {0} のデータ長ではヘッダの終わりより前にパケットが終わります"},
    {"most entries hold codes that are no character",
     "ほとんどのエントリが文字でない符号を含みます"},
    {"no packet of entries", "エントリのパケットがありません"},
    {"{0}, {1} of {2} bytes, {3} in use, {4}", "{0}、{2} バイトの枠 {1}、使用中 {3}、{4}"},
    {"all of known kinds", "すべて既知の種類"},
    {"{0} of a kind outside the table", "{0} 個が表にない種類"},
    {"{0} of kinds outside the table", "{0} 個が表にない種類"},
    {"no slot of a known kind", "既知の種類の枠がありません"},
    {"most slots are of unknown kinds", "ほとんどの枠が不明な種類です"},
    {"most names hold codes that are no character", "ほとんどの名前が文字でない符号を含みます"},
    {"none of the three formats; name one with --type\n",
     "三つの形式のどれでもありません。--type で形式を指定してください\n"},
    {"this reads as a directory file, which is inspected as one alone, so that its passwords "
     "stay masked\n",
     "文書ディレクトリのファイルとして読めます。パスワードを伏せたままにするため、文書ディレクトリ"
     "としてだけ調べます\n"},
    // The summary of the anomalies.
    {", ", "、"},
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

// Each English text once, and each translation with the same arguments as its English.
constexpr bool CatalogueHolds() {
  // Each entry is held against those after it, then against its own translation. A doubled key
  // matters because the hash table in messages.cpp is filled with emplace, which keeps the first
  // entry of a key and silently drops a later one: the second translation would stand here without
  // effect. The comparisons grow with the square of the table, 200 entries needing up to 19,900 of
  // them, but the compiler makes them and the run does not.
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
    // Starting at i + 1 keeps an entry from being compared with itself, which would always be
    // equal, and meets each pair once. For the last entry the loop has nothing to do, and only its
    // placeholders are looked at.
    for (std::size_t j = i + 1; j < std::size(kCatalogue); ++j) {
      // Only the English has to be unique, since it is the key. Translations may repeat, and do
      // where Japanese has no plural: "{0} record" and "{0} records" both become the same text,
      // yet both entries are needed, as SayCount looks up whichever form the count asks for. Near
      // matches are different keys too: "card file" and "a card file" stand side by side.
      if (kCatalogue[i].english == kCatalogue[j].english) return false;
    }
    // Say takes exactly one character between the braces as the number of an argument, so these
    // ten digits cover the decimal placeholders it can fill. Something like "{10}" would not be
    // one: Say finds a 0 where it expects the closing brace and leaves the text as it is. A
    // message therefore has to make do with {0} to {9}.
    for (const char digit : std::string_view("0123456789")) {
      // For the digit 1 this holds the three characters "{1}" and no terminating null, which is
      // why the view below is given its length.
      const char argument[] = {'{', digit, '}'};
      // Without the 3, the view would look for a null past the end of the array, and the constant
      // evaluation would fail. The view points into the local array, so it is good for this pass
      // of the loop only.
      const std::string_view name(argument, 3);
      // Only presence is asked, not place or number of uses, so a translation is free to reorder
      // its arguments or to name one twice. Digits that neither text uses give false on both sides
      // and pass.
      const bool english = kCatalogue[i].english.find(name) != std::string_view::npos;
      // A difference either way spoils the message. If the Japanese left out {1}, Say would drop
      // that argument without notice, and a file name or an offset would be missing. If it had a
      // {2} where the caller passes two arguments, Say would find the index out of range and print
      // "{2}" as it stands. For "{0} of {1} entries" against a text with {0} alone, the digit 0
      // agrees, and the digit 1 gives true against false and ends the check.
      if (english != (kCatalogue[i].japanese.find(name) != std::string_view::npos)) return false;
    }
  }
  // True vouches for the keys and the placeholders alone; the rest is up to whoever adds an entry.
  // A closing line break in the English belongs in the Japanese as well: the out-of-memory
  // message, for one, is written just as Translation returns it, with nothing added after it.
  return true;
}
// An entry that breaks either rule stops the build here, so nothing has to be checked when the
// program runs. This works only while both the table and the function are constexpr. The assertion
// does not tell which entry failed: look first at the ones last added, for a key already in the
// table or a placeholder found on one side only.
static_assert(CatalogueHolds());

}  // namespace

std::span<const Translated> JapaneseCatalogue() {
  // The array turns into a span that takes its length from the array's type, so a new entry needs
  // no count changed anywhere.
  return kCatalogue;
}

}  // namespace quarn::exporter
