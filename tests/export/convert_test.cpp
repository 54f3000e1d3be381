// quarn convert end to end on a folder as it comes off the device: the three data files, a
// document, a damaged copy, a file of another kind, a Japanese name and a folder inside. What
// it writes, skips and reports, its statuses, what it never replaces, and that each file it
// writes is what the command of that file's format writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/device_folders.h"
#include "base/quote.h"
#include "e2e.h"
#include "fixture.h"
#include "golden.h"
#include "io/output_names.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

using testing::ExpectResult;
using testing::ProgramResult;
using testing::ReadBinaryFile;
using testing::RunProgram;
using testing::RunSetup;
using testing::SamplePath;
using testing::TempFile;

// A path in `folder` (empty: the working folder), and as the messages show it: with the
// system's separator, quoted where its shell needs it. quarn names files in UTF-8 on every system,
// as typed.
std::string Raw(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}
constexpr exporter::Shell kShell =
    testing::kWindowsPrograms ? exporter::Shell::kCmd : exporter::Shell::kPosix;
std::string Printed(const std::string& folder, const std::string& name) {
  return exporter::QuoteIfNeeded(testing::ShownPath(Raw(folder, name)), kShell);
}
// As a sentence names it: quoted always.
std::string Quoted(const std::string& folder, const std::string& name) {
  return exporter::Quote(testing::ShownPath(Raw(folder, name)), kShell);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const std::string kCards = "名刺.QDM";  // a copy of the card file, under a Japanese name

// The folder copied off the device, in a fresh temporary directory that the runs work in.
class DeviceFolder {
 public:
  DeviceFolder() : place_("") {
    fs::remove(place_.path());  // the folder holds nothing but the device's
    const fs::path device = Path("device");
    fs::create_directories(device / "BACKUP");
    for (const char* name : {"MEISHI.QDM", "ADDRESS.QDM", "FILENAME.QDM"}) {
      fs::copy_file(SamplePath(name), device / name);
    }
    fs::copy_file(SamplePath("MEISHI.QDM"), device / "BACKUP" / "MEISHI.QDM");
    fs::copy_file(SamplePath("MEISHI.QDM"), device / fs::u8path(kCards));
    // A document of the word processor: text of its own kind, not a card file, an address file or a
    // document list.
    WriteFile(device / "REPORT.QDM",
              "\x01\x00" + fixture::Sjis("報告書\r\n本日の作業は終わりました。\r\n"));
    // The address book cut short, as a copy broken off part way.
    WriteFile(device / "COPY.QDM", ReadBinaryFile(SamplePath("ADDRESS.QDM")).substr(0, 300));
    WriteFile(device / "photo.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
  }

  fs::path Path(const std::string& name) const { return fs::path(place_.dir()) / fs::u8path(name); }

  ProgramResult Run(std::vector<std::string> args,
                    std::vector<std::string> environment = {}) const {
    RunSetup setup;
    setup.directory = place_.dir();
    setup.environment = std::move(environment);
    return RunProgram(quarn_PATH, args, setup);
  }

  // The names in folder `name`, sorted.
  std::set<std::string> Names(const std::string& name) const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Path(name))) {
      const std::u8string name = entry.path().filename().u8string();
      names.emplace(name.begin(), name.end());
    }
    return names;
  }

 private:
  TempFile place_;
};

// What convert reports on the device folder when it writes into `out`.
std::string Report(const std::string& out, bool recursive) {
  const auto line = [](const std::string& name, const std::string& rest) {
    return Printed("device", name) + ": " + rest + "\n";
  };
  const auto outputs = [&](const std::string& stem, bool vcard) {
    return (vcard ? Printed(out, stem + ".vcf") + ", " : std::string()) +
           Printed(out, stem + ".csv");
  };
  return line("ADDRESS.QDM", "address file, 3 records: " + outputs("ADDRESS", true)) +
         (recursive ? line("BACKUP/MEISHI.QDM", "card file, 3 records: " + outputs("MEISHI", true))
                    : line("BACKUP", "skipped: a folder (-r looks into it)")) +
         line("COPY.QDM",
              "damaged address file, 2 records, 3 anomalies: " + outputs("COPY", true)) +
         line("FILENAME.QDM", "document list, 9 records: " + outputs("FILENAME", false)) +
         line("MEISHI.QDM",
              "card file, 3 records: " + outputs(recursive ? "MEISHI-2" : "MEISHI", true)) +
         line("REPORT.QDM", "skipped: no card file, address file or document list") +
         line("photo.png", "skipped: no card file, address file or document list") +
         line("名刺.QDM", "card file, 3 records: " + outputs("名刺", true));
}

std::string CopyAnomalies() {
  const std::string prefix = "quarn: " + Printed("device", "COPY.QDM") + ": ";
  return prefix +
         "offset 16: the data length reaches to offset 576, past the end of the file at offset "
         "300\n" +
         prefix + "offset 276: entry cut short by the end of the data in its field name\n" +
         prefix +
         "offset 50: packet of length 378 cut short by the end of the data at offset 300\n" +
         prefix +
         "2 records read, 2 written; 3 anomalies: 1 damaged file header, 2 parts cut "
         "short by the end of the data\n";
}

// What convert reports on the device folder when every output in `out` exists: each data file
// with the outputs it got on the first run.
std::string KeptReport(const std::string& out, bool recursive) {
  const auto line = [](const std::string& name, const std::string& rest) {
    return Printed("device", name) + ": " + rest + "\n";
  };
  const auto kept = [&](const std::string& kind, const std::string& stem, bool vcard) {
    return kind + ", not converted: " +
           (vcard ? Quoted(out, stem + ".vcf") + ", " + Quoted(out, stem + ".csv") +
                        " exist (--force replaces them)"
                  : Quoted(out, stem + ".csv") + " exists (--force replaces it)");
  };
  return line("ADDRESS.QDM", kept("address file", "ADDRESS", true)) +
         (recursive ? line("BACKUP/MEISHI.QDM", kept("card file", "MEISHI", true))
                    : line("BACKUP", "skipped: a folder (-r looks into it)")) +
         line("COPY.QDM", kept("damaged address file", "COPY", true)) +
         line("FILENAME.QDM", kept("document list", "FILENAME", false)) +
         line("MEISHI.QDM", kept("card file", recursive ? "MEISHI-2" : "MEISHI", true)) +
         line("REPORT.QDM", "skipped: no card file, address file or document list") +
         line("photo.png", "skipped: no card file, address file or document list") +
         line("名刺.QDM", kept("card file", "名刺", true));
}

