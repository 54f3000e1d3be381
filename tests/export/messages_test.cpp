// quarn's messages in Japanese where the environment asks for it: the help, the usage errors,
// the refusal of a file of another format and convert's report; English otherwise. A Windows
// program under wine takes the language of its user interface from LC_MESSAGES.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixture.h"

namespace quarn {
namespace {

using testing::ExpectResult;
using testing::ProgramResult;
using testing::RunProgram;
using testing::RunSetup;
using testing::SamplePath;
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
                "quarn: '--colour' というオプションはありません\n"
                "詳しくは 'quarn --help' を実行してください。\n",
                1});
}

TEST(JapaneseMessagesTest, FileOfAnotherFormat) {
  const std::string file = SamplePath("ADDRESS.QDM");
  ExpectResult(RunIn(kJapanese, {"cards", file}),
               {"",
                "quarn: " + file +
                    (": 住所録ファイルとして読めます。何も書きませんでした: "
                     "'quarn addresses' を使うか、--force で名刺ファイルとして"
                     "読みます\n"),
                2});
}

// The summary of the damage; the anomaly itself is described in English.
TEST(JapaneseMessagesTest, DamageSummary) {
  const TempFile file(fixture::BuildFixture("zeros 62 record { item 0x13 \"乙\" }"));
  const ProgramResult result = RunIn(kJapanese, {"cards", file.path()});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(
      result.err.ends_with("quarn: " + file.path() +
                           ": 1 件を読み、1 件を書きました。異常 1 件: 終わりの印の欠落 1 件\n"))
      << result.err;
}

TEST(JapaneseMessagesTest, ConvertReport) {
  const TempFile place(fixture::BuildFixture("raw 01 02 03"), "NOTES.QDM");
  std::filesystem::copy_file(SamplePath("MEISHI.QDM"), place.dir() + "/MEISHI.QDM");
  ExpectResult(RunIn(kJapanese, {"convert", "MEISHI.QDM", "NOTES.QDM", "-o", "out"}, place.dir()),
               {("MEISHI.QDM: 名刺ファイル、3 件、異常 0 件: out/MEISHI.vcf, "
                 "out/MEISHI.csv\n"
                 "NOTES.QDM: 飛ばしました: 三つの形式のどれでもありません\n"),
                "", 2});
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
           {noLanguage, false}}) {
    const ProgramResult result = RunIn(environment, {"identify"});
    EXPECT_EQ(result.err.starts_with("quarn: ファイルの指定がありません\n"), japanese)
        << result.err;
  }
}
#endif

}  // namespace
}  // namespace quarn
