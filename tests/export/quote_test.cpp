// Names, values and paths in quarn's messages: quoted and separated as the system's shell
// takes them, so that every byte reads back and no control byte reaches the terminal, while
// Japanese names stay readable.
#include "base/quote.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file_messages.h"
#include "io/paths.h"

namespace quarn::exporter {
namespace {

struct QuoteCase {
  std::string text;
  std::string quoted;       // Quote
  std::string atLineStart;  // QuoteIfNeeded
};

TEST(QuoteTest, EscapesWhatIsNoPrintableCharacterAndKeepsTheRest) {
  const QuoteCase cases[] = {
      {"cards.qdm", "'cards.qdm'", "cards.qdm"},
      {"/tmp/名刺 2026.qdm", "'/tmp/名刺 2026.qdm'", "'/tmp/名刺 2026.qdm'"},
      {"名刺.qdm", "'名刺.qdm'", "名刺.qdm"},
      {"a\x1b[31mb", "'a'$'\\033''[31mb'", "'a'$'\\033''[31mb'"},
      {"\x1b", "''$'\\033'", "''$'\\033'"},
      {"line\nforged", "'line'$'\\n''forged'", "'line'$'\\n''forged'"},
      {"it's", "'it'\\''s'", "'it'\\''s'"},
      {"\xc2\x9b"
       "2J",
       "''$'\\302\\233''2J'", "''$'\\302\\233''2J'"},                // C1 CSI
      {"\x95\x5c.qdm", "''$'\\225''\\.qdm'", "''$'\\225''\\.qdm'"},  // raw Shift-JIS
      {"", "''", "''"},
      // The edges of the printable: DEL, the named controls, NUL, space.
      {"a\x7f", "'a'$'\\177'", "'a'$'\\177'"},
      {"\x1f\x20", "''$'\\037'' '", "''$'\\037'' '"},
      {std::string("\a\b\t\v\f\r\0", 7), "''$'\\a\\b\\t\\v\\f\\r\\000'",
       "''$'\\a\\b\\t\\v\\f\\r\\000'"},
      {" ", "' '", "' '"},
      // The edges of UTF-8: the first character past C1, overlong forms, surrogates, the last
      // code point and past it, a sequence cut short.
      {"\xc2\xa0", "'\xc2\xa0'", "\xc2\xa0"},
      {"x\xe3\x41\x42", "'x'$'\\343''AB'", "'x'$'\\343''AB'"},  // a lead byte before ASCII
      {"\xc2\x9f", "''$'\\302\\237'", "''$'\\302\\237'"},
      {"\xc1\xbf", "''$'\\301\\277'", "''$'\\301\\277'"},
      {"\xe0\x9f\xbf\xe0\xa0\x80", "''$'\\340\\237\\277''\xe0\xa0\x80'",
       "''$'\\340\\237\\277''\xe0\xa0\x80'"},
      {"\xed\x9f\xbf\xed\xa0\x80", "'\xed\x9f\xbf'$'\\355\\240\\200'",
       "'\xed\x9f\xbf'$'\\355\\240\\200'"},
      {"\xee\x80\x80", "'\xee\x80\x80'", "\xee\x80\x80"},
      {"\xf0\x8f\xbf\xbf\xf0\x90\x80\x80", "''$'\\360\\217\\277\\277''\xf0\x90\x80\x80'",
       "''$'\\360\\217\\277\\277''\xf0\x90\x80\x80'"},
      {"\xf4\x8f\xbf\xbf", "'\xf4\x8f\xbf\xbf'", "\xf4\x8f\xbf\xbf"},
      {"\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'", "''$'\\364\\220\\200\\200'"},
      {"\xf5\x80", "''$'\\365\\200'", "''$'\\365\\200'"},
      {"\xe5\x90", "''$'\\345\\220'", "''$'\\345\\220'"},
      // What a shell takes as it is, and what it does not.
      {"a%+,-./:=@_^Z9", "'a%+,-./:=@_^Z9'", "a%+,-./:=@_^Z9"},
      {"a*b", "'a*b'", "'a*b'"},
      {"~x", "'~x'", "'~x'"},
  };
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quote(c.text, Shell::kPosix), c.quoted);
    EXPECT_EQ(QuoteIfNeeded(c.text, Shell::kPosix), c.atLineStart);
  }
}

