// The reading rules of answer lines, fed from scripted pieces of input.
#include "linereader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cases.h"

namespace {

using CASES::PrintTo;

using namespace std::string_literals;

// Delivers a stream in the given pieces, one or more reads per piece, then the
// end of input. Counts the reads it was asked for.
struct SCRIPTEDINPUT {
  std::vector<std::string> PIECES;
  std::size_t NEXTPIECE = 0;
  std::size_t OFFSET = 0;
  std::size_t READS = 0;
  std::size_t READSAFTEREND = 0;
  std::size_t SMALLESTBLOCK = SIZE_MAX;

  std::size_t operator()(std::span<char> BLOCK) {
    ++READS;
    SMALLESTBLOCK = std::min(SMALLESTBLOCK, BLOCK.size());
    if (NEXTPIECE == PIECES.size()) {
      ++READSAFTEREND;
      return 0;
    }
    const std::string& PIECE = PIECES[NEXTPIECE];
    const std::size_t COUNT = std::min(BLOCK.size(), PIECE.size() - OFFSET);
    std::copy_n(PIECE.begin() + static_cast<std::ptrdiff_t>(OFFSET), COUNT,
                BLOCK.begin());
    OFFSET += COUNT;
    if (OFFSET == PIECE.size()) {
      ++NEXTPIECE;
      OFFSET = 0;
    }
    return COUNT;
  }
};

// Every line that the stream gives, up to the first read that finds none.
std::vector<std::string> READALL(LINEREADER& READER, SCRIPTEDINPUT& SOURCE) {
  std::vector<std::string> LINES;
  std::string LINE = "left over from before";
  while (READLINE(READER, LINE, SOURCE)) {
    LINES.push_back(LINE);
  }
  EXPECT_EQ(LINE, "");
  return LINES;
}

struct SPLITCASE {
  const char* NAME;
  std::vector<std::string> PIECES;
  std::vector<std::string> LINES;
};

class LINESPLITTING : public testing::TestWithParam<SPLITCASE> {};

TEST_P(LINESPLITTING, GivesEachLineOnceWithoutItsEnding) {
  LINEREADER READER;
  SCRIPTEDINPUT SOURCE{.PIECES = GetParam().PIECES};
  EXPECT_EQ(READALL(READER, SOURCE), GetParam().LINES);
  EXPECT_LE(SOURCE.READSAFTEREND, 1U) << "the end of input is final";
  EXPECT_GE(SOURCE.SMALLESTBLOCK, INPUTBLOCK);
}

const std::string LONGLINE(3 * INPUTBLOCK + 17, 'x');

INSTANTIATE_TEST_SUITE_P(
    READER, LINESPLITTING,
    testing::Values(
        SPLITCASE{"LineFeed", {"b\nc\n"}, {"b", "c"}},
        SPLITCASE{"CarriageReturnLineFeed", {"b\r\nc\r\n"}, {"b", "c"}},
        SPLITCASE{"LoneCarriageReturn", {"b\rc\r"}, {"b", "c"}},
        SPLITCASE{"MixedEndings", {"a\nb\r\nc\rd\n"}, {"a", "b", "c", "d"}},
        SPLITCASE{"LineFeedOfCrLfInTheNextPiece", {"b\r", "\nc\n"}, {"b", "c"}},
        SPLITCASE{"EmptyLines", {"\n\r\n\r\r\n\n"}, {"", "", "", "", ""}},
        SPLITCASE{"LineFeedBeforeCarriageReturnIsTwoLines", {"\n\r"}, {"", ""}},
        SPLITCASE{"BlanksTabsAndCaseKept", {" a\tB \n"}, {" a\tB "}},
        SPLITCASE{"EveryOtherByteKept",
                  {"\0\x01\x7f\x80\xff\x1b[0m\n"s},
                  {"\0\x01\x7f\x80\xff\x1b[0m"s}},
        SPLITCASE{"PiecesOfOneLineJoined",
                  {"ab", "c", "d\ne", "f\n"},
                  {"abcd", "ef"}},
        SPLITCASE{"LineLongerThanABlock",
                  {LONGLINE + "\nnext\n"},
                  {LONGLINE, "next"}},
        SPLITCASE{"LastLineWithoutLineBreak", {"b\nlast"}, {"b", "last"}},
        SPLITCASE{"CarriageReturnAtTheEnd", {"b\r"}, {"b"}},
        SPLITCASE{"NoInput", {}, {}},
        SPLITCASE{"ControlZEndsTheInputMidLine",
                  {"ab\x1a"
                   "cd\nef\n"},
                  {"ab"}},
        SPLITCASE{"ControlZAtTheStartOfALine",
                  {"ab\n\x1a"
                   "cd\n"},
                  {"ab"}},
        SPLITCASE{"ControlZAfterCarriageReturn", {"ab\r", "\x1a\n"}, {"ab"}},
        SPLITCASE{"ControlZInALaterPiece", {"ab", "\x1a", "cd\n"}, {"ab"}}),
    CASES::CASENAME<SPLITCASE>);

TEST(READER, TakesLinesDeliveredTogetherOnePerCallWithoutReadingAhead) {
  LINEREADER READER;
  SCRIPTEDINPUT SOURCE{.PIECES = {"one\ntwo\r\nthree\n"}};
  std::string LINE;
  for (const char* EXPECTED : {"one", "two", "three"}) {
    ASSERT_TRUE(READLINE(READER, LINE, SOURCE));
    EXPECT_EQ(LINE, EXPECTED);
    EXPECT_EQ(SOURCE.READS, 1U);
  }
}

TEST(READER, DeliversALineEndedByCarriageReturnWithoutWaitingForMore) {
  LINEREADER READER;
  SCRIPTEDINPUT SOURCE{.PIECES = {"b\r", "\nc\n"}};
  std::string LINE;
  ASSERT_TRUE(READLINE(READER, LINE, SOURCE));
  EXPECT_EQ(LINE, "b");
  EXPECT_EQ(SOURCE.READS, 1U) << "a line feed may never come";
  ASSERT_TRUE(READLINE(READER, LINE, SOURCE));
  EXPECT_EQ(LINE, "c");
}

TEST(READER, ReadsNothingMoreOnceControlZWasMet) {
  LINEREADER READER;
  SCRIPTEDINPUT SOURCE{.PIECES = {"ab\x1a", "cd\n"}};
  std::string LINE;
  ASSERT_TRUE(READLINE(READER, LINE, SOURCE));
  EXPECT_EQ(LINE, "ab");
  for (int CALL = 0; CALL < 3; ++CALL) {
    EXPECT_FALSE(READLINE(READER, LINE, SOURCE));
    EXPECT_EQ(LINE, "");
  }
  EXPECT_EQ(SOURCE.READS, 1U);
}

}  // namespace
