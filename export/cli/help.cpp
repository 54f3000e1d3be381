/*
 * Builds the command-line help and the short guide in English or Japanese. The help of each
 * language is a table of paragraphs, and each paragraph carries a set of bits for the commands it
 * concerns. The public functions turn a request into such a set, and one loop joins, in table
 * order, the paragraphs that share a bit with it, putting the right opening before each usage
 * line. The two tables are kept in step by a check at compile time. The guide stands apart from
 * the tables and is returned as fixed text. All the data is constant, so calls share no changing
 * state and need no order.
 */
#include "cli/help.h"

#include <cstddef>
#include <iterator>
#include <span>

namespace quarn::exporter {
namespace {

// The commands a paragraph of the help is about, as bits of a set.
using Topics = unsigned;
// Each topic is a power of two, so that sets join with | and are tested with &. A new topic needs
// a bit of its own that no other constant here uses, the one of kWholeHelp included.
constexpr Topics kDirectory = 1;
constexpr Topics kCards = 2;
constexpr Topics kAddresses = 4;
// The unqualified name is this bit; the command of the same name is an enumerator of a scoped enum
// and has to be written Command::kConvert. The same goes for kIdentify and kInspect.
constexpr Topics kConvert = 8;
constexpr Topics kIdentify = 16;
constexpr Topics kInspect = 32;
// 1 | 2 | 4 = 7: a paragraph marked so appears in the help of each of the three export commands.
// The options that convert shares with them are marked kExports | kConvert, which is 15.
constexpr Topics kExports = kDirectory | kCards | kAddresses;
// The six command bits together, 63. Taking one out excludes a single command: kAll & ~kConvert is
// 55, which leaves the line about standard input out of the help of convert. A new command's bit
// has to be added here, or its help lacks the common paragraphs such as the exit status.
constexpr Topics kAll = kExports | kConvert | kIdentify | kInspect;
// Lies outside kAll, so HelpText has to add it by name. A paragraph with this bit alone never
// shows in the help of one command, because TopicOf returns command bits only.
constexpr Topics kWholeHelp = 64;  // what only the whole help says

// A paragraph of the help, a usage line or a piece of text, and the commands whose help shows
// it: the whole help shows them all.
struct Paragraph {
  // The paragraph is shown when this shares at least one bit with the topics asked for; one shared
  // bit is enough, and a value of 0 would never be shown.
  Topics topics;
  // Whole lines, each with its own line end. Nothing is put between paragraphs when they are
  // joined, so one that wants a blank line before it starts with a line end itself.
  std::string_view text;
  // The opening is not part of the text because which usage line comes first depends on the
  // topics: the line of inspect is the fifth in the whole help but the first, and only one, in the
  // help of inspect. Entries that leave this out are plain text.
  bool usage = false;  // begun with "Usage: " where it is the first shown, else with "  or:  "
};

// What differs between the languages: the two openings of a usage line and the table of
// paragraphs. The selection in HelpAbout is the same for both.
struct Help {
  // Put before the first usage line shown, with the space that parts it from the program's name.
  std::string_view usage;
  // Put before each usage line after the first. The English one is as wide as "Usage: ", seven
  // characters, so that the program names stand under each other.
  std::string_view orUsage;
  // A view that owns nothing: the table it points to has to outlive it, which the namespace-level
  // arrays do.
  std::span<const Paragraph> paragraphs;
};

// The same help in each language, paragraph for paragraph and line for line where the words
// allow: an option, a default or a rule added to one is added to the other (a test compares
// the options they name; the assertion below, the commands of each paragraph).
constexpr Paragraph kEnglish[] = {
    {kExports, "quarn directory|cards|addresses [OPTION]... FILE...\n", true},
    {kConvert, "quarn convert [OPTION]... PATH...\n", true},
    {kConvert, "quarn PATH... [OPTION]...\n", true},
    {kIdentify, "quarn identify FILE\n", true},
    {kInspect, "quarn inspect [--type=TYPE] FILE\n", true},
    {kAll, "Export the records of QDM data files as CSV, TSV, JSON or vCard, in UTF-8.\n"},
    {kAll & ~kConvert, "A FILE of - is standard input.\n"},
    {kAll,
     "\n"
     "Commands:\n"},
    {kDirectory, "  directory   the document list (FILENAME.QDM); passwords are shown masked\n"},
    {kCards, "  cards       the business-card file\n"},
    {kAddresses, "  addresses   the address book\n"},
    {kConvert,
     "  convert     export each data file among the PATHs, files and folders, into files of\n"
     "              its own, as the kind of file that identify finds; without the command's\n"
     "              name, and without -o, into a new folder beside the first PATH, or in the\n"
     "              documents folder where none can be made there; a folder without data\n"
     "              files is searched two levels down for the folders that hold them\n"},
    {kIdentify,
     "  identify    tell whether FILE is a card file, an address file or a document list,\n"
     "              with the evidence\n"},
    {kInspect,
     "  inspect     show the structure of FILE with byte offsets, down to where the walk stops\n"},
    {kWholeHelp, "  help        show this help, or with a COMMAND the help of that command\n"},
    {kExports | kConvert,
     "\n"
     "Options of directory, cards and addresses:\n"
     "  -f, --format=FORMAT    csv (the default), tsv, json, jsonl; for cards and addresses\n"
     "                         also vcard (vCard 3.0) and vcard4 (vCard 4.0)\n"
     "  -e, --encoding=ENC     utf-8 (the default), utf-8-bom or cp932, for csv and tsv;\n"
     "                         json, jsonl and vCard are always UTF-8\n"
     "      --newline=NL       lf or crlf: the end of each record line; crlf by default for\n"
     "                         csv, lf for tsv, json and jsonl; vCard lines always end in crlf\n"
     "      --no-header        csv and tsv: leave out the line of column names\n"
     "      --header=HEADER    csv and tsv: ascii (the default) names the columns as JSON\n"
     "                         does; ja with the names the device's own programs used, for\n"
     "                         the records layout\n"
     "      --layout=LAYOUT    csv of cards and addresses: records (the default), one column\n"
     "                         for each stored field; google, the columns that Google\n"
     "                         Contacts imports; atena, the Japanese columns of the programs\n"
     "                         that print addresses on New Year's cards, in utf-8-bom unless\n"
     "                         --encoding says otherwise (cp932 for the older ones); outlook,\n"
     "                         the columns that Outlook imports, in utf-8-bom unless\n"
     "                         --encoding says otherwise\n"
     "      --escape-formulas  csv and tsv: put a ' before each field that starts with =, +,\n"
     "                         -, @, a tab or a carriage return, so that a spreadsheet\n"
     "                         opening the file shows it as text instead of running it as a\n"
     "                         formula; for files that go to Excel, LibreOffice or Google\n"
     "                         Sheets and may hold text from others\n"
     "  -o, --output=FILE      write to FILE instead of standard output; FILE is replaced\n"
     "                         only once the export has succeeded\n"
     "      --no-clobber       refuse to replace an existing FILE of --output\n"
     "      --output-dir=DIR   vCard: write each contact to a file of its own in DIR, named\n"
     "                         after its UID, as contacts folders hold them; DIR is made\n"
     "                         if missing and must be empty\n"
     "      --category=NAME    vCard and the google and outlook layouts: the category of\n"
     "                         every contact, by default the device's application (名刺,\n"
     "                         住所録); an empty NAME leaves it off\n"
     "      --fold=FOLD        vCard: 75 (the default) folds lines at 75 octets, none\n"
     "                         writes each property on one line\n"
     "      --phones=PHONES    stored (the default) or dialable: the telephone fields of csv,\n"
     "                         tsv and json as stored, or in ASCII digits and + - ( ) where\n"
     "                         a field holds one number alone; vCard is always dialable\n"
     "      --strict           treat the first anomaly of damaged input as an error and\n"
     "                         write nothing\n"
     "      --max-anomalies=N  report at most N anomalies of each kind (default 10)\n"
     "      --all-anomalies    report every anomaly\n"
     "      --force            export a FILE that reads as another kind of file, or as none\n"},
    {kExports,
     "The records of several FILEs follow each other: after one header line, in one JSON\n"
     "document, as one list of vCards.\n"},
    {kConvert,
     "\n"
     "Options of convert:\n"
     "  -o, --output=DIR       write the files into DIR (made if need be), not the current\n"
     "                         folder; each is named after its data file: MEISHI.QDM gives\n"
     "                         MEISHI.vcf and MEISHI.csv\n"
     "  -r, --recursive        look into the folders inside the folders too\n"
     "      --merge            the contacts of all card and address files in one contacts.vcf\n"
     "                         (and contacts.csv of a layout), a person found in several\n"
     "                         files once; merged.csv lists what was joined\n"
     "  -f, --format=FORMAT    the formats to write, repeated or as a list such as vcard,csv;\n"
     "                         by default vCard 3.0 and CSV for cards and addresses, CSV for\n"
     "                         the document list, which has no vCard\n"
     "  -e, --encoding=ENC     of csv and tsv; csv is utf-8-bom by default, as Excel reads\n"
     "                         UTF-8 only with a byte order mark: utf-8 leaves it out\n"
     "      --force            replace files that exist already; an input never is\n"
     "  and the options above but --output-dir, --no-clobber and --strict, for the formats\n"
     "  they apply to\n"},
    {kInspect,
     "\n"
     "Option of inspect:\n"
     "  -t, --type=TYPE        read FILE as directory, cards or addresses\n"},
    {kAll,
     "\n"
     "  -h, --help             show this help and exit\n"
     "  -V, --version          show the version and exit\n"},
    {kExports | kConvert,
     "\n"
     "Anomalies of damaged input (a record cut short, an item past its record end, a packet\n"
     "failure, an unknown item type, a code that is no character) are reported on standard\n"
     "error with their byte offsets as they are found, the first 10 of each kind unless\n"
     "--max-anomalies or --all-anomalies says otherwise, followed by a summary line with the\n"
     "count of each kind.\n"},
    {kAll,
     "\n"
     "Exit status: 0 on success; 1 for a usage error, a file that cannot be read or output\n"
     "that cannot be written; 2 for damaged input, whose output is therefore partial (with\n"
     "--strict: not written), for a file that reads as another kind than the command's, or\n"
     "as none, and from identify for a file that is no card file, address file or document\n"
     "list intact. convert exits with 2 when a data file is damaged, when a FILE it was given\n"
     "is no data file, or when it converts nothing, having found no data file; the files of\n"
     "a folder that are no data files are listed as skipped. A data file whose outputs exist\n"
     "is not converted and listed so, and is no failure: run again into the same folder,\n"
     "convert exits with 0 when all is well.\n"},
};

// Entry i here stands for entry i of kEnglish, with the same topics and the same usage flag, so a
// paragraph is added, moved or removed in both tables at once. The assertion below does not read
// the words: an option missing from one text still compiles. Line breaks inside a paragraph may
// differ between the two.
constexpr Paragraph kJapanese[] = {
    {kExports, "quarn directory|cards|addresses [オプション]... ファイル...\n", true},
    {kConvert, "quarn convert [オプション]... パス...\n", true},
    {kConvert, "quarn パス... [オプション]...\n", true},
    {kIdentify, "quarn identify ファイル\n", true},
    {kInspect, "quarn inspect [--type=種類] ファイル\n", true},
    {kAll, "QDM のデータファイルのレコードを CSV、TSV、JSON、vCard で UTF-8 に書き出します。\n"},
    {kAll & ~kConvert, "ファイルに - を指定すると標準入力を読みます。\n"},
    {kAll,
     "\n"
     "コマンド:\n"},
    {kDirectory, "  directory   文書の一覧 (FILENAME.QDM)。パスワードは伏せて書きます\n"},
    {kCards, "  cards       名刺ファイル\n"},
    {kAddresses, "  addresses   住所録\n"},
    {kConvert,
     "  convert     パス (ファイルとフォルダー) の中のデータファイルを、identify で分かる\n"
     "              種類として、それぞれのファイルに書き出します。コマンド名も -o も\n"
     "              なければ、最初のパスの隣に作る新しいフォルダーに、そこに作れなければ\n"
     "              ドキュメントのフォルダーに書き出します。データファイルのないフォルダー\n"
     "              は、二段下までデータファイルのあるフォルダーを探します\n"},
    {kIdentify,
     "  identify    ファイルが名刺ファイル、住所録ファイル、文書の一覧のどれかを根拠\n"
     "              とともに示します\n"},
    {kInspect,
     "  inspect     ファイルの構造をバイト位置とともに、読み取りが止まるところまで示します\n"},
    {kWholeHelp, "  help        この説明を、コマンドを付ければそのコマンドの説明を示します\n"},
    {kExports | kConvert,
     "\n"
     "directory、cards、addresses のオプション:\n"
     "  -f, --format=形式      csv (既定)、tsv、json、jsonl。cards と addresses では\n"
     "                         vcard (vCard 3.0) と vcard4 (vCard 4.0) も\n"
     "  -e, --encoding=符号化  csv と tsv の utf-8 (既定)、utf-8-bom、cp932。\n"
     "                         json、jsonl、vCard は常に UTF-8\n"
     "      --newline=改行     lf か crlf: レコードの行末。既定は csv で crlf、\n"
     "                         tsv、json、jsonl で lf。vCard の行末は常に crlf\n"
     "      --no-header        csv と tsv: 列名の行を書きません\n"
     "      --header=見出し    csv と tsv: ascii (既定) は JSON と同じ列名、ja は装置の\n"
     "                         プログラムが使った日本語の列名 (records の配置で)\n"
     "      --layout=配置      cards と addresses の csv: records (既定) は保存された\n"
     "                         欄ごとに一列。google は Google コンタクトが読み込む列。\n"
     "                         atena は年賀状の宛名を印刷するプログラムの日本語の列で、\n"
     "                         --encoding の指定がなければ utf-8-bom (古いものには\n"
     "                         cp932)。outlook は Outlook が読み込む列で、--encoding の\n"
     "                         指定がなければ utf-8-bom\n"
     "      --escape-formulas  csv と tsv: =、+、-、@、タブ、復帰で始まる欄の前に ' を\n"
     "                         置き、ファイルを開いた表計算ソフトが数式として実行せずに\n"
     "                         文字として示すようにします。Excel、LibreOffice、\n"
     "                         Google スプレッドシートで開く、他人の書いた文字を含む\n"
     "                         ファイルに\n"
     "  -o, --output=ファイル  標準出力ではなくファイルに書きます。書き出しが成功して\n"
     "                         はじめてファイルを置き換えます\n"
     "      --no-clobber       --output のファイルがあれば置き換えません\n"
     "      --output-dir=フォルダー\n"
     "                         vCard: 連絡先ごとにフォルダーの中の、UID を名前とする\n"
     "                         ファイルに書きます (連絡先のフォルダーと同じ形)。\n"
     "                         フォルダーはなければ作り、\n"
     "                         空でなければなりません\n"
     "      --category=分類    vCard と google、outlook の配置: 各連絡先の分類。既定は\n"
     "                         装置のアプリケーション (名刺、住所録)。空にすると\n"
     "                         付けません\n"
     "      --fold=折り返し    vCard: 75 (既定) は 75 オクテットで行を折り返し、none は\n"
     "                         各プロパティを一行に書きます\n"
     "      --phones=電話      stored (既定) か dialable: csv、tsv、json の電話番号の欄を\n"
     "                         保存されたままか、一つの番号だけの欄を ASCII の数字と\n"
     "                         + - ( ) で書きます。vCard は常に dialable\n"
     "      --strict           壊れた入力の最初の異常をエラーとし、\n"
     "                         何も書きません\n"
     "      --max-anomalies=N  異常を種類ごとに最大 N 件報告します (既定 10)\n"
     "      --all-anomalies    異常をすべて報告します\n"
     "      --force            別の種類の、またはどの種類でもないファイルも書き出します\n"},
    {kExports,
     "複数のファイルのレコードは続けて書きます: 見出し行は一つ、JSON は一つの文書、\n"
     "vCard は一続きです。\n"},
    {kConvert,
     "\n"
     "convert のオプション:\n"
     "  -o, --output=フォルダー\n"
     "                         現在のフォルダーではなくそのフォルダー (なければ作ります)\n"
     "                         に書きます。\n"
     "                         名前はデータファイルから: MEISHI.QDM から MEISHI.vcf と\n"
     "                         MEISHI.csv\n"
     "  -r, --recursive        フォルダーの中のフォルダーも見ます\n"
     "      --merge            すべての名刺と住所録の連絡先を一つの contacts.vcf (と\n"
     "                         レイアウトの contacts.csv) に、いくつものファイルにいる\n"
     "                         人は一人に。merged.csv に一つにしたものを並べます\n"
     "  -f, --format=形式      書く形式。繰り返すか vcard,csv のように並べます。既定は\n"
     "                         名刺と住所録で vCard 3.0 と CSV、vCard のない文書の\n"
     "                         一覧で CSV\n"
     "  -e, --encoding=符号化  csv と tsv の文字コード。Excel は UTF-8 をバイト順マーク\n"
     "                         付きでしか読まないので、csv の既定は utf-8-bom。utf-8 で\n"
     "                         マークを付けません\n"
     "      --force            すでにあるファイルを置き換えます。入力ファイルは置き換え\n"
     "                         ません\n"
     "  ほかに上のオプション (--output-dir、--no-clobber、--strict を除く) が、\n"
     "  その形式に使えます\n"},
    {kInspect,
     "\n"
     "inspect のオプション:\n"
     "  -t, --type=種類        ファイルを directory、cards、addresses として読みます\n"},
    {kAll,
     "\n"
     "  -h, --help             この説明を表示して終了します\n"
     "  -V, --version          版を表示して終了します\n"},
    {kExports | kConvert,
     "\n"
     "壊れた入力の異常 (途中で切れたレコード、レコードの終わりを越える項目、パケットの\n"
     "失敗、不明な項目種、文字でない符号) は、見つかるたびにバイト位置とともに標準エラーに\n"
     "報告します。--max-anomalies か --all-anomalies の指定がなければ種類ごとに最初の\n"
     "10 件です。最後に種類ごとの件数を一行で示します。\n"},
    {kAll,
     "\n"
     "終了ステータス: 成功で 0。使い方の誤り、読めないファイル、書けない出力で 1。壊れた\n"
     "入力 (出力は部分的、--strict では書きません)、コマンドとは別の種類のファイルや\n"
     "どの種類でもないファイル、identify で名刺ファイル、住所録ファイル、文書の一覧の\n"
     "どれでもないか壊れたファイルで 2。convert はデータファイルが壊れているか、指定した\n"
     "ファイルがデータファイルでないか、データファイルが見つからず何も変換しなかったとき\n"
     "2。フォルダーの中のデータファイルでないファイルは飛ばしたと示します。出力がすでに\n"
     "あるデータファイルは変換せずにそう示し、失敗とはしません: 同じフォルダーにもう一度\n"
     "実行すると、ほかに問題がなければ 0 で終わります。\n"},
};

// Each paragraph of the one help is about the same commands as its translation.
constexpr bool ParagraphsMatch() {
  // Compared first because the loop uses one index for both tables; with a shorter Japanese table
  // it would read past the end.
  if (std::size(kEnglish) != std::size(kJapanese)) return false;
  for (std::size_t i = 0; i < std::size(kEnglish); ++i) {
    // Compared position by position, so the same paragraphs in another order fail too, unless the
    // ones swapped have equal topics and usage flags.
    if (kEnglish[i].topics != kJapanese[i].topics) return false;
    // A flag set in one language only would give that language an opening such as "Usage: " before
    // plain text, or leave a usage line without one.
    if (kEnglish[i].usage != kJapanese[i].usage) return false;
  }
  return true;
}
// Evaluated by the compiler: tables that have drifted apart stop the build, and nothing is checked
// at run time.
static_assert(ParagraphsMatch());

// The order matters, as HelpIn picks by index: English is 0 and Japanese is 1. The arrays become
// spans here, which carry their own lengths, so tables can grow without a count to update.
constexpr Help kHelps[] = {{"Usage: ", "  or:  ", kEnglish}, {"使い方: ", "  または: ", kJapanese}};

// Any language but Japanese gets the English help. The reference is to constant data that lasts as
// long as the program, so the caller may keep it.
const Help& HelpIn(Language language) {
  return kHelps[language == Language::kJapanese ? 1 : 0];
}

// The paragraphs about any of `topics`, each usage line after the first begun as a further one.
std::string HelpAbout(Language language, Topics topics) {
  // Chosen once, so that the openings and the paragraphs come from the same language.
  const Help& help = HelpIn(language);
  std::string text;
  // Remembers whether a usage line has been written in this call, which is not the same as being
  // at the first entry of the table, since earlier entries may have been passed over.
  bool usageShown = false;
  for (const Paragraph& paragraph : help.paragraphs) {
    // For cards, topics is 2: an entry marked 15 gives 2 and is kept, one marked kConvert gives 8
    // & 2 = 0 and is passed over. Table order is the order of the output, whatever the topics.
    if ((paragraph.topics & topics) == 0) continue;
    // Reads usageShown before the next line updates it; the other way round, even the first usage
    // line would begun as a further one. For convert, the two usage lines come out as "Usage:
    // quarn convert ..." and "  or:  quarn PATH... ...".
    if (paragraph.usage) text += usageShown ? help.orUsage : help.usage;
    // Once true it stays true, also across the plain paragraphs that follow.
    usageShown = usageShown || paragraph.usage;
    text += paragraph.text;
  }
  return text;
}

// The topic of the command, of the file type that an export command names.
Topics TopicOf(Command command, FileType exported) {
  // The three commands with a topic of their own return at once, and `exported` is not looked at
  // for them. Only kExport goes on to the second switch, because the one command value stands for
  // three commands on the command line.
  switch (command) {
    case Command::kExport:
      break;
    case Command::kConvert:
      return kConvert;
    case Command::kIdentify:
      return kIdentify;
    case Command::kInspect:
      return kInspect;
  }
  // Tells the export commands apart by file type: cards gives 2, the document list 1.
  switch (exported) {
    case FileType::kDirectory:
      return kDirectory;
    case FileType::kCards:
      return kCards;
    case FileType::kAddresses:
      // Leaves the switch for the return below it, which gives the function a value on every path.
      break;
  }
  return kAddresses;
}

// A text of its own, outside the paragraph tables, so the assertion does not cover it and a change
// has to be carried over to kJapaneseGuide by hand. Dropping a folder on a program in Explorer
// starts it with the folder's path as argument, which is the "quarn PATH..." form of the help,
// without a command name.
constexpr std::string_view kEnglishGuide =
    "quarn converts the files copied off the device into contacts (vCard) and\n"
    "spreadsheets (CSV).\n"
    "\n"
    "In Explorer, drop the device folder onto quarn.EXE: the exports go into a new\n"
    "folder beside it. Or open quarn.html, which lies beside this program, in your\n"
    "web browser and drop the files on the page.\n"
    "\n"
    "README.txt tells more; in a Command Prompt, 'quarn --help' lists every command.\n";

// Says the same as kEnglishGuide in the same order: what the program does, the two ways to use it,
// and where to read more. The names of the files and the command 'quarn --help' have to stay the
// same in both.
constexpr std::string_view kJapaneseGuide =
    "quarn は、装置からコピーしたファイルを連絡先 (vCard) と表計算 (CSV) の\n"
    "ファイルに変換します。\n"
    "\n"
    "エクスプローラーで、装置のフォルダーを quarn.EXE の上にドロップしてください。\n"
    "変換したファイルは、その隣にできる新しいフォルダーに入ります。または、この\n"
    "プログラムの隣にある quarn.html をブラウザーで開き、ファイルをページに\n"
    "ドロップしてください。\n"
    "\n"
    "詳しくは README.txt にあります。コマンドプロンプトでは 'quarn --help' で\n"
    "すべてのコマンドが分かります。\n";

}  // namespace

// The topics are 63 | 64 = 127, every bit defined here, so no paragraph of the tables is left out.
// Of the five usage lines, the first gets the usage opening and the other four the further one.
std::string HelpText(Language language) {
  return HelpAbout(language, kAll | kWholeHelp);
}

// Asks for a single bit, so the paragraphs marked kAll come along with the command's own: under
// the "Commands:" heading only the line of this command is left. The usage line of an export
// command still names all three, since they share one entry.
std::string CommandHelp(Language language, Command command, FileType exported) {
  return HelpAbout(language, TopicOf(command, exported));
}

// Falls back to English for any other language, as HelpIn does. The view is of a string literal,
// so it stays valid and nothing is copied.
std::string_view GuideText(Language language) {
  return language == Language::kJapanese ? kJapaneseGuide : kEnglishGuide;
}

}  // namespace quarn::exporter