// Each file convert wrote against what the command of its format writes for its input; CSV
// with a byte order mark, convert's default and no default of the command.
void ExpectSameAsTheCommands(const DeviceFolder& device, const std::string& out) {
  struct Output {
    const char* written;
    std::vector<std::string> command;
    const char* input;
  };
  for (const Output& o :
       std::vector<Output>{{"MEISHI.vcf", {"cards", "-f", "vcard"}, "MEISHI.QDM"},
                           {"MEISHI.csv", {"cards", "-e", "utf-8-bom"}, "MEISHI.QDM"},
                           {"名刺.vcf", {"cards", "-f", "vcard"}, "名刺.QDM"},
                           {"ADDRESS.vcf", {"addresses", "-f", "vcard"}, "ADDRESS.QDM"},
                           {"ADDRESS.csv", {"addresses", "-e", "utf-8-bom"}, "ADDRESS.QDM"},
                           {"COPY.vcf", {"addresses", "-f", "vcard"}, "COPY.QDM"},
                           {"COPY.csv", {"addresses", "-e", "utf-8-bom"}, "COPY.QDM"},
                           {"FILENAME.csv", {"directory", "-e", "utf-8-bom"}, "FILENAME.QDM"}}) {
    SCOPED_TRACE(o.written);
    std::vector<std::string> args = o.command;
    args.push_back(device.Path("device/" + std::string(o.input)).string());
    EXPECT_EQ(ReadBinaryFile(device.Path(out + "/" + o.written)), RunProgram(quarn_PATH, args).out);
  }
}

TEST(ConvertTest, WritesEachDataFileAsItsCommandWouldAndSkipsTheRest) {
  const DeviceFolder device;
  ExpectResult(device.Run({"convert", "device", "-o", "out"}),
               {Report("out", false), CopyAnomalies(), 2});
  EXPECT_EQ(device.Names("out"), (std::set<std::string>{"ADDRESS.csv", "ADDRESS.vcf", "COPY.csv",
                                                        "COPY.vcf", "FILENAME.csv", "MEISHI.csv",
                                                        "MEISHI.vcf", "名刺.csv", "名刺.vcf"}));
  ExpectSameAsTheCommands(device, "out");
}

// With no -o the files go into the working folder; -r looks into BACKUP, whose MEISHI.QDM
// takes the name first, so that the other takes a number.
TEST(ConvertTest, LooksIntoFoldersAndWritesIntoTheWorkingFolder) {
  const DeviceFolder device;
  ExpectResult(device.Run({"convert", "-r", "device"}), {Report("", true), CopyAnomalies(), 2});
  EXPECT_EQ(ReadBinaryFile(device.Path("MEISHI-2.csv")), ReadBinaryFile(device.Path("MEISHI.csv")));
  // The device folder, and two files for each of the six data files but the directory's one.
  EXPECT_EQ(device.Names(".").size(), 1 + 2 * 6 - 1u);
  // Run again, each input is told of the outputs it got, MEISHI-2 among them.
  ExpectResult(device.Run({"convert", "-r", "device"}), {KeptReport("", true), "", 2});
}

// A second run of clean files keeps what is there and exits with 0: an output that exists is
// left as it is and said so, and one missing (a run ended between the outputs of a file) is
// written.
TEST(ConvertTest, SecondRunKeepsWhatExistsAndWritesWhatIsMissing) {
  const DeviceFolder device;
  const std::vector<std::string> args = {"convert", "device/MEISHI.QDM", "device/FILENAME.QDM",
                                         "-o", "out"};
  ASSERT_EQ(device.Run(args).status, 0);
  const std::string vcard = ReadBinaryFile(device.Path("out/MEISHI.vcf"));
  WriteFile(device.Path("out/MEISHI.csv"), "mine");
  fs::remove(device.Path("out/MEISHI.vcf"));
  // The card file's line, then the directory's, whose one output is kept.
  const auto report = [](const std::string& cards) {
    return Printed("device", "MEISHI.QDM") + ": card file, " + cards + "\n" +
           Printed("device", "FILENAME.QDM") +
           ": document list, not converted: " + Quoted("out", "FILENAME.csv") +
           " exists (--force replaces it)\n";
  };
  ExpectResult(device.Run(args),
               {report("3 records: " + Printed("out", "MEISHI.vcf") + "; " +
                       Quoted("out", "MEISHI.csv") + " exists (--force replaces it)"),
                "", 0});
  EXPECT_EQ(ReadBinaryFile(device.Path("out/MEISHI.csv")), "mine");
  EXPECT_EQ(ReadBinaryFile(device.Path("out/MEISHI.vcf")), vcard);
  // Nothing is missing now: the third run writes nothing.
  ExpectResult(device.Run(args),
               {report("not converted: " + Quoted("out", "MEISHI.vcf") + ", " +
                       Quoted("out", "MEISHI.csv") + " exist (--force replaces them)"),
                "", 0});
}

// Run again, an input is told of the outputs it got, however its name was numbered: a name
// kept for one input is taken, as a name written is.
TEST(ConvertTest, SecondRunNamesTheOutputsEachInputGot) {
  const DeviceFolder device;
  for (const char* folder : {"clash/a", "clash/b"}) {
    fs::create_directories(device.Path(folder));
    fs::copy_file(SamplePath("MEISHI.QDM"), device.Path(std::string(folder) + "/MEISHI.QDM"));
  }
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("clash/MEISHI-2.QDM"));
  const std::vector<std::string> args = {"convert", "-r", "clash", "-f", "csv", "-o", "out"};
  const auto line = [](const std::string& input, const std::string& rest) {
    return Printed("clash", input) + ": card file, " + rest + "\n";
  };
  ExpectResult(device.Run(args),
               {line("MEISHI-2.QDM", "3 records: " + Printed("out", "MEISHI-2.csv")) +
                    line("a/MEISHI.QDM", "3 records: " + Printed("out", "MEISHI.csv")) +
                    line("b/MEISHI.QDM", "3 records: " + Printed("out", "MEISHI-3.csv")),
                "", 0});
  const std::string kept = " exists (--force replaces it)";
  ExpectResult(device.Run(args),
               {line("MEISHI-2.QDM", "not converted: " + Quoted("out", "MEISHI-2.csv") + kept) +
                    line("a/MEISHI.QDM", "not converted: " + Quoted("out", "MEISHI.csv") + kept) +
                    line("b/MEISHI.QDM", "not converted: " + Quoted("out", "MEISHI-3.csv") + kept),
                "", 0});
}

