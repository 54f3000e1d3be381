// quarn's messages in Japanese where the environment asks for it: the help, the usage errors,
// the refusal of a file of another format and convert's report; English otherwise. A Windows
// program under wine takes the language of its user interface from LC_MESSAGES.
#include "base/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture.h"
#include "golden.h"
#include "writers/outputs.h"

namespace quarn {
namespace {

using testing::ExpectResult;
using testing::ProgramResult;
using testing::Quoted;
using testing::QuotedPath;
using testing::RunProgram;
using testing::RunSetup;
using testing::SamplePath;
using testing::ShownPath;
using testing::TempFile;

ProgramResult RunIn(const std::vector<std::string>& environment,
                    const std::vector<std::string>& args, const std::string& directory = "") {
  RunSetup setup;
  setup.environment = environment;
  setup.directory = directory;
  return RunProgram(quarn_PATH, args, setup);
}

const std::vector<std::string> kJapanese = {"LC_MESSAGES=ja_JP.UTF-8"};

TEST(JapaneseMessagesTest, HelpAndUsageErrors) {
  const ProgramResult help = RunIn(kJapanese, {"--help"});
  EXPECT_EQ(help.out.rfind(("使い方: quarn directory|cards|addresses [オプション]... "
                            "ファイル...\n"),
                           0),
            0u);
  EXPECT_EQ(help.status, 0);
  ExpectResult(RunIn(kJapanese, {}), {"",
                                      ("quarn: コマンドがありません\n"
                                       "詳しくは 'quarn --help' を実行してください。\n"),
                                      1});
  ExpectResult(RunIn(kJapanese, {"cards", "--colour", "f"}),
               {"",
                "quarn: " + Quoted("--colour") + " というオプションはありません\n" +
                    "詳しくは 'quarn --help' を実行してください。\n",
                1});
}

TEST(JapaneseMessagesTest, FileOfAnotherFormat) {
  const std::string file = SamplePath("ADDRESS.QDM");
  ExpectResult(RunIn(kJapanese, {"cards", file}),
               {"",
                "quarn: " + ShownPath(file) +
                    (": 住所録ファイルとして読めます。何も書きませんでした: "
                     "'quarn addresses' を使うか、--force で名刺ファイルとして"
                     "読みます\n"),
                2});
}

// The damage as it is found, then its summary.
TEST(JapaneseMessagesTest, DamageSummary) {
  const TempFile file(fixture::BuildFixture("zeros 62 record { item 0x13 \"乙\" }"));
  const std::string prefix = "quarn: " + ShownPath(file.path()) + ": ";
  ExpectResult(RunIn(kJapanese, {"cards", "-f", "tsv", "--no-header", file.path()}),
               {"\t\t\t乙" + std::string(11, '\t') + "\n",
                prefix +
                    "オフセット 70: 名刺の終わりを示す長さ 0 のレコードがないままデータが終わって"
                    "います\n" +
                    prefix + "1 件を読み、1 件を書きました。異常 1 件: 終わりの印の欠落 1 件\n",
                2});
}

// Kinds of damage listed in the summary with the Japanese list mark between them.
TEST(JapaneseMessagesTest, SummaryOfSeveralKinds) {
  const TempFile file(testing::ReadBinaryFile(SamplePath("ADDRESS.QDM")).substr(0, 300));
  const ProgramResult result = RunIn(kJapanese, {"addresses", "-f", "tsv", file.path()});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(
      result.err.ends_with(": 2 件を読み、2 件を書きました。異常 3 件: ファイルヘッダの損傷 "
                           "1 件、データの終わりで切れた部分 2 件\n"))
      << result.err;
}

TEST(JapaneseMessagesTest, ConvertReport) {
  const TempFile place(fixture::BuildFixture("raw 01 02 03"), "NOTES.QDM");
  std::filesystem::copy_file(SamplePath("MEISHI.QDM"), place.dir() + "/MEISHI.QDM");
  ExpectResult(RunIn(kJapanese, {"convert", "MEISHI.QDM", "NOTES.QDM", "-o", "out"}, place.dir()),
               {("MEISHI.QDM: 名刺ファイル、3 件: " + ShownPath("out/MEISHI.vcf") + ", " +
                 ShownPath("out/MEISHI.csv") +
                 "\nNOTES.QDM: 飛ばしました: "
                 "名刺ファイル、住所録ファイル、文書の一覧のどれでもないファイル\n"),
                "", 2});
}

TEST(JapaneseMessagesTest, ConvertBesideNamesTheFolder) {
  const TempFile place("", "notes.txt");
  std::filesystem::create_directory(place.dir() + "/dev");
  std::filesystem::copy_file(SamplePath("MEISHI.QDM"), place.dir() + "/dev/MEISHI.QDM");
  ExpectResult(RunIn(kJapanese, {"dev"}, place.dir()),
               {ShownPath("dev/MEISHI.QDM") + ": 名刺ファイル、3 件: " +
                    ShownPath("dev-quarn/MEISHI.vcf") + ", " + ShownPath("dev-quarn/MEISHI.csv") +
                    "\n書き出したファイルは " + Quoted("dev-quarn") + " にあります\n",
                "", 0});
}

// The device's folder found below the folder given, and a mistyped command, in Japanese.
TEST(JapaneseMessagesTest, DeviceFoundBelowAndCommandMistyped) {
  const TempFile place("", "notes.txt");
  std::filesystem::create_directories(place.dir() + "/drive/dev");
  std::filesystem::copy_file(SamplePath("MEISHI.QDM"), place.dir() + "/drive/dev/MEISHI.QDM");
  ExpectResult(RunIn(kJapanese, {"drive"}, place.dir()),
               {"装置のファイルが " + QuotedPath("drive/dev") + " にありました\n" +
                    ShownPath("drive/dev/MEISHI.QDM") +
                    ": 名刺ファイル、3 件: " + ShownPath("drive/dev-quarn/MEISHI.vcf") + ", " +
                    ShownPath("drive/dev-quarn/MEISHI.csv") + "\n書き出したファイルは " +
                    QuotedPath("drive/dev-quarn") + " にあります\n",
                "", 0});
  ExpectResult(RunIn(kJapanese, {"convrt", "drive"}, place.dir()),
               {"",
                "quarn: " + Quoted("convrt") + " というファイルやフォルダーはありません。" +
                    Quoted("convert") +
                    " のことですか？\n"
                    "詳しくは 'quarn --help' を実行してください。\n",
                1});
}

#ifndef QUARN_TEST_WINDOWS_PROGRAMS
// The system's reason for a failure, in Japanese too: here a loop of links on the way to the
// output.
TEST(JapaneseMessagesTest, SystemReasonOfALinkLoop) {
  const TempFile file(fixture::BuildFixture("zeros 62 record { item 0x13 \"甲\" } u16 0"));
  std::filesystem::create_symlink("loop", file.dir() + "/loop");
  ExpectResult(
      RunIn(kJapanese, {"cards", "-o", "loop/out.csv", file.path()}, file.dir()),
      {"", "quarn: 'loop/out.csv' を書き込み用に開けません: シンボリックリンクの段数が多すぎます\n",
       1});
}
#endif

// The English words of a Japanese line that are no name, option, value or format: none once the
// names that the messages echo (the paths of the run, whatever is quoted) are taken out.
std::string EnglishIn(std::string line, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    for (std::size_t at; (at = line.find(path)) != std::string::npos;) line.erase(at, path.size());
  }
  line = std::regex_replace(line, std::regex("'[^']*'|\"[^\"]*\"|0x[0-9a-fA-F]+"), "");
  line = std::regex_replace(line, std::regex("(^|[^\\w-])--?[a-z][\\w-]*(=[^ ]*)?"), "$1");
  // Names of formats, layouts, programs, encodings, keys and commands, and the values of the
  // options.
  static const std::regex kNames = [] {
    std::string names =
        "quarn|directory|cards|addresses|convert|identify|inspect|help|QDM|MEISHI|ADDRESS|"
        "FILENAME|CSV|TSV|JSON|vCard|vcf|UTF|utf|BOM|bom|cp932|Shift|JIS|GiB|FFFD|UID|ASCII|"
        "ascii|ja|lf|crlf|stored|dialable|none|Excel|LibreOffice|Google|Outlook|Enter|contacts|"
        "merged|[A-Z]";
    for (const exporter::FormatTraits& row : exporter::kFormatTraits)
      names += "|" + std::string(row.name);
    for (const exporter::LayoutTraits& row : exporter::kLayoutTraits)
      names += "|" + std::string(row.name);
    return std::regex(names);
  }();
  std::string english;
  const std::regex word("[A-Za-z][A-Za-z0-9_]*");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator();
       ++it) {
    if (!std::regex_match(it->str(), kNames)) english += " " + it->str();
  }
  return english;
}

