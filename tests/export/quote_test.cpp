// Names and values in quarn's messages: quoted so that every byte reads back and no control
// byte reaches the terminal, while Japanese names stay readable.
#include "base/quote.h"

#include <gtest/gtest.h>

#include <string>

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
  };
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quote(c.text), c.quoted);
    EXPECT_EQ(QuoteIfNeeded(c.text), c.atLineStart);
  }
}

}  // namespace
}  // namespace quarn::exporter
