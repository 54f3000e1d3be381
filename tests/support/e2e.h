// Shared pieces of the end-to-end tests of the programs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace quarn::testing {

// Compares two runs byte for byte, showing the bytes escaped on a difference.
inline void ExpectResult(const ProgramResult& actual, const ProgramResult& expected) {
  EXPECT_EQ(Escaped(actual.out), Escaped(expected.out));
  EXPECT_EQ(Escaped(actual.err), Escaped(expected.err));
  EXPECT_EQ(actual.status, expected.status);
}

// Runs `program` on a temporary file holding `bytes`, with `options` before its path.
inline ProgramResult RunOnBytes(const std::string& program, const std::string& bytes,
                                std::vector<std::string> options = {}) {
  const TempFile file(bytes);
  options.push_back(file.path());
  return RunProgram(program, options);
}

// File names in Japanese, with accents and with an emoji: names that no single code page
// holds, which the programs must open all the same.
inline const std::vector<std::string> kNamesOfEveryScript = {"名刺.QDM", "Café Müller.QDM",
                                                             "📇 cards.QDM"};

// The bytes by which the programs that write Shift-JIS name the path `text` (UTF-8) in their
// messages: the same bytes on POSIX systems, where a path is bytes; a Windows program writes
// it in Shift-JIS like the rest of the message.
inline std::string PathAsPrinted(const std::string& text) {
#ifdef QUARN_TEST_WINDOWS_PROGRAMS
  return fixture::Sjis(text);
#else
  return text;
#endif
}

// Whether the programs under test are Windows programs, which show paths and quote names in
// the ways of cmd.
#ifdef QUARN_TEST_WINDOWS_PROGRAMS
inline constexpr bool kWindowsPrograms = true;
#else
inline constexpr bool kWindowsPrograms = false;
#endif

// A path as quarn shows it in its messages: as it stands on POSIX systems; with backslashes
// between the names on Windows, where Explorer's address bar takes no other.
inline std::string ShownPath(std::string path) {
  if (kWindowsPrograms) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// A name or value as quarn quotes it inside a sentence: '…' for the POSIX shell, "…" for cmd.
// Only for text without a quote or a control character, which each shell escapes otherwise.
inline std::string Quoted(const std::string& text) {
  return kWindowsPrograms ? '"' + text + '"' : "'" + text + "'";
}

// A path as quarn names it inside a sentence: ShownPath, quoted.
inline std::string QuotedPath(const std::string& path) {
  return Quoted(ShownPath(path));
}

inline std::string SamplePath(const std::string& name) {
  return std::string(QUARN_SOURCE_DIR) + "/samples/" + name;
}

}  // namespace quarn::testing