void ExpectNoEnglishLine(const std::string& text, const std::vector<std::string>& paths) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(EnglishIn(line, paths), "") << line;
  }
}

// A call that fails or warns, on a fixture where FILE stands in the arguments; DIR is the fixture's
// folder, MEISHI the sample card file.
struct FailingCall {
  std::vector<std::string> args;
  std::string fixture = "zeros 62 record { item 0x13 \"甲\" } u16 0";
  std::string name = "input.qdm";
};

std::vector<FailingCall> FailingCalls() {
  std::vector<FailingCall> calls = {
      // Usage errors.
      {{}},
      {{"cards"}},
      {{"convert"}},
      {{"frobnicate", "FILE"}},
      {{"cards", "--format=docx", "FILE"}},
      {{"cards", "--max-anomalies=many", "FILE"}},
      {{"cards", "--f", "FILE"}},
      {{"cards", "-x", "FILE"}},
      {{"cards", "--strict=yes", "FILE"}},
      {{"cards", "FILE", "--format"}},
      {{"cards", "FILE", "-f"}},
      {{"cards", "-f", "csv", "-f", "json", "FILE"}},
      {{"directory", "-f", "vcard", "FILE"}},
      {{"cards", "-f", "json", "-e", "cp932", "FILE"}},
      {{"cards", "-f", "vcard", "--newline=lf", "FILE"}},
      {{"cards", "-f", "json", "--no-header", "FILE"}},
      {{"cards", "-f", "json", "--header=ja", "FILE"}},
      {{"cards", "-f", "json", "--escape-formulas", "FILE"}},
      {{"cards", "--no-clobber", "FILE"}},
      {{"cards", "--fold=none", "FILE"}},
      {{"cards", "--output-dir=out", "FILE"}},
      {{"cards", "-f", "vcard", "--output-dir=out", "-o", "x.vcf", "FILE"}},
      {{"cards", "-f", "tsv", "--layout=google", "FILE"}},
      {{"cards", "--layout=google", "--header=ja", "FILE"}},
      {{"cards", "--layout=google", "--phones=dialable", "FILE"}},
      {{"cards", "-f", "vcard", "--phones=dialable", "FILE"}},
      {{"cards", "-", "-"}},
      {{"cards", "--type=cards", "FILE"}},
      {{"cards", "-r", "FILE"}},
      {{"cards", "--max-anomalies=1", "--all-anomalies", "FILE"}},
      {{"identify", "-f", "csv", "FILE"}},
      {{"identify", "FILE", "FILE"}},
      {{"convert", "-f", "vcard,vcard4", "FILE"}},
      {{"convert", "-f", "json", "-e", "cp932", "FILE"}},
      {{"convert", "-f", "vcard", "--newline=lf", "FILE"}},
      {{"convert", "-f", "vcard", "--phones=dialable", "FILE"}},
      {{"convert", "-f", "csv", "--fold=none", "FILE"}},
      {{"convert", "-f", "json", "--layout=google", "FILE"}},
      {{"convert", "--strict", "FILE"}},
      {{"convert", "-"}},
      // Files that cannot be read or written, or are refused.
      {{"cards", "DIR/missing.QDM"}},
      {{"cards", "DIR"}},
      {{"cards", "FILE"},
       "zeros 16 datalength { zeros 32 packet 1 6 { item 0 \"名\" item 0 \"\" "
       "item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" } }"},
      {{"cards", "FILE"}, "raw 23 20 51 75 61 72 6e 0a"},
      {{"cards", "FILE"}, "entry 0x06 \"報告\" \"ab\""},
      {{"cards", "--strict", "FILE"}, "zeros 62 record { item 0x13 \"甲\" }"},
      {{"addresses", "--force", "MEISHI"}},
      {{"cards", "-o", "DIR/none/out.csv", "FILE"}},
      {{"cards", "-o", "FILE", "FILE"}},
      {{"cards", "--no-clobber", "-o", "FILE", "MEISHI"}},
      {{"cards", "-f", "vcard", "--output-dir=DIR", "MEISHI"}},
      {{"cards", "-f", "vcard", "--output-dir=FILE", "MEISHI"}},
      {{"convert", "MEISHI", "-o", "DIR"}, "", "MEISHI.vcf"},
      {{"convert", "FILE"}, "raw 01 02 03"},
      {{"cards", "-f", "vcard", "FILE"},
       "zeros 62 record { item 0x13 \"名\" } record { item 0x13 \"\" } u16 0"},
      // identify's verdicts, and inspect's refusals.
      {{"identify", "MEISHI"}},
      {{"identify", "FILE"},
       "zeros 16 datalength { zeros 32 packet 1 6 { item 0 \"名\" "
       "item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" } }"},
      {{"identify", "FILE"}, "entry 0x06 \"報告\" \"ab\" entry 0x41 \"住所\" \"cd\""},
      {{"identify", "FILE"}, "zeros 62 record { item 0x13 \"甲\" } u16 8"},
      {{"identify", "FILE"}, "zeros 62 record { item 0x13 \"甲\" } u16 0 raw 01 02"},
      {{"identify", "FILE"}, "raw 01 02 03"},
      {{"identify", "FILE"}, "zeros 62 record { item 0x05 \"五\" item 0x07 \"部\" } u16 0"},
      {{"identify", "FILE"}, ""},
      {{"inspect", "FILE"}, "raw 01 02 03"},
      {{"inspect", "--type=cards", "FILE"}, "entry 0x06 \"報告\" \"ab\""},
      // Each kind of anomaly.
      {{"cards", "FILE"}, "zeros 62 record { item 0x13 \"甲\" }"},
      {{"cards", "FILE"}, "zeros 62 u16 20 item 0x12 \"社\" raw 08 00 13 00 24 22"},
      {{"cards", "FILE"}, "zeros 62 u16 6 item 0x13 \"山田\" u16 0"},
      {{"cards", "FILE"}, "zeros 62 record { item 0x05 \"五\" item 0x15 \"部\" } u16 0"},
      {{"cards", "--force", "FILE"},
       "zeros 62 record { item 0x13 { codes 2422 0041 7E7E raw 30 } item 0x11 { raw 41 7f } } "
       "u16 0"},
      {{"cards", "--force", "FILE"}, "zeros 62 record { item 0x13 { codes 7E7E } } u16 0"},
      {{"cards", "--force", "FILE"}, "zeros 30"},
      {{"addresses", "FILE"},
       "zeros 16 datalength { zeros 32 packet 2 6 { item 0 \"名\" item 0 \"社\" item 0 \"\" "
       "item 0 \"\" item 0 \"\" item 0 \"\" } }"},
      {{"addresses", "--force", "FILE"},
       "zeros 16 datalength { zeros 32 packet 2 6 { item 0 \"名\" item 0 \"社\" } } truncate 67"},
      {{"addresses", "--force", "FILE"}, "zeros 16 u16 10 zeros 32"},
      {{"addresses", "--force", "FILE"},
       "zeros 16 datalength { zeros 32 packet 1 6 len=8 { item 0 \"名\" item 0 \"\" item 0 \"\" "
       "item 0 \"\" item 0 \"\" item 0 \"\" } }"},
      {{"addresses", "--force", "FILE"},
       "zeros 16 datalength len=40 { zeros 32 packet 1 6 { item 0 \"名\" item 0 \"\" "
       "item 0 \"\" item 0 \"\" item 0 \"\" item 0 \"\" } }"},
      {{"directory", "FILE"}, "entry 0x06 \"報告\" \"ab\" entry 0xF1 \"住所\" \"\" truncate 40"},
      {{"cards", "--max-anomalies=0", "--force", "FILE"},
       "zeros 62 record { item 0x05 \"五\" item 0x15 \"部\" } u16 0"},
  };
  // Two repeated columns, and more records without text than are named one by one.
  calls.push_back({{"cards", "FILE"},
                   "zeros 62 record { item 0x13 \"甲\" item 0x13 \"乙\" item 0x13 \"丙\" } u16 0"});
  std::string empty = "zeros 62 record { item 0x13 \"名\" }";
  for (int i = 0; i < 11; ++i) empty += " record { item 0x13 \"\" }";
  calls.push_back({{"cards", "-f", "vcard", "FILE"}, empty + " u16 0"});
