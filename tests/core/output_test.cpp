#include "quarn/output.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quarn {
namespace {

struct WholeCase {
  const char* name;
  ConsoleText set;
  std::string_view text;
  std::size_t whole;
};

const WholeCase kWholeCases[] = {
    {"Empty", ConsoleText::kUtf8, "", 0},
    {"Ascii", ConsoleText::kUtf8, "abc", 3},
    {"TwoBytes", ConsoleText::kUtf8, "a\xc3\xa9", 3},
    {"TwoBytesCut", ConsoleText::kUtf8, "a\xc3", 1},
    {"ThreeBytes", ConsoleText::kUtf8, "a\xe3\x81\x82", 4},
    {"ThreeBytesCutAfterOne", ConsoleText::kUtf8, "a\xe3", 1},
    {"ThreeBytesCutAfterTwo", ConsoleText::kUtf8, "a\xe3\x81", 1},
    {"FourBytes", ConsoleText::kUtf8, "\xf0\x9f\x98\x80", 4},
    {"FourBytesCutAfterThree", ConsoleText::kUtf8, "a\xf0\x9f\x98", 1},
    {"FourBytesCutAfterOne", ConsoleText::kUtf8, "\xe3\x81\x82\xf0", 3},
    // Stray continuation bytes begin nothing that more text could complete.
    {"StrayContinuations", ConsoleText::kUtf8, "a\x81\x82\x83\x84", 5},
    {"ShiftJisPair", ConsoleText::kShiftJis, "a\x82\xa0", 3},
    {"ShiftJisLeadCut", ConsoleText::kShiftJis, "a\x82\xa0\x82", 3},
    // The trail byte 0x81 is a lead byte's value too: only the walk tells them apart.
    {"ShiftJisTrailLikeALead", ConsoleText::kShiftJis, "\x81\x81", 2},
    {"ShiftJisTrailLikeALeadThenLead", ConsoleText::kShiftJis, "\x81\x81\x81", 2},
    {"ShiftJisLowestLead", ConsoleText::kShiftJis, "a\x81", 1},
    {"ShiftJisHighestLeadOfFirstRange", ConsoleText::kShiftJis, "a\x9f", 1},
    {"ShiftJisLowestLeadOfSecondRange", ConsoleText::kShiftJis, "a\xe0", 1},
    {"ShiftJisHighestLead", ConsoleText::kShiftJis, "a\xfc", 1},
    {"ShiftJisBelowTheLeads", ConsoleText::kShiftJis, "a\x80", 2},
    {"ShiftJisHalfWidthKana", ConsoleText::kShiftJis, "\xa0\xb1\xdf", 3},
    {"ShiftJisAboveTheLeads", ConsoleText::kShiftJis, "a\xfd", 2},
    {"BytesAreNeverCut", ConsoleText::kBytes, "a\xe3\x81", 3},
};

class WholeCharactersTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeCharactersTest, EndsAtTheLastWholeCharacter) {
  EXPECT_EQ(WholeCharacters(GetParam().text, GetParam().set), GetParam().whole);
}

INSTANTIATE_TEST_SUITE_P(Texts, WholeCharactersTest, testing::ValuesIn(kWholeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each write of the writer arrives as one message of a sequenced-packet socket, so that the
// pieces it hands the system can be seen as they were cut.
class Pieces {
 public:
  Pieces() {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends_), 0);
    int size = 1 << 20;
    ::setsockopt(ends_[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    reader_ = std::thread([this] {
      std::string piece(2 * OutputWriter::kCapacity, '\0');
      for (ssize_t n; (n = ::read(ends_[1], piece.data(), piece.size())) > 0;) {
        pieces_.emplace_back(piece, 0, static_cast<std::size_t>(n));
      }
    });
  }
  int fd() const { return ends_[0]; }
  // Everything that was written, as the pieces it came in.
  const std::vector<std::string>& Close() {
    ::close(ends_[0]);
    reader_.join();
    ::close(ends_[1]);
    return pieces_;
  }

 private:
  int ends_[2] = {-1, -1};
  std::thread reader_;
  std::vector<std::string> pieces_;
};

std::string Joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  return all;
}

// A text whose characters straddle every drain of the buffer, before a character that the
// text leaves unfinished.
std::string Straddling(std::string_view character, std::string_view unfinished) {
  std::string text = "a";
  while (text.size() < 5 * OutputWriter::kCapacity / 2) text += character;
  return text.append(unfinished);
}

struct PieceCase {
  const char* name;
  ConsoleText set;
  std::string_view character;
  std::string_view unfinished;
};

const PieceCase kPieceCases[] = {
    {"Utf8", ConsoleText::kUtf8, "\xe3\x81\x82", "\xe3\x81"},
    {"Utf8FourBytes", ConsoleText::kUtf8, "\xf0\x9f\x98\x80", "\xf0"},
    {"ShiftJis", ConsoleText::kShiftJis, "\x82\xa0", "\x82"},
};

class ConsolePiecesTest : public testing::TestWithParam<PieceCase> {};

// A console takes whole characters: each piece ends with one, none is lost or doubled, and
// the unfinished end goes out at the flush.
TEST_P(ConsolePiecesTest, EveryPieceEndsWithAWholeCharacter) {
  const PieceCase& c = GetParam();
  const std::string text = Straddling(c.character, c.unfinished);
  Pieces pieces;
  {
    OutputWriter writer(pieces.fd());
    writer.ShowOnAConsoleAs(c.set);
    for (char byte : text.substr(0, OutputWriter::kCapacity + 7)) writer.Put(byte);
    writer.Write(std::string_view(text).substr(OutputWriter::kCapacity + 7));
    writer.Flush();
  }
  const std::vector<std::string>& written = pieces.Close();
  EXPECT_EQ(Joined(written), text);
  ASSERT_GE(written.size(), 3u);
  for (std::size_t i = 0; i + 1 < written.size(); ++i) {
    EXPECT_EQ(WholeCharacters(written[i], c.set), written[i].size()) << "piece " << i;
  }
  EXPECT_EQ(written.back(), c.unfinished);
}

INSTANTIATE_TEST_SUITE_P(Sets, ConsolePiecesTest, testing::ValuesIn(kPieceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes go out as the buffer held them, a whole buffer at a time.
TEST(ConsolePiecesTest, BytesGoOutAsBuffered) {
  const std::string text = Straddling("\xe3\x81\x82", "");
  Pieces pieces;
  {
    OutputWriter writer(pieces.fd());
    for (char byte : text) writer.Put(byte);
    writer.Flush();
  }
  const std::vector<std::string>& written = pieces.Close();
  EXPECT_EQ(Joined(written), text);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front().size(), OutputWriter::kCapacity);
}

// A writer of many short pieces reserves once and again only past LastStartFor: up to it the room
// is there without a drain, one byte past it not.
TEST(OutputWriterTest, RoomLastsUpToTheLastStart) {
  constexpr std::size_t kRoom = 1000;
  std::string drained;
  auto writer = std::make_unique<OutputWriter>(-1);
  writer->CaptureTo(&drained);
  writer->Write(std::string(OutputWriter::kCapacity - kRoom, 'a'));
  EXPECT_EQ(writer->Reserve(kRoom), writer->LastStartFor(kRoom));
  EXPECT_EQ(drained, "") << "the room was there";
  writer->Put('b');
  EXPECT_LT(writer->Reserve(kRoom), writer->LastStartFor(kRoom));
  EXPECT_EQ(drained, std::string(OutputWriter::kCapacity - kRoom, 'a') + "b")
      << "one byte past the last start, the room took a drain";
}

}  // namespace
}  // namespace quarn
