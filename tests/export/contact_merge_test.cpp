// One contact per person across a run's files: which contacts are one person, what the merged
// contact holds, its UID; and convert --merge on the samples, end to end.
#include "contacts/contact_merge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "golden.h"

namespace quarn::exporter {
namespace {

namespace fs = std::filesystem;
using testing::ReadBinaryFile;

// A contact of a file of the run, its record at `offset`.
SourcedContact Sourced(FileType type, std::size_t file, std::uint64_t offset, Contact contact) {
  // The file type alone decides this flag, so whatever the caller set in the contact is
  // overwritten.
  contact.business = type == FileType::kCards;
  // Works on this function's own copy, so a test can change its contact afterwards and pass it in
  // again.
  CompleteContact(contact);
  // The UID is spelled from file and offset, so file 1 at offset 56 gives "uid-1-56". Two records
  // share a UID only if both numbers are equal.
  return {std::move(contact), type, file, offset,
          "uid-" + std::to_string(file) + "-" + std::to_string(offset)};
}

// Fields without a parameter keep their defaults; tests that need an address, a company or notes
// set them on the result.
Contact Person(std::u32string name, std::u32string reading, std::vector<Telephone> numbers = {},
               std::vector<std::string> emails = {}) {
  Contact c;
  c.name = std::move(name);
  c.nameReading = std::move(reading);
  c.telephones = std::move(numbers);
  c.emails = std::move(emails);
  return c;
}

// Address entries below give this same number as plain kVoice and still agree with it: the number
// is compared, not its type flags.
const Telephone kWorkNumber = {"03-3123-4567", kWork | kVoice};
// Shares nothing with kWorkNumber, so two namesakes holding one of these numbers each have no
// evidence in common.
const Telephone kMobile = {"090-1234-5678", kCell};

// The sizes of a case add up to the number of its contacts, since each record ends up in exactly
// one merged contact.
struct GroupingCase {
  const char* name;
  std::vector<SourcedContact> contacts;
  std::vector<std::size_t> sizes;   // of the merged contacts, in order
  // One entry for each record that joined and each value it agreed on, spelled as in the first
  // contact. With three files joined on one number, the same text stands here twice.
  std::vector<std::string> agreed;  // of the first
};

// GoogleTest finds this by argument-dependent lookup and prints the description on failure. The
// generated test names hold only an index, so this is what tells the cases apart.
void PrintTo(const GroupingCase& c, std::ostream* os) {
  *os << c.name;
}

class ContactGroupingTest : public ::testing::TestWithParam<GroupingCase> {};

// Only the number of sources in each merged contact is compared, which is enough to show who was
// joined with whom; the contents of a merged contact are checked by the tests further down.
TEST_P(ContactGroupingTest, JoinsOnlyTheSamePersonOfDifferentFiles) {
  const std::vector<MergedContact> merged = MergeContacts(GetParam().contacts);
  std::vector<std::size_t> sizes;
  for (const MergedContact& contact : merged) sizes.push_back(contact.sources.size());
  EXPECT_EQ(sizes, GetParam().sizes);
  // front() on an empty vector is undefined, so the test has to end here if nothing came back.
  ASSERT_FALSE(merged.empty());
  EXPECT_EQ(merged.front().agreed, GetParam().agreed);
}

const FileType kCards = FileType::kCards;
const FileType kAddresses = FileType::kAddresses;

// A pair needs the same folded name, readings that do not disagree, different files and one more
// value in common. Folding ignores ordinary and ideographic spaces, character width, a trailing 様
// and the kind of kana, but not a tab. An empty reading disagrees with nothing. For telephones,
// "+81-90-1234-5678" loses +81 and gains the trunk 0, giving 09012345678, the digits of kMobile.
// The tests are named by index because GoogleTest allows only letters, digits and underscores
// there, and the descriptions contain spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactGroupingTest,
    ::testing::Values(
        GroupingCase{
            "the same person, a number agreeing",
            {Sourced(kCards, 0, 62, Person(U"山田　太郎", U"ヤマダ タロウ", {kWorkNumber})),
             Sourced(kAddresses, 1, 56,
                     Person(U"山田太郎", U"やまだ　たろう", {{"03 3123 4567", kVoice}}))},
            {2},
            {"telephone 03-3123-4567"}},
        GroupingCase{
            "width, spaces and the honorific folded; an e-mail agreeing in any case",
            {Sourced(kCards, 0, 1, Person(U"ＹＡＭＡＤＡ 太郎", U"", {}, {"Taro@Example.jp"})),
             Sourced(kAddresses, 1, 2,
                     Person(U"YAMADA　太郎様", U"ﾔﾏﾀﾞ ﾀﾛｳ", {}, {"taro@example.jp"}))},
            {2},
            {"e-mail Taro@Example.jp"}},
        GroupingCase{
            "+81 and the trunk prefix are one number",
            {Sourced(kCards, 0, 1, Person(U"山田 太郎", U"", {{"+81-90-1234-5678", kCell}})),
             Sourced(kAddresses, 1, 2, Person(U"山田 太郎", U"", {kMobile}))},
            {2},
            {"telephone +81-90-1234-5678"}},
        GroupingCase{"a name that differs by a character that is no space",
                     {Sourced(kCards, 0, 1, Person(U"山田\t太郎", U"", {kWorkNumber})),
                      Sourced(kAddresses, 1, 2, Person(U"山田太郎", U"", {kWorkNumber}))},
                     {1, 1},
                     {}},
        GroupingCase{"the same name with nothing else agreeing",
                     {Sourced(kCards, 0, 1, Person(U"山田 太郎", U"", {kWorkNumber})),
                      Sourced(kAddresses, 1, 2, Person(U"山田 太郎", U"", {kMobile}))},
                     {1, 1},
                     {}},
        GroupingCase{
            "readings that disagree",
            {Sourced(kCards, 0, 1, Person(U"山田 太郎", U"ヤマダ タロウ", {kWorkNumber})),
             Sourced(kAddresses, 1, 2, Person(U"山田 太郎", U"やまた たろう", {kWorkNumber}))},
            {1, 1},
            {}},
        GroupingCase{"two records of the same file",
                     {Sourced(kAddresses, 0, 1, Person(U"山田 太郎", U"", {kWorkNumber})),
                      Sourced(kAddresses, 0, 2, Person(U"山田 太郎", U"", {kWorkNumber}))},
                     {1, 1},
                     {}},
        GroupingCase{"a third file joins; a record of a file already joined does not",
                     {Sourced(kCards, 0, 1, Person(U"山田 太郎", U"", {kWorkNumber})),
                      Sourced(kAddresses, 1, 2, Person(U"山田 太郎", U"", {kWorkNumber})),
                      Sourced(kAddresses, 1, 3, Person(U"山田 太郎", U"", {kWorkNumber})),
                      Sourced(kAddresses, 2, 4, Person(U"山田 太郎", U"", {kMobile, kWorkNumber}))},
                     {3, 1},
                     {"telephone 03-3123-4567", "telephone 03-3123-4567"}},
        GroupingCase{"another person between them",
                     {Sourced(kCards, 0, 1, Person(U"山田 太郎", U"", {kWorkNumber})),
                      Sourced(kCards, 0, 2, Person(U"鈴木 花子", U"", {kWorkNumber})),
                      Sourced(kAddresses, 1, 3, Person(U"山田 太郎", U"", {kWorkNumber}))},
                     {2, 1},
                     {"telephone 03-3123-4567"}}),
    [](const auto& info) { return std::to_string(info.index); });

// Neither contact has a telephone or an e-mail, so the postal code together with the address is
// the only evidence that can join them.
TEST(ContactMergeTest, APostalCodeAgreesOnlyWithItsAddress) {
  Contact card = Person(U"山田 太郎", U"");
  card.postalCode = U"100-0005";
  card.address = U"東京都千代田区丸の内一丁目";
  Contact entry = card;
  // Differs from the card's address by one space, which the comparison ignores.
  entry.address = U"東京都千代田区丸の内 一丁目";
  EXPECT_EQ(
      MergeContacts({Sourced(kCards, 0, 1, card), Sourced(kAddresses, 1, 2, entry)}).front().agreed,
      std::vector<std::string>{"postal code and address 100-0005"});
  // Same postal code, but block 2 instead of block 1: a shared code alone joins nobody, as
  // neighbours share it too.
  entry.address = U"東京都千代田区丸の内二丁目";
  EXPECT_EQ(MergeContacts({Sourced(kCards, 0, 1, card), Sourced(kAddresses, 1, 2, entry)}).size(),
            2u);
  // Starts again from the card, so that now the postal code is the only difference.
  entry = card;
  entry.postalCode = U"100-0006";
  EXPECT_EQ(MergeContacts({Sourced(kCards, 0, 1, card), Sourced(kAddresses, 1, 2, entry)}).size(),
            2u);
  // An organisation names no person.
  Contact company;
  company.company = U"株式会社大和商事";
  company.telephones = {kWorkNumber};
  // Both records are identical and even share a number, yet they stay two contacts: agreement
  // counts only between persons.
  company.organisation = true;
  EXPECT_EQ(
      MergeContacts({Sourced(kCards, 0, 1, company), Sourced(kAddresses, 1, 2, company)}).size(),
      2u);
}

TEST(ContactMergeTest, TheCardsWorkDataAndWhatOnlyTheAddressBookHolds) {
  // Overlaps the card on purpose: the work number with other type flags, and the card's e-mail in
  // another case. Only the home number is new.
  Contact entry = Person(U"山田　太郎", U"やまだ　たろう",
                         {{"03-3123-4567", kVoice}, {"045-123-4567", kHome}}, {"TARO@example.jp"});
  // Lacks the card's 株式会社, so it counts as another company and moves to the 勤務先 line of the note,
  // followed by this entry's title.
  entry.company = U"大和商事";
  // The address book keeps department and post in one string, while the card has a field for each;
  // the merged contact must take the card's split.
  entry.title = U"営業部　課長";
  entry.honorific = U"様";
  entry.jointNames = U"花子";
  entry.postalCode = U"220-0011";
  entry.address = U"神奈川県横浜市西区高島";
  entry.notes = {U"年賀状：毎年"};
  entry.urls = {"http://example.jp/"};
  // The reading is left empty, so the merged contact can only get one from the address book.
  Contact card = Person(U"山田 太郎", U"", {kWorkNumber, kMobile}, {"taro@example.jp"});
  card.company = U"株式会社大和商事";
  card.department = U"営業部";
  card.title = U"課長";
  card.postalCode = U"100-0005";
  card.address = U"東京都千代田区丸の内";
  card.notes = {U"その他 1: 展示会"};
  // The address book first: the card's data still lead.
  const std::vector<MergedContact> merged =
      MergeContacts({Sourced(kAddresses, 1, 56, entry), Sourced(kCards, 0, 62, card)});
  // The checks below index into this one contact, so the test stops if the two records were not
  // joined.
  ASSERT_EQ(merged.size(), 1u);
  const MergedContact& m = merged.front();
  EXPECT_EQ(m.type, kCards);
  ASSERT_EQ(m.sources.size(), 2u);
  // Sources are ordered with the card first, although it was passed second. The file number is the
  // one given to Sourced, not the position in the list.
  EXPECT_EQ(m.sources[0].file, 0u);
  EXPECT_EQ(m.sources[0].offset, 62u);
  EXPECT_EQ(m.sources[1].offset, 56u);
  const Contact& c = m.contact;
  EXPECT_EQ(c.name, U"山田 太郎");
  // Taken over unchanged, with its ideographic space, because the card has no reading.
  EXPECT_EQ(c.nameReading, U"やまだ　たろう");
  EXPECT_EQ(c.company, U"株式会社大和商事");
  EXPECT_EQ(c.department, U"営業部");
  EXPECT_EQ(c.title, U"課長");
  EXPECT_TRUE(c.business);
  // Four numbers go in and three come out: the shared work number appears once, with the card's
  // flags, then the card's mobile, then the home number.
  ASSERT_EQ(c.telephones.size(), 3u);
  EXPECT_EQ(c.telephones[0].types, kWork | kVoice);
  EXPECT_EQ(c.telephones[2].number, "045-123-4567");
  // The two addresses differ only in case, so one remains, in the card's spelling.
  EXPECT_EQ(c.emails, std::vector<std::string>{"taro@example.jp"});
  EXPECT_EQ(c.urls, std::vector<std::string>{"http://example.jp/"});
  EXPECT_EQ(c.postalCode, U"100-0005");
  // The card's address is the main one; the differing one from the address book is kept here as a
  // home address with its own parts and label.
  ASSERT_EQ(c.otherAddresses.size(), 1u);
  EXPECT_EQ(c.otherAddresses[0].postalCode, U"220-0011");
  EXPECT_EQ(c.otherAddresses[0].forms.type, kHome);
  EXPECT_EQ(c.otherAddresses[0].forms.parts.locality, U"横浜市西区");
  EXPECT_EQ(c.otherAddresses[0].forms.label, U"〒220-0011\n神奈川県横浜市西区高島");
  // The address book's other company is kept in a note.
  EXPECT_EQ(
      c.note,
      U"その他 1: 展示会\n勤務先: 大和商事　営業部　課長\n年賀状：毎年\n連名: 花子\n敬称: 様");
  // The part before the space in the reading taken from the address book.
  EXPECT_EQ(c.readings.family, U"やまだ");
  // The same address in both is one.
  entry.postalCode = card.postalCode;
  // The trailing ideographic space must not make this a second address.
  entry.address = U"東京都千代田区丸の内　";
  EXPECT_TRUE(MergeContacts({Sourced(kCards, 0, 1, card), Sourced(kAddresses, 1, 2, entry)})
                  .front()
                  .contact.otherAddresses.empty());
}

// Both records come from address files, so no card takes the lead: the first in the list does, and
// its values stay in the fields.
TEST(ContactMergeTest, WhatTheFirstRecordSaysOtherwiseIsKeptInANote) {
  Contact first = Person(U"鈴木 一郎", U"", {kWorkNumber});
  first.honorific = U"様";
  first.jointNames = U"花子";
  // A copy, so name and number agree and the two join; only the fields changed below can differ.
  Contact second = first;
  second.honorific = U"先生";
  second.jointNames = U"健";
  // The first record has no company, so this fills the empty field and adds no line to the note.
  second.company = U"鈴木医院";
  EXPECT_EQ(MergeContacts({Sourced(kAddresses, 0, 1, first), Sourced(kAddresses, 1, 2, second)})
                .front()
                .contact.note,
            U"敬称: 先生\n連名: 健\n連名: 花子\n敬称: 様");
  EXPECT_EQ(MergeContacts({Sourced(kAddresses, 0, 1, first), Sourced(kAddresses, 1, 2, second)})
                .front()
                .contact.company,
            U"鈴木医院");
  // The same, but for width and spaces: nothing more.
  second = first;
  // A trailing space here and an ideographic one in the joint names fold away, so the note holds
  // only the first record's two lines.
  second.honorific = U"様 ";
  second.jointNames = U"花子　";
  EXPECT_EQ(MergeContacts({Sourced(kAddresses, 0, 1, first), Sourced(kAddresses, 1, 2, second)})
                .front()
                .contact.note,
            U"連名: 花子\n敬称: 様");
}

// The UID of a merged contact depends on the set of UIDs of its records: not on their order, nor
// on unrelated contacts passed in the same call.
TEST(ContactMergeTest, UidsFromTheJoinedRecordsAlone) {
  const SourcedContact card = Sourced(kCards, 0, 1, Person(U"山田 太郎", U"", {kWorkNumber}));
  const SourcedContact entry = Sourced(kAddresses, 1, 2, Person(U"山田 太郎", U"", {kWorkNumber}));
  const SourcedContact other = Sourced(kAddresses, 1, 3, Person(U"鈴木 花子", U""));
  // The unrelated contact stands between the two that join. The merged one keeps the place of its
  // first record, so it is at index 0 and the other at 1.
  const std::vector<MergedContact> merged = MergeContacts({card, other, entry});
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_NE(merged[0].uid, card.uid);
  EXPECT_NE(merged[0].uid, entry.uid);
  EXPECT_EQ(merged[1].uid, other.uid);  // a contact not merged keeps its record's
  // The order of the files and the other contacts leave it alone; a changed record does not.
  EXPECT_EQ(MergeContacts({entry, card}).front().uid, merged[0].uid);
  SourcedContact changed = entry;
  // Only the UID changes, while name and number still join the two, so a new merged UID can come
  // from nothing else.
  changed.uid = "uid-changed";
  EXPECT_NE(MergeContacts({card, changed}).front().uid, merged[0].uid);
}

// The lines of a vCard stream that start with `prefix`, unfolded.
std::vector<std::string> LinesStarting(const std::string& vcard, const std::string& prefix) {
  std::string unfolded;
  for (std::size_t i = 0; i < vcard.size(); ++i) {
    // A line break followed by a space is a fold. Adding 2 here and 1 in the loop header skips all
    // three characters, so "AB\r\n C" becomes "ABC".
    if (vcard.compare(i, 3, "\r\n ") == 0) {
      i += 2;
    } else {
      unfolded += vcard[i];
    }
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A last line without its line break is not returned.
  for (std::size_t end; (end = unfolded.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    // The prefix is compared literally: "TEL" also matches "TEL;TYPE=WORK", whereas "UID:" needs
    // the colon directly after the name.
    if (unfolded.compare(start, prefix.size(), prefix) == 0) {
      lines.push_back(unfolded.substr(start, end - start));
    }
  }
  return lines;
}

TEST(ConvertMergeTest, SamplesGiveOneContactForEachPerson) {
  // Only the folder of this temporary file is used, as a place for the output.
  const testing::TempFile place("");
  const std::string out = place.dir() + "/out";
  const std::string samples = testing::SamplePath("");
  const testing::ProgramResult result =
      testing::RunProgram(quarn_PATH, {"convert", "--merge", "-f", "vcard", "-o", out,
                                       samples + "ADDRESS.QDM", samples + "MEISHI.QDM"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  using testing::ShownPath;
  // Three records from each file make six; one pair joins, which leaves five contacts. The
  // contacts go to the merged file, hence "none written" for each input.
  EXPECT_EQ(result.out,
            ShownPath(samples + "ADDRESS.QDM") + ": address file, 3 records: none written\n" +
                ShownPath(samples + "MEISHI.QDM") + ": card file, 3 records: none written\n" +
                "merged contacts: 5 contacts of 6 records, 1 merged: " +
                ShownPath(out + "/contacts.vcf") + ", " + ShownPath(out + "/merged.csv") + "\n");
  const std::string vcard = ReadBinaryFile(out + "/contacts.vcf");
  EXPECT_EQ(LinesStarting(vcard, "FN:山田").size(), 1u);
  EXPECT_EQ(LinesStarting(vcard, "BEGIN:VCARD").size(), 5u);
  // 山田 太郎's card, the first of the list as the address book is the first file.
  const std::string taro = vcard.substr(0, vcard.find("END:VCARD"));
  // The semicolon separates company and department, both from the card.
  EXPECT_EQ(LinesStarting(taro, "ORG"), std::vector<std::string>{"ORG:株式会社大和商事;営業部"});
  EXPECT_EQ(LinesStarting(taro, "TITLE"), std::vector<std::string>{"TITLE:課長"});
  EXPECT_EQ(LinesStarting(taro, "TEL"),
            (std::vector<std::string>{"TEL;TYPE=WORK,VOICE:03-3123-4567",
                                      "TEL;TYPE=WORK,CELL:090-1234-5678"}));
  EXPECT_EQ(
      LinesStarting(taro, "ADR"),
      std::vector<std::string>{"ADR;TYPE=WORK:;;丸の内一丁目２番３号;千代田区;東京都;100-0005;"});
  EXPECT_EQ(LinesStarting(taro, "CATEGORIES"), std::vector<std::string>{"CATEGORIES:名刺"});
  EXPECT_EQ(LinesStarting(taro, "NOTE"),
            std::vector<std::string>{"NOTE:年賀状：毎年\\n連名: 山田　花子\\n敬称: 様"});
  // at(0) throws if the card has no UID line, which fails the test; substr(4) drops "UID:".
  const std::string uid = LinesStarting(taro, "UID:").at(0).substr(4);
  // Made of the records' UIDs alone: the same on every run and in every version.
  EXPECT_EQ(uid, "7f801ec5-d3b3-5cec-a9a0-1770057a5be2");
  // After the byte order mark and the header comes one row for each joined record. Both rows carry
  // the same name, UID and agreements, and the card's row is first although its file was given
  // second.
  EXPECT_EQ(ReadBinaryFile(out + "/merged.csv"),
            "\xEF\xBB\xBF\"contact\",\"uid\",\"file\",\"offset\",\"agreed\"\r\n"
            "\"山田　太郎\",\"" +
                uid + "\",\"" + samples + "MEISHI.QDM\",\"62\",\"" +
                "telephone 03-3123-4567; telephone 090-1234-5678; postal code and address "
                "100-0005\"\r\n"
                "\"山田　太郎\",\"" +
                uid + "\",\"" + samples + "ADDRESS.QDM\",\"56\",\"" +
                "telephone 03-3123-4567; telephone 090-1234-5678; postal code and address "
                "100-0005\"\r\n");
  // The others keep the UIDs of their files' own exports.
  const std::string own =
      testing::RunProgram(quarn_PATH, {"cards", "-f", "vcard", samples + "MEISHI.QDM"}).out +
      testing::RunProgram(quarn_PATH, {"addresses", "-f", "vcard", samples + "ADDRESS.QDM"}).out;
  // Tests both directions: the merged UID appears in neither file's own export, and every other
  // UID appears in one of them.
  for (const std::string& line : LinesStarting(vcard, "UID:")) {
    EXPECT_EQ(own.find(line) == std::string::npos, line == "UID:" + uid) << line;
  }
  // Again into the same folder: kept, as every output of convert is.
  const testing::ProgramResult again =
      testing::RunProgram(quarn_PATH, {"convert", "--merge", "-f", "vcard", "-o", out,
                                       samples + "ADDRESS.QDM", samples + "MEISHI.QDM"});
  // Existing outputs are not an error: the contacts are still counted, nothing is replaced, and
  // the message names --force for each file.
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find(
                "merged contacts: 5 contacts of 6 records, 1 merged: none written; " +
                testing::QuotedPath(out + "/contacts.vcf") + " exists (--force replaces it); " +
                testing::QuotedPath(out + "/merged.csv") + " exists (--force replaces it)\n"),
            std::string::npos)
      << again.out;
}

TEST(ConvertMergeTest, TheLayoutsAndVcard4MergeAlikeAndRecordsStayPerFile) {
  const testing::TempFile place("");
  const std::string samples = testing::SamplePath("");
  for (const std::string format : {"vcard4", "csv"}) {
    const std::string out = place.dir() + "/" + format;
    std::vector<std::string> args = {"convert",
                                     "--merge",
                                     "-f",
                                     format,
                                     "-o",
                                     out,
                                     samples + "MEISHI.QDM",
                                     samples + "ADDRESS.QDM"};
    // With a layout, CSV holds contacts and can be merged; without one it holds records, as the
    // end of this test shows.
    if (format == "csv") args.push_back("--layout=atena");
    const testing::ProgramResult result = testing::RunProgram(quarn_PATH, args);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string ext = format == "csv" ? ".csv" : ".vcf";
    const std::string merged = ReadBinaryFile(out + "/contacts" + ext);
    std::size_t count = 0;
    for (std::size_t at = 0; (at = merged.find("山田", at)) != std::string::npos; ++at) ++count;
    EXPECT_GE(count, 1u);
    if (format == "csv") {
      // A row each for the five persons, after the header.
      std::size_t rows = 0;
      for (std::size_t at = 0; (at = merged.find("\r\n", at)) != std::string::npos; ++at) ++rows;
      // One header and five contacts. Each "\r\n" counts as a row, so a line break of that form
      // inside a quoted field would also raise the number.
      EXPECT_EQ(rows, 6u) << merged;
      // Merged contacts replace the output for each file instead of adding to it.
      EXPECT_FALSE(fs::exists(out + "/MEISHI.csv"));
    } else {
      EXPECT_EQ(LinesStarting(merged, "FN:山田").size(), 1u);
      EXPECT_EQ(LinesStarting(merged, "BEGIN:VCARD").size(), 5u);
    }
  }
  // Records in CSV are no contacts: written per file, with or without --merge.
  const std::string out = place.dir() + "/records";
  const testing::ProgramResult result = testing::RunProgram(
      quarn_PATH, {"convert", "--merge", "-f", "csv", "-o", out, samples + "MEISHI.QDM"});
  EXPECT_EQ(result.status, 0);
  // Without a layout the merge option changes nothing: the file is byte for byte what the cards
  // command prints in UTF-8 with a byte order mark.
  EXPECT_EQ(
      ReadBinaryFile(out + "/MEISHI.csv"),
      testing::RunProgram(quarn_PATH, {"cards", "-e", "utf-8-bom", samples + "MEISHI.QDM"}).out);
}

}  // namespace
}  // namespace quarn::exporter