#ifndef QUARN_TEST_WINDOWS_PROGRAMS
  // The text of the file system's error is the system's own on Windows.
  calls.push_back({{"convert", "MEISHI", "-o", "FILE/out"}});
  calls.push_back({{"cards", "MEISHI", "-o", "/proc/version"}});
#endif
  return calls;
}

// Whatever quarn says on standard error, it says in Japanese: no line is left in English.
// The paths of a run as a transcript names them, so that it reads the same on every run.
std::string Transcribed(std::string text,
                        const std::vector<std::pair<std::string, std::string>>& names) {
  // quarn.EXE's backslashes and double quotes, in the forms of the POSIX programs' transcript.
  if (testing::kWindowsPrograms) {
    std::replace(text.begin(), text.end(), '\\', '/');
    std::replace(text.begin(), text.end(), '"', '\'');
  }
  for (const auto& [path, name] : names) {
    for (std::size_t at; (at = text.find(path)) != std::string::npos;)
      text.replace(at, path.size(), name);
  }
  return text;
}

// And each is the Japanese of messages.ja.txt, the transcript of every call, where a reader
// of Japanese reviews a change of the catalogue.
TEST(JapaneseMessagesTest, NoMessageIsLeftInEnglish) {
  std::string transcript;
  for (const FailingCall& call : FailingCalls()) {
    const TempFile file(fixture::BuildFixture(call.fixture), call.name);
    std::vector<std::string> args;
    for (const std::string& arg : call.args) {
      args.push_back(std::regex_replace(
          std::regex_replace(
              std::regex_replace(arg, std::regex("^MEISHI$"), SamplePath("MEISHI.QDM")),
              std::regex("FILE"), file.path()),
          std::regex("DIR"), file.dir()));
    }
    const ProgramResult result = RunIn(kJapanese, args, file.dir());
    std::string called = "quarn";
    for (const std::string& arg : call.args) called += " " + arg;
    SCOPED_TRACE(called + "\n" + result.err);
    EXPECT_NE(result.err + result.out, "");
    const std::vector<std::string> paths = {
        ShownPath(file.path()), ShownPath(SamplePath("MEISHI.QDM")), ShownPath(file.dir())};
    ExpectNoEnglishLine(result.err, paths);
    // The export commands write records there, the others their messages.
    const std::string command = call.args.empty() ? "" : call.args[0];
    const bool exports = command == "directory" || command == "cards" || command == "addresses";
    if (!exports) ExpectNoEnglishLine(result.out, paths);
    transcript += Transcribed(
        "$ " + called + "\n" + result.err + (exports ? "" : result.out),
        {{file.path(), "FILE"}, {SamplePath("MEISHI.QDM"), "MEISHI"}, {file.dir(), "DIR"}});
  }
#ifdef QUARN_TEST_WINDOWS_PROGRAMS
  // The calls whose reason is the system's own are not made there (FailingCalls): the
  // transcript is the golden one up to the first of them.
  const std::string golden = testing::ReadBinaryFile(testing::GoldenPath("messages.ja.txt"));
  EXPECT_EQ(
      testing::Escaped(transcript),
      testing::Escaped(golden.substr(0, golden.find("$ quarn convert MEISHI -o FILE/out\n"))));
#else
  testing::ExpectGolden(transcript, "messages.ja.txt");
#endif
}