// A second run replaces nothing without --force, and with it never an input.
TEST(ConvertTest, ReplacesNoFileUnlessForcedAndNeverAnInput) {
  const DeviceFolder device;
  ASSERT_EQ(device.Run({"convert", "device", "-o", "out"}).status, 2);
  WriteFile(device.Path("out/MEISHI.csv"), "mine");
  // Kept, said once in the report, and no failure: the damaged copy alone gives 2.
  ExpectResult(device.Run({"convert", "device", "-o", "out"}), {KeptReport("out", false), "", 2});
  EXPECT_EQ(ReadBinaryFile(device.Path("out/MEISHI.csv")), "mine");

  EXPECT_EQ(device.Run({"convert", "--force", "device", "-o", "out"}).status, 2);
  ExpectSameAsTheCommands(device, "out");

  // An earlier export beside the data files: written there again, it would replace an input.
  WriteFile(device.Path("device/MEISHI.csv"), "earlier");
  const ProgramResult inside = device.Run({"convert", "--force", "device", "-o", "device"});
  EXPECT_EQ(inside.status, 1);
  EXPECT_NE(inside.out.find(Printed("device", "MEISHI.QDM") + ": card file, not converted: " +
                            Quoted("device", "MEISHI.csv") + " is an input\n"),
            std::string::npos)
      << inside.out;
  EXPECT_EQ(ReadBinaryFile(device.Path("device/MEISHI.csv")), "earlier");

  // Nor through a link that an output's name is.
  fs::remove(device.Path("out/ADDRESS.vcf"));
  fs::create_symlink(fs::absolute(device.Path("device/ADDRESS.QDM")),
                     device.Path("out/ADDRESS.vcf"));
  const ProgramResult linked = device.Run({"convert", "--force", "device", "-o", "out"});
  EXPECT_EQ(linked.status, 1);
  EXPECT_NE(linked.out.find(Printed("device", "ADDRESS.QDM") + ": address file, not converted: " +
                            Quoted("out", "ADDRESS.vcf") + " is an input\n"),
            std::string::npos)
      << linked.out;
  EXPECT_EQ(ReadBinaryFile(device.Path("device/ADDRESS.QDM")),
            ReadBinaryFile(SamplePath("ADDRESS.QDM")));
}

// The output folder inside the folder converted holds earlier exports, no inputs: a second run
// with --force refreshes them and lists as the first did. An output that is an input is said
// to be one whether or not --force is given, since --force would not help.
TEST(ConvertTest, OutputFolderInsideTheInputsIsRefreshedAndAnInputIsNeverOffered) {
  const DeviceFolder device;
  const ProgramResult first = device.Run({"convert", "-r", "device", "-o", "device/out"});
  ASSERT_EQ(first.status, 2) << first.err;
  EXPECT_EQ(first.out, Report("device/out", true));
  ExpectResult(device.Run({"convert", "-r", "--force", "device", "-o", "device/out"}),
               {first.out, first.err, 2});

  WriteFile(device.Path("device/MEISHI.csv"), "earlier");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"convert", "device", "-o", "device"},
        {"convert", "--force", "device", "-o", "device"}}) {
    const ProgramResult result = device.Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find(Printed("device", "MEISHI.QDM") + ": card file, not converted: " +
                              Quoted("device", "MEISHI.csv") + " is an input\n"),
              std::string::npos)
        << result.out;
  }
}

// Inputs of one name take numbers in turn, past a name an input of its own already took; an
// output whose name the folder cannot hold is refused before any of the file's outputs is
// written, so that they are all there or none.
TEST(ConvertTest, OutputNamesAreNumberedOnceAndRefusedBeforeAnyIsWritten) {
  const DeviceFolder device;
  for (const char* folder : {"a", "b", "c"}) fs::create_directory(device.Path(folder));
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("a/MEISHI.QDM"));
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("b/MEISHI-2.QDM"));
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("c/MEISHI.QDM"));
  const std::string cards = "card file, 3 records: ";
  ExpectResult(
      device.Run({"convert", "-r", "-f", "csv", "a", "b", "c", "-o", "out"}),
      {Printed("a", "MEISHI.QDM") + ": " + cards + Printed("out", "MEISHI.csv") + "\n" +
           Printed("b", "MEISHI-2.QDM") + ": " + cards + Printed("out", "MEISHI-2.csv") + "\n" +
           Printed("c", "MEISHI.QDM") + ": " + cards + Printed("out", "MEISHI-3.csv") + "\n",
       "", 0});

  const std::string stem(250, 'n');  // with .QDM a name of 254 bytes, with .jsonl of 256
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path(stem + ".QDM"));
  const std::string refusal = Printed("", stem + ".QDM") + ": not converted: the name " +
                              Quoted("long", stem + ".jsonl") + " is too long for its folder\n";
  ExpectResult(device.Run({"convert", "-f", "csv,jsonl,vcard", stem + ".QDM", "-o", "long"}),
               {Printed("", stem + ".QDM") + ": card file, not converted: the name " +
                    Quoted("long", stem + ".jsonl") + " is too long for its folder\n",
                "quarn: " + refusal, 1});
  EXPECT_FALSE(fs::exists(device.Path("long")));  // made for the run, and left empty
}

// Output names compared as the folder compares them: a name of other case is taken where a
// file answers to it, as a case-blind folder answers for the output written, and free where
// none does, as in a folder that tells case apart; numbers after a stem go on from the last.
TEST(OutputNamesTest, ANameOfOtherCaseIsTakenWhereTheFolderAnswersToIt) {
  const TempFile place("");
  fs::remove(place.path());
  const fs::path folder = place.dir();
  struct Case {
    const char* taken;
    const char* asked;
    bool answers;  // a file answers to the name asked
    bool found;
  };
  for (const Case& c :
       {Case{"MEISHI.vcf", "MEISHI.vcf", true, true},
        Case{"MEISHI.vcf", "meishi.VCF", false, false},
        Case{"MEISHI.vcf", "meishi.VCF", true, true},
        Case{"MEISHI.vcf", "MEISHI-2.vcf", true, false}, Case{"AZ.vcf", "az.vcf", true, true},
        Case{"az.vcf", "AZ.vcf", true, true}, Case{"名刺.vcf", "名刺.VCF", true, true},
        Case{"名刺.vcf", "名刺.VCF", false, false}}) {
    SCOPED_TRACE(std::string(c.taken) + " " + c.asked + (c.answers ? " answers" : ""));
    fs::remove_all(folder);
    fs::create_directory(folder);
    WriteFile(folder / fs::u8path(c.taken), "written");
    if (c.answers) WriteFile(folder / fs::u8path(c.asked), "written");
    exporter::OutputNames names;
    names.Take(folder / fs::u8path(c.taken));
    EXPECT_EQ(names.Taken(folder / fs::u8path(c.asked)), c.found);
  }
  exporter::OutputNames names;
  EXPECT_EQ(names.FirstNumber("MEISHI"), 1);
  names.TookNumber("MEISHI", 3);
  EXPECT_EQ(names.FirstNumber("meishi"), 4);
  EXPECT_EQ(names.FirstNumber("MEISHI-3"), 1);
}