// The Command Prompt's rules, as quarn.EXE shows names: double quotes, and only where cmd
// needs them; what cmd cannot take stands as '?', which no name of Windows holds.
TEST(QuoteTest, QuotesForCmdOnlyWhereItNeedsThem) {
  const QuoteCase cases[] = {
      {"cards.qdm", "\"cards.qdm\"", "cards.qdm"},
      {"D:\\backup\\装置-quarn", "\"D:\\backup\\装置-quarn\"", "D:\\backup\\装置-quarn"},
      {"C:\\名刺 帳\\MEISHI.vcf", "\"C:\\名刺 帳\\MEISHI.vcf\"", "\"C:\\名刺 帳\\MEISHI.vcf\""},
      {"", "\"\"", "\"\""},
      // Every character that cmd's help says needs quotes, and the redirections.
      {"a&b", "\"a&b\"", "\"a&b\""},
      {"a(1)", "\"a(1)\"", "\"a(1)\""},
      {"a[1]", "\"a[1]\"", "\"a[1]\""},
      {"a{1}", "\"a{1}\"", "\"a{1}\""},
      {"a^b", "\"a^b\"", "\"a^b\""},
      {"a=b", "\"a=b\"", "\"a=b\""},
      {"a;b", "\"a;b\"", "\"a;b\""},
      {"a!b", "\"a!b\"", "\"a!b\""},
      {"it's", "\"it's\"", "\"it's\""},
      {"a+b", "\"a+b\"", "\"a+b\""},
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"a`b", "\"a`b\"", "\"a`b\""},
      {"~x", "\"~x\"", "\"~x\""},
      {"a|b<c>d", "\"a|b<c>d\"", "\"a|b<c>d\""},
      // What cmd takes as it is, though the POSIX shell would not.
      {"a*b$c#d%e@f", "\"a*b$c#d%e@f\"", "a*b$c#d%e@f"},
      // A double quote doubled; a control character and a byte of no character as '?'.
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"a\x1b[31mb", "\"a?[31mb\"", "\"a?[31mb\""},
      {"line\nforged", "\"line?forged\"", "\"line?forged\""},
      {"\x95\x5c.qdm", "\"?\\.qdm\"", "\"?\\.qdm\""},
      {"名刺\x7f", "\"名刺?\"", "\"名刺?\""},
  };
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quote(c.text, Shell::kCmd), c.quoted);
    EXPECT_EQ(QuoteIfNeeded(c.text, Shell::kCmd), c.atLineStart);
  }
}

// A path of the system that quarn.EXE runs on is shown with backslashes, which Explorer's
// address bar takes; elsewhere as it stands, a backslash in a name included.
TEST(ShownPathTest, TakesTheSeparatorOfTheShellsSystem) {
  struct PathCase {
    std::string path;
    std::string posix;
    std::string cmd;
  };
  const PathCase cases[] = {
      {"MEISHI.QDM", "MEISHI.QDM", "MEISHI.QDM"},
      {"装置 一/名刺.QDM", "装置 一/名刺.QDM", "装置 一\\名刺.QDM"},
      {"/media/fd/DEVICE-quarn", "/media/fd/DEVICE-quarn", "\\media\\fd\\DEVICE-quarn"},
      {"a\\b/c", "a\\b/c", "a\\b\\c"},
  };
  for (const PathCase& c : cases) {
    const std::filesystem::path path(c.path);
    EXPECT_EQ(ShownPath(path, Shell::kPosix), c.posix);
    EXPECT_EQ(ShownPath(path, Shell::kCmd), c.cmd);
  }
}

// Every file that a line names: at its start or in a list as the shell needs it, inside a
// sentence always quoted; standard input by its words, never as "-".
TEST(FileNameTest, NamesEachFileOneWayByItsPlaceInTheLine) {
  struct NameCase {
    std::string file;
    std::string atLineStart;
    std::string inASentence;
  };
  const NameCase cases[] = {
      {"device/MEISHI.QDM", "device/MEISHI.QDM", "'device/MEISHI.QDM'"},
      {"装置 一/名刺.QDM", "'装置 一/名刺.QDM'", "'装置 一/名刺.QDM'"},
      {"名刺.QDM", "名刺.QDM", "'名刺.QDM'"},
      {"-", "(standard input)", "(standard input)"},
      {"./-", "./-", "'./-'"},
      {"+1.QDM", "+1.QDM", "'+1.QDM'"},  // a name that sorts before "-"
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(NameInMessages(c.file), c.atLineStart);
    EXPECT_EQ(NameInMessages(std::filesystem::path(c.file)),
              c.atLineStart.starts_with("(") ? std::string("-") : c.atLineStart);
    EXPECT_EQ(QuotedName(c.file), c.inASentence);
  }
}

}  // namespace
}  // namespace quarn::exporter