// The help in Japanese, whole and of each command, names no English word but the names of the
// commands, options, values and formats.
TEST(JapaneseMessagesTest, HelpHoldsNoEnglish) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"help"}, {"help", "cards"}, {"help", "convert"}}) {
    const ProgramResult help = RunIn(kJapanese, args);
    EXPECT_EQ(help.status, 0);
    ExpectNoEnglishLine(help.out, {});
  }
}

// identify's verdict and its evidence in Japanese; inspect's listing stays as it is in English,
// the anomalies among its lines too.
TEST(JapaneseMessagesTest, IdentifyAndInspect) {
  const TempFile file(fixture::BuildFixture("zeros 62 record { item 0x13 \"甲\" }"));
  ExpectResult(RunIn(kJapanese, {"identify", file.path()}),
               {"壊れた名刺ファイル: 62 バイトのヘッダ、レコード 1 件。最初の異常はオフセット 70: "
                "名刺の終わりを示す長さ 0 のレコードがないままデータが終わっています\n",
                "", 2});
  for (const char* sample : {"MEISHI.QDM", "ADDRESS.QDM"}) {
    EXPECT_EQ(RunIn(kJapanese, {"inspect", SamplePath(sample)}),
              RunProgram(quarn_PATH, {"inspect", SamplePath(sample)}));
  }
  EXPECT_EQ(RunIn(kJapanese, {"inspect", file.path()}),
            RunProgram(quarn_PATH, {"inspect", file.path()}));
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set decides; Linux only, as LC_ALL sets the
// code page of a program under wine as well.
#ifndef QUARN_TEST_WINDOWS_PROGRAMS
TEST(JapaneseMessagesTest, TheFirstVariableSetDecides) {
  const std::vector<std::string> noLanguage = {"LC_MESSAGES", "LC_ALL", "LANG"};
  for (const auto& [environment, japanese] : std::vector<std::pair<std::vector<std::string>, bool>>{
           {{"LC_MESSAGES", "LANG=ja_JP.UTF-8"}, true},
           {{"LC_ALL=C", "LC_MESSAGES=ja_JP.UTF-8"}, false},
           {{"LC_ALL=ja_JP.eucJP", "LANG=C"}, true},
           {{"LC_MESSAGES=", "LANG=en_US.UTF-8"}, false},
           {{"LC_ALL=", "LC_MESSAGES=ja_JP.UTF-8"}, true},
           {{"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"}, true},
           {noLanguage, false}}) {
    const ProgramResult result = RunIn(environment, {"identify"});
    EXPECT_EQ(result.err.starts_with("quarn: ファイルの指定がありません\n"), japanese)
        << result.err;
  }
}
#endif

// The reasons the system gives that quarn passes on read in Japanese, whichever it meets.
TEST(JapaneseMessagesTest, SystemReasonsHaveTheirTranslation) {
#ifdef _WIN32
  GTEST_SKIP() << "the C runtime's texts are its own";
#else
  const exporter::Language before = exporter::MessageLanguage();
  exporter::SetMessageLanguage(exporter::Language::kJapanese);
  for (const int reason :
       {ENOENT,       EACCES, EISDIR,     ENOTDIR, EEXIST,  ENOSPC, EROFS,  EFBIG,
        ENAMETOOLONG, ELOOP,  EIO,        EPIPE,   EBADF,   EPERM,  EMFILE, ENXIO,
        EINVAL,       ENODEV, EOPNOTSUPP, EBUSY,   ETXTBSY, EXDEV,  EDQUOT}) {
    const std::string_view english = std::strerror(reason);
    EXPECT_NE(exporter::Translation(english), english) << english;
  }
  exporter::SetMessageLanguage(before);
#endif
}

}  // namespace
}  // namespace quarn