// A contact layout and Japanese column names go where they apply: the cards and the address
// book in the layout, with the layout's own names, the directory in its records with the
// Japanese names. Every CSV has a byte order mark unless --encoding says otherwise.
TEST(ConvertTest, LayoutHeaderAndEncodingApplyToTheFilesThatTakeThem) {
  for (const std::string layout : {"--layout=atena", "--layout=google"}) {
    for (const std::string encoding : {"", "--encoding=utf-8", "--encoding=cp932"}) {
      SCOPED_TRACE(layout + " " + encoding);
      const DeviceFolder device;
      std::vector<std::string> args = {"convert", "device", layout, "--header=ja", "-o", "out"};
      if (!encoding.empty()) args.push_back(encoding);
      const ProgramResult run = device.Run(args);
      EXPECT_EQ(run.status, 2) << run.err;
      for (const auto& [written, command, input] :
           std::vector<std::tuple<std::string, std::string, std::string>>{
               {"MEISHI.csv", "cards", "MEISHI.QDM"},
               {"ADDRESS.csv", "addresses", "ADDRESS.QDM"},
               {"FILENAME.csv", "directory", "FILENAME.QDM"}}) {
        SCOPED_TRACE(written);
        std::vector<std::string> args = {command, device.Path("device/" + input).string()};
        args.push_back(command == "directory" ? "--header=ja" : layout);
        args.push_back(encoding.empty() ? "--encoding=utf-8-bom" : encoding);
        EXPECT_EQ(ReadBinaryFile(device.Path("out/" + written)), RunProgram(quarn_PATH, args).out);
      }
      // TSV is for programs rather than spreadsheets: no byte order mark unless asked.
      if (encoding.empty()) {
        ASSERT_EQ(device.Run({"convert", "device/MEISHI.QDM", "-f", "tsv", "-o", "tsv"}).status, 0);
        EXPECT_EQ(ReadBinaryFile(device.Path("tsv/MEISHI.tsv")),
                  RunProgram(quarn_PATH, {"cards", "-f", "tsv", SamplePath("MEISHI.QDM")}).out);
      }
    }
  }
}

// A record without text gives no contact in the vCard nor in a contact layout's CSV, and one
// warning for both.
TEST(ConvertTest, RecordWithoutTextIsWarnedOfOnce) {
  const TempFile input(fixture::BuildFixture(
                           "zeros 62 record { item 0x13 \"山田　太郎\" } record { item 0x13 \"\" } "
                           "u16 0"),
                       "CARDS.QDM");
  const std::string out = input.dir() + "/out";
  ExpectResult(RunProgram(quarn_PATH, {"convert", "--layout=google", "-o", out, input.path()}),
               {testing::ShownPath(input.path()) +
                    ": card file, 2 records: " + testing::ShownPath(out + "/CARDS.vcf") + ", " +
                    testing::ShownPath(out + "/CARDS.csv") + "\n",
                "quarn: " + testing::ShownPath(input.path()) +
                    ": offset 78: the record holds no text; no contact written\n",
                0});
}

// Files named on the command line: 0 when all are data files read clean, 2 for one of no
// format, 1 for one that cannot be read.
TEST(ConvertTest, StatusOfNamedFiles) {
  const DeviceFolder device;
  const std::string cards = Printed("device", "MEISHI.QDM");
  ExpectResult(device.Run({"convert", "device/MEISHI.QDM", "-o", "out", "--format=tsv", "-f",
                           "json", "device/FILENAME.QDM"}),
               {cards + ": card file, 3 records: " + Printed("out", "MEISHI.tsv") + ", " +
                    Printed("out", "MEISHI.json") + "\n" + Printed("device", "FILENAME.QDM") +
                    ": document list, 9 records: " + Printed("out", "FILENAME.tsv") + ", " +
                    Printed("out", "FILENAME.json") + "\n",
                "", 0});
  EXPECT_EQ(ReadBinaryFile(device.Path("out/MEISHI.json")),
            RunProgram(quarn_PATH, {"cards", "-f", "json", SamplePath("MEISHI.QDM")}).out);
  EXPECT_EQ(ReadBinaryFile(device.Path("out/FILENAME.tsv")),
            RunProgram(quarn_PATH, {"directory", "-f", "tsv", SamplePath("FILENAME.QDM")}).out);
  ExpectResult(
      device.Run({"convert", "device/photo.png", "device/FILENAME.QDM", "-f", "vcard"}),
      {Printed("device", "photo.png") + ": skipped: no card file, address file or document list\n" +
           Printed("device", "FILENAME.QDM") +
           ": document list, not converted: vCard is for cards and addresses\n",
       "", 2});
  const std::string missing = "device/none.QDM";
  // Said once, and into an output folder that is not left behind.
  ExpectResult(
      device.Run({"convert", missing, "-o", "new/folder"}),
      {"", "quarn: cannot open " + testing::QuotedPath(missing) + ": No such file or directory\n",
       1});
  EXPECT_EQ(device.Names("."), (std::set<std::string>{"device", "out"}));
}

// A file named twice, by two spellings of its path, is converted once; an output whose name a
// folder takes is not converted, and the run fails.
TEST(ConvertTest, OneInputByTwoNamesAndAFolderInTheWayOfAnOutput) {
  const DeviceFolder device;
  const ProgramResult once = device.Run({"convert", "device/MEISHI.QDM", "-o", "out", "-f", "tsv"});
  fs::remove_all(device.Path("out"));
  ExpectResult(
      device.Run({"convert", "device/MEISHI.QDM", "./device/MEISHI.QDM", "-o", "out", "-f", "tsv"}),
      once);
  EXPECT_EQ(device.Names("out"), (std::set<std::string>{"MEISHI.tsv"}));
  fs::create_directories(device.Path("folder/MEISHI.tsv"));
  const std::string refused = Quoted("folder", "MEISHI.tsv") + " exists and is no file";
  ExpectResult(
      device.Run({"convert", "device/MEISHI.QDM", "-o", "folder", "-f", "tsv"}),
      {Printed("device", "MEISHI.QDM") + ": card file, not converted: " + refused + "\n",
       "quarn: " + Printed("device", "MEISHI.QDM") + ": not converted: " + refused + "\n", 1});
}

// An output folder that takes no new file (immutable, which refuses even root): each file's
// line and its error say which output could not be opened, and the run fails.
TEST(ConvertTest, FolderThatTakesNoFileFailsEachInput) {
  if (testing::kWindowsPrograms) GTEST_SKIP() << "the immutable attribute is Linux's";
  const DeviceFolder device;
  fs::create_directory(device.Path("out"));
  const std::string chattr = "/usr/bin/chattr";
  if (!fs::exists(chattr) || RunProgram(chattr, {"+i", device.Path("out").string()}).status != 0) {
    GTEST_SKIP() << "chattr +i takes root and a file system that has the attribute";
  }
  const ProgramResult run =
      device.Run({"convert", "device/MEISHI.QDM", "device/ADDRESS.QDM", "-o", "out", "-f", "tsv"});
  RunProgram(chattr, {"-i", device.Path("out").string()});
  const std::string cards = "cannot open 'out/MEISHI.tsv' for writing: Operation not permitted";
  const std::string addresses =
      "cannot open 'out/ADDRESS.tsv' for writing: Operation not permitted";
  ExpectResult(run, {cards + "\n" + addresses + "\n",
                     "quarn: " + cards + "\nquarn: " + addresses + "\n", 1});
  EXPECT_EQ(device.Names("out"), std::set<std::string>{});
}

// The category of the google layout, as the export command takes it.
TEST(ConvertTest, CategoryOfTheGoogleLayout) {
  const DeviceFolder device;
  const ProgramResult run = device.Run({"convert", "device/MEISHI.QDM", "-o", "out", "-f", "csv",
                                        "--layout=google", "--category=展示会"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBinaryFile(device.Path("out/MEISHI.csv")),
            RunProgram(quarn_PATH, {"cards", "--layout=google", "--category=展示会", "-e",
                                    "utf-8-bom", SamplePath("MEISHI.QDM")})
                .out);
  EXPECT_NE(ReadBinaryFile(device.Path("out/MEISHI.csv")).find("展示会 ::: * myContacts"),
            std::string::npos);
}

// A run that finds no data file, in an empty folder or among other files, says so and what to
// look for, with the status of input that is none, and leaves no folder of its own behind; a
// run with a data file does not, though it writes nothing.
TEST(ConvertTest, NothingConvertedIsSaid) {
  const DeviceFolder device;
  fs::create_directory(device.Path("empty"));
  fs::create_directory(device.Path("out"));
  const std::string nothing =
      "quarn: nothing was converted: no card file, address file or document list was found (on "
      "the device: MEISHI.QDM, ADDRESS.QDM, FILENAME.QDM)\n";
  ExpectResult(device.Run({"convert", "empty", "-o", "made/here"}),
               {Printed("", "empty") + ": skipped: an empty folder\n", nothing, 2});
  ExpectResult(
      device.Run({"convert", "device/photo.png", "-o", "out"}),
      {Printed("device", "photo.png") + ": skipped: no card file, address file or document list\n",
       nothing, 2});
  EXPECT_EQ(device.Names("."), (std::set<std::string>{"device", "empty", "out"}));
  ExpectResult(device.Run({"empty"}),
               {Printed("", "empty") + ": skipped: an empty folder\n", nothing, 2});
  EXPECT_EQ(device.Names("."), (std::set<std::string>{"device", "empty", "out"}));
  ExpectResult(device.Run({"convert", "device/FILENAME.QDM", "-f", "vcard", "-o", "out"}),
               {Printed("device", "FILENAME.QDM") +
                    ": document list, not converted: vCard is for cards and addresses\n",
                "", 0});
  EXPECT_EQ(device.Names("out"), std::set<std::string>{});  // a folder that was there stays
}

// quarn PATH... converts as convert does, into a new folder beside the first PATH that the
// last line names: above the device's folder where the PATH lies in it, numbered past any name
// that is taken, and not left behind where nothing went into it.
TEST(ConvertBesideTest, PathWithoutCommandConvertsIntoANewFolderBesideIt) {
  const DeviceFolder device;
  const auto last = [](const std::string& folder) {
    return "the exports are in " + Quoted("", folder) + "\n";
  };
  ExpectResult(device.Run({"device"}),
               {Report("device-quarn", false) + last("device-quarn"), CopyAnomalies(), 2});
  ExpectSameAsTheCommands(device, "device-quarn");

  fs::create_directory(device.Path("notes"));
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("notes/cards.bin"));
  fs::create_directory(device.Path("renamed"));  // a copy that renamed the device's files
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("renamed/card.qdm"));
  WriteFile(device.Path("device-quarn-3"), "a file that takes the name");
  struct Case {
    std::vector<std::string> args;
    std::string folder;
    std::size_t files;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {{"device", "-f", "tsv"}, "device-quarn-2", 5, 2},
           {{"device/", "-f", "tsv"}, "device-quarn-4", 5, 2},
           {{"device/MEISHI.QDM"}, "MEISHI-quarn", 2, 0},
           {{"device/BACKUP/MEISHI.QDM"}, "MEISHI-quarn-2", 2, 0},  // above both device folders
           {{"notes/cards.bin", "-f", "json"}, "notes/cards-quarn", 1, 0},
           {{"renamed/card.qdm"}, "card-quarn", 2, 0},
       }) {
    SCOPED_TRACE(c.args.front());
    const ProgramResult run = device.Run(c.args);
    EXPECT_EQ(run.status, c.status);
    ASSERT_GE(run.out.size(), last(c.folder).size());
    EXPECT_EQ(run.out.substr(run.out.size() - last(c.folder).size()), last(c.folder));
    EXPECT_EQ(device.Names(c.folder).size(), c.files);
  }
  EXPECT_EQ(ReadBinaryFile(device.Path("device-quarn-3")), "a file that takes the name");
  EXPECT_EQ(device.Names("device-quarn").size(), 9u);
  EXPECT_EQ(ReadBinaryFile(device.Path("notes/cards-quarn/cards.json")),
            RunProgram(quarn_PATH, {"cards", "-f", "json", SamplePath("MEISHI.QDM")}).out);

  ExpectResult(
      device.Run({"device/photo.png"}),
      {Printed("device", "photo.png") + ": skipped: no card file, address file or document list\n",
       "quarn: nothing was converted: no card file, address file or document list was "
       "found (on the device: MEISHI.QDM, ADDRESS.QDM, FILENAME.QDM)\n",
       2});
  EXPECT_FALSE(fs::exists(device.Path("photo-quarn")));
}

// A folder without the device's files, a backup folder or a drive, has the folders that hold
// them a level or two below converted each beside itself, each said as it is found; not a
// folder deeper, nor one through a link, nor one inside a folder found. The search reads a
// bounded number of entries, and says where it stopped.
TEST(ConvertBesideTest, DeviceFoldersBelowThePathAreFound) {
  const DeviceFolder device;
  for (const char* folder : {"drive/NEW/inner", "drive/OLD/DEVICE", "drive/deep/a/b"}) {
    fs::create_directories(device.Path(folder));
  }
  WriteFile(device.Path("drive/notes.txt"), "not the device's");
  fs::copy_file(SamplePath("ADDRESS.QDM"), device.Path("drive/NEW/ADDRESS.QDM"));
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("drive/NEW/inner/MEISHI.QDM"));
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("drive/OLD/DEVICE/MEISHI.QDM"));
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("drive/deep/a/b/MEISHI.QDM"));
#ifndef QUARN_TEST_WINDOWS_PROGRAMS
  // A link to a folder is not searched (wine shows a link of Linux as the folder itself).
  fs::create_directory_symlink("OLD", device.Path("drive/link"));
  const std::set<std::string> drive = {"NEW", "NEW-quarn", "OLD", "deep", "link", "notes.txt"};
#else
  const std::set<std::string> drive = {"NEW", "NEW-quarn", "OLD", "deep", "notes.txt"};
#endif
  const auto outputs = [](const std::string& folder, const std::string& stem) {
    return Printed(folder, stem + ".vcf") + ", " + Printed(folder, stem + ".csv") + "\n";
  };
  ExpectResult(device.Run({"drive"}),
               {"found the device's files in " + Quoted("drive", "NEW") + "\n" +
                    Printed("drive/NEW", "ADDRESS.QDM") +
                    ": address file, 3 records: " + outputs("drive/NEW-quarn", "ADDRESS") +
                    Printed("drive/NEW", "inner") + ": skipped: a folder (-r looks into it)\n" +
                    "the exports are in " + Quoted("drive", "NEW-quarn") + "\n" +
                    "found the device's files in " + Quoted("drive/OLD", "DEVICE") + "\n" +
                    Printed("drive/OLD/DEVICE", "MEISHI.QDM") +
                    ": card file, 3 records: " + outputs("drive/OLD/DEVICE-quarn", "MEISHI") +
                    "the exports are in " + Quoted("drive/OLD", "DEVICE-quarn") + "\n",
                "", 0});
  EXPECT_EQ(device.Names("drive"), drive);
  EXPECT_EQ(device.Names("drive/OLD"), (std::set<std::string>{"DEVICE", "DEVICE-quarn"}));

  // The search stops where its entries run out: past a folder of many files, the one after it
  // is still read where they do not.
  for (const auto& [files, found] : {std::pair{exporter::kMostEntriesSearched - 10, true},
                                     std::pair{exporter::kMostEntriesSearched, false}}) {
    const DeviceFolder wide;
    fs::create_directories(wide.Path("backup/A"));
    fs::create_directories(wide.Path("backup/B"));
    for (std::size_t i = 0; i < files; ++i)
      WriteFile(wide.Path("backup/A/" + std::to_string(i)), "");
    fs::copy_file(SamplePath("MEISHI.QDM"), wide.Path("backup/B/MEISHI.QDM"));
    const ProgramResult run = wide.Run({"backup"});
    SCOPED_TRACE(files);
    EXPECT_EQ(
        run.out.find("found the device's files in " + Quoted("backup", "B")) != std::string::npos,
        found)
        << run.out;
    EXPECT_EQ(run.out.rfind("backup: looked no further than its first 10000 entries\n", 0) == 0,
              !found)
        << run.out;
    EXPECT_EQ(run.status, found ? 0 : 2);
  }
}

#ifndef QUARN_TEST_WINDOWS_PROGRAMS
// The files that `program` needs in a tree of its own: itself and the libraries it loads, each
// at its path.
void CopyWithLibraries(const fs::path& program, const fs::path& root, const fs::path& as) {
  fs::copy_file(program, root / as.relative_path());
  const ProgramResult libraries = RunProgram("/usr/bin/ldd", {program.string()});
  std::istringstream lines(libraries.out);
  for (std::string word; lines >> word;) {
    if (word.front() != '/' || !fs::exists(word)) continue;
    const fs::path copy = root / fs::path(word).relative_path();
    fs::create_directories(copy.parent_path());
    if (!fs::exists(copy)) fs::copy_file(word, copy);
  }
}

// A device whose files are at the top of their tree (a card reader's E:\, here the top of a
// chroot) has no folder beside it: the exports go into the documents folder, which the last
// line says, and why. A medium mounted below the top still has its exports beside it.
TEST(ConvertBesideTest, DeviceAtTheTopOfItsTreeIsConvertedIntoTheDocumentsFolder) {
  const TempFile place("");
  const fs::path root = fs::path(place.dir()) / "root";
  fs::create_directories(root / "home/user/Documents");
  fs::create_directories(root / "media/fd");
  CopyWithLibraries(quarn_PATH, root, "/quarn");
  fs::copy_file(SamplePath("MEISHI.QDM"), root / "MEISHI.QDM");
  fs::copy_file(SamplePath("MEISHI.QDM"), root / "media/fd/MEISHI.QDM");
  const auto inTheTree = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {root.string(), "/quarn"});
    if (geteuid() != 0) args.insert(args.begin(), {"-r", "chroot"});
    RunSetup setup;
    setup.environment = {"HOME=/home/user", "XDG_DOCUMENTS_DIR"};
    return RunProgram(geteuid() == 0 ? "/usr/sbin/chroot" : "/usr/bin/unshare", args, setup);
  };
  const ProgramResult tried = inTheTree({"--version"});
  if (tried.status != 0) GTEST_SKIP() << "no chroot here: " << tried.err;
  const std::set<std::string> top = {"MEISHI.QDM", "home", "media", "quarn"};
  const std::string documents = "/home/user/Documents/";
  const std::string why =
      ", in the documents folder: '/' is the top of its drive, with no folder "
      "beside it\n";
  ExpectResult(
      inTheTree({"/MEISHI.QDM"}),
      {"/MEISHI.QDM: card file, 3 records: " + documents + "MEISHI-quarn/MEISHI.vcf, " + documents +
           "MEISHI-quarn/MEISHI.csv\nthe exports are in '" + documents + "MEISHI-quarn'" + why,
       "", 0});
  const ProgramResult all = inTheTree({"/"});
  EXPECT_TRUE(all.out.ends_with("the exports are in '" + documents + "quarn'" + why)) << all.out;
  EXPECT_EQ(ReadBinaryFile(root / "home/user/Documents/quarn/MEISHI.csv"),
            ReadBinaryFile(root / "home/user/Documents/MEISHI-quarn/MEISHI.csv"));
  ExpectResult(inTheTree({"/media/fd"}),
               {"/media/fd/MEISHI.QDM: card file, 3 records: /media/fd-quarn/MEISHI.vcf, "
                "/media/fd-quarn/MEISHI.csv\nthe exports are in '/media/fd-quarn'\n",
                "", 0});
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    if (entry.path().filename() != "lib" && entry.path().filename() != "lib64" &&
        entry.path().filename() != "usr") {
      names.insert(entry.path().filename().string());
    }
  }
  EXPECT_EQ(names, top);
}
#endif

#ifdef QUARN_TEST_WINDOWS_PROGRAMS
// A card reader's E:\\, here a drive letter of wine's mapped to a folder holding the device's
// file: there is no folder beside a drive, so the exports go into the documents folder (wine's,
// on its drive C:) and the last line says why; the drive is not written into.
TEST(ConvertBesideTest, DeviceAtTheTopOfADriveIsConvertedIntoTheDocumentsFolder) {
  const TempFile place("");
  const fs::path card = fs::path(place.dir()) / "card";
  fs::create_directory(card);
  fs::copy_file(SamplePath("MEISHI.QDM"), card / "MEISHI.QDM");
  const char* prefix = std::getenv("WINEPREFIX");
  const fs::path wine = prefix ? fs::path(prefix) : fs::path(std::getenv("HOME")) / ".wine";
  const fs::path drive = wine / "dosdevices" / "q:";  // a letter no other test maps
  fs::remove(drive);
  fs::create_directory_symlink(card, drive);
  const std::string why =
      "\", in the documents folder: \"Q:\\\" is the top of its drive, with no folder beside it\n";
  const std::string marker = "the exports are in \"";
  for (const auto& [path, name] :
       {std::pair{"Q:\\", "quarn"}, std::pair{"Q:\\MEISHI.QDM", "MEISHI-quarn"}}) {
    SCOPED_TRACE(path);
    const ProgramResult run = RunProgram(quarn_PATH, {path});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    const std::size_t at = run.out.rfind(marker);
    ASSERT_NE(at, std::string::npos) << run.out;
    ASSERT_TRUE(run.out.ends_with(why)) << run.out;
    const std::string folder =
        run.out.substr(at + marker.size(), run.out.size() - why.size() - at - marker.size());
    ASSERT_EQ(folder.rfind("C:\\", 0), 0u) << folder;
    std::string inPrefix = folder.substr(3);
    std::replace(inPrefix.begin(), inPrefix.end(), '\\', '/');
    const fs::path written = wine / "drive_c" / fs::u8path(inPrefix);
    // Named as the drive or the file is, numbered where an earlier run left one.
    EXPECT_EQ(written.filename().string().rfind(name, 0), 0u) << folder;
    EXPECT_EQ(run.out, "Q:\\MEISHI.QDM: card file, 3 records: " + folder + "\\MEISHI.vcf, " +
                           folder + "\\MEISHI.csv\n" + marker + folder + why);
    EXPECT_EQ(ReadBinaryFile(written / "MEISHI.csv"),
              RunProgram(quarn_PATH, {"cards", "-e", "utf-8-bom", SamplePath("MEISHI.QDM")}).out);
    fs::remove_all(written);
  }
  fs::remove(drive);
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(card)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::set<std::string>{"MEISHI.QDM"});
}
#endif

// -o names the folder instead, as convert's: no new folder, no line naming it.
TEST(ConvertBesideTest, OutputOptionNamesTheFolder) {
  const DeviceFolder device;
  const ProgramResult converted =
      device.Run({"convert", "device/MEISHI.QDM", "-o", "out", "-f", "json"});
  EXPECT_EQ(converted.status, 0);
  fs::remove_all(device.Path("out"));
  ExpectResult(device.Run({"device/MEISHI.QDM", "-o", "out", "-f", "json"}), converted);
  EXPECT_EQ(device.Names("."), (std::set<std::string>{"device", "out"}));
}

// Where the place beside the first PATH takes no folder, the documents folder does. A folder
// made immutable refuses new entries even to root.
TEST(ConvertBesideTest, DocumentsFolderWhereThePlaceCannotBeWritten) {
  const DeviceFolder device;
  fs::create_directories(device.Path("locked/device"));
  fs::create_directory(device.Path("documents"));
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("locked/device/MEISHI.QDM"));
  const std::string locked = device.Path("locked").string();
  const std::string chattr = "/usr/bin/chattr";
  if (!fs::exists(chattr) || RunProgram(chattr, {"+i", locked}).status != 0) {
    GTEST_SKIP() << "chattr +i takes root and a file system that has the attribute";
  }
  const ProgramResult run =
      device.Run({"locked/device"}, {"XDG_DOCUMENTS_DIR=" + device.Path("documents").string()});
#ifndef QUARN_TEST_WINDOWS_PROGRAMS
  // Without XDG_DOCUMENTS_DIR, or with it empty, the Documents folder of HOME; the last line
  // says why the exports are not beside the device's folder.
  fs::create_directories(device.Path("home/Documents"));
  const std::string why =
      ", in the documents folder: cannot write in " + exporter::Quote(locked) + ": ";
  for (const std::string unset : {"XDG_DOCUMENTS_DIR", "XDG_DOCUMENTS_DIR="}) {
    const ProgramResult byHome =
        device.Run({"locked/device"}, {unset, "HOME=" + device.Path("home").string()});
    EXPECT_TRUE(
        byHome.out.ends_with("the exports are in " +
                             exporter::Quote(device.Path("home/Documents/device-quarn").string()) +
                             why + "Operation not permitted\n"))
        << unset << ": " << byHome.out << byHome.err;
    fs::remove_all(device.Path("home/Documents/device-quarn"));
  }
#endif
  RunProgram(chattr, {"-i", locked});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string marker = "the exports are in ";
  const std::size_t at = run.out.rfind(marker);
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::size_t end = run.out.find(", in the documents folder: ", at);
  ASSERT_NE(end, std::string::npos) << run.out;
  // Quoted, as a sentence names a file.
  ASSERT_GE(end - at - marker.size(), 2u) << run.out;
  const std::string folder = run.out.substr(at + marker.size() + 1, end - at - marker.size() - 2);
  EXPECT_EQ(run.out.substr(at + marker.size(), end - at - marker.size()), Quoted("", folder));
#ifdef QUARN_TEST_WINDOWS_PROGRAMS
  // Windows' known folder Documents: wine's, on its drive C:.
  ASSERT_EQ(folder.rfind("C:\\", 0), 0u) << folder;
  std::string inPrefix = folder.substr(3);
  std::replace(inPrefix.begin(), inPrefix.end(), '\\', '/');
  const char* prefix = std::getenv("WINEPREFIX");
  const fs::path written = (prefix ? fs::path(prefix) : fs::path(std::getenv("HOME")) / ".wine") /
                           "drive_c" / fs::u8path(inPrefix);
#else
  EXPECT_EQ(folder, device.Path("documents/device-quarn").string());
  const fs::path written = folder;
#endif
  EXPECT_EQ(ReadBinaryFile(written / "MEISHI.csv"),
            RunProgram(quarn_PATH, {"cards", "-e", "utf-8-bom", SamplePath("MEISHI.QDM")}).out);
  EXPECT_EQ(device.Names("locked"), (std::set<std::string>{"device"}));
  fs::remove_all(written);
}

#ifndef QUARN_TEST_WINDOWS_PROGRAMS
// Without HOME, or with it empty, there is no documents folder: the place beside PATH is the
// only one, refused with its reason, and a Documents folder in the working folder is none.
TEST(ConvertBesideTest, NoDocumentsFolderWithoutHome) {
  const DeviceFolder device;
  fs::create_directories(device.Path("locked/device"));
  fs::create_directory(device.Path("Documents"));
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("locked/device/MEISHI.QDM"));
  const std::string locked = device.Path("locked").string();
  const std::string chattr = "/usr/bin/chattr";
  if (!fs::exists(chattr) || RunProgram(chattr, {"+i", locked}).status != 0) {
    GTEST_SKIP() << "chattr +i takes root and a file system that has the attribute";
  }
  for (const std::string home : {"HOME", "HOME="}) {
    ExpectResult(device.Run({"locked/device"}, {"XDG_DOCUMENTS_DIR", home}),
                 {"",
                  "quarn: cannot make the folder " + exporter::Quote(locked + "/device-quarn") +
                      ": Operation not permitted\n",
                  1});
  }
  RunProgram(chattr, {"-i", locked});
  EXPECT_EQ(device.Names("Documents"), std::set<std::string>{});
}

// A stale XDG_DOCUMENTS_DIR (gone, not a folder, or not writable) is fallen back from as an
// unset one is, to the Documents folder of HOME, and the last line says which folder was tried
// and why it was not used.
TEST(ConvertBesideTest, StaleDocumentsFolderIsFallenBackFrom) {
  const DeviceFolder device;
  fs::create_directories(device.Path("locked/device"));
  fs::create_directories(device.Path("home/Documents"));
  fs::create_directory(device.Path("sealed"));
  WriteFile(device.Path("a-file"), "");
  fs::copy_file(SamplePath("MEISHI.QDM"), device.Path("locked/device/MEISHI.QDM"));
  const std::string chattr = "/usr/bin/chattr";
  if (!fs::exists(chattr) ||
      RunProgram(chattr, {"+i", device.Path("locked").string()}).status != 0) {
    GTEST_SKIP() << "chattr +i takes root and a file system that has the attribute";
  }
  RunProgram(chattr, {"+i", device.Path("sealed").string()});
  const std::string home = device.Path("home/Documents/device-quarn").string();
  const struct {
    std::string named;
    std::string reason;
  } cases[] = {
      {"gone", "No such file or directory"},
      {"a-file", "Not a directory"},
      {"sealed", "Operation not permitted"},
  };
  for (const auto& stale : cases) {
    const std::string named = device.Path(stale.named).string();
    ExpectResult(device.Run({"locked/device"},
                            {"XDG_DOCUMENTS_DIR=" + named, "HOME=" + device.Path("home").string()}),
                 {"locked/device/MEISHI.QDM: card file, 3 records: " + home + "/MEISHI.vcf, " +
                      home + "/MEISHI.csv\nthe exports are in " + exporter::Quote(home) +
                      ", in the documents folder: cannot write in " +
                      exporter::Quote(device.Path("locked").string()) +
                      ": Operation not permitted; not in XDG_DOCUMENTS_DIR " +
                      exporter::Quote(named) + ": " + stale.reason + "\n",
                  "", 0});
    fs::remove_all(home);
  }
  RunProgram(chattr, {"-i", device.Path("locked").string()});
  RunProgram(chattr, {"-i", device.Path("sealed").string()});
  EXPECT_EQ(device.Names("sealed"), std::set<std::string>{});
  EXPECT_EQ(device.Names("locked"), (std::set<std::string>{"device"}));
}
#endif

#ifndef QUARN_TEST_WINDOWS_PROGRAMS
// A folder's name may be up to 255 bytes, and so may the export folder's: NAME is cut short so
// that "NAME-quarn" (and "NAME-quarn-2" the next time) fits, at the start of a character, never
// inside one. Linux alone: under wine a whole path is held to 260 characters, which these pass.
TEST(ConvertBesideTest, LongFolderNameIsCutShortForTheExportFolder) {
  std::string japanese = "a";
  for (int i = 0; i < 83; ++i) japanese += "あ";  // 250 bytes, the cut inside a character
  const std::string japaneseKept = japanese.substr(0, 1 + 82 * 3);
  const struct {
    std::string name;
    std::string kept;        // NAME in "NAME-quarn"
    std::string keptSecond;  // NAME in "NAME-quarn-2"
  } cases[] = {
      {std::string(246, 'b'), std::string(246, 'b'), std::string(246, 'b')},
      {std::string(248, 'b'), std::string(248, 'b'), std::string(247, 'b')},
      {std::string(250, 'b'), std::string(249, 'b'), std::string(247, 'b')},
      {std::string(255, 'b'), std::string(249, 'b'), std::string(247, 'b')},
      {japanese, japaneseKept, japaneseKept},
  };
  for (const auto& long_name : cases) {
    const DeviceFolder device;
    fs::create_directory(device.Path(long_name.name));
    fs::copy_file(SamplePath("MEISHI.QDM"), device.Path(long_name.name + "/MEISHI.QDM"));
    for (const std::string& folder :
         {long_name.kept + "-quarn", long_name.keptSecond + "-quarn-2"}) {
      ExpectResult(
          device.Run({long_name.name}),
          {long_name.name + "/MEISHI.QDM: card file, 3 records: " + folder + "/MEISHI.vcf, " +
               folder + "/MEISHI.csv\nthe exports are in " + exporter::Quote(folder) + "\n",
           "", 0});
      EXPECT_EQ(device.Names(folder), (std::set<std::string>{"MEISHI.csv", "MEISHI.vcf"}))
          << long_name.name.size();
    }
  }
}
#endif

// The first argument is a command, else a path that exists; anything else is a usage error
// still, though a later one exists.
TEST(ConvertBesideTest, NeitherCommandNorPathIsAUsageError) {
  const DeviceFolder device;
  ExpectResult(device.Run({"devise", "device"}),
               {"",
                "quarn: " + testing::QuotedPath("devise") +
                    ": no such file or folder\nTry 'quarn --help' for more " + "information.\n",
                1});
  EXPECT_EQ(device.Names("."), (std::set<std::string>{"device"}));
}

}  // namespace
}  // namespace quarn
