// The console operations on the process's real standard streams.
#include "console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "cases.h"
#include "failure.h"
#include "streams.h"

namespace {

using CASES::PrintTo;

using testing::ExitedWithCode;
using testing::StartsWith;

struct LINECASE {
  const char* NAME;
  std::function<void()> WRITES;
  std::string EXPECTED;
};

class WRITINGLINES : public testing::TestWithParam<LINECASE> {};

#ifdef _WIN32
const std::string BREAK = "\r\n";
#else
const std::string BREAK = "\n";
#endif

TEST_P(WRITINGLINES, WritesExactlyTheBytesOfItsParts) {
  EXPECT_EQ(CAPTUREOUTPUT(GetParam().WRITES), GetParam().EXPECTED);
}

INSTANTIATE_TEST_SUITE_P(
    CONSOLE, WRITINGLINES,
    testing::Values(
        LINECASE{"EmptyLine", [] { WRITELINE(); }, BREAK},
        LINECASE{"Text", [] { WRITELINE("correct"); }, "correct" + BREAK},
        LINECASE{"TextKeptByteForByte", [] { WRITELINE("D. CASE OF "); },
                 "D. CASE OF " + BREAK},
        LINECASE{"ScoreLine",
                 [] { WRITELINE("Congrats you have ", 27, " out of 30"); },
                 "Congrats you have 27 out of 30" + BREAK},
        LINECASE{"Zero", [] { WRITELINE(0); }, "0" + BREAK},
        LINECASE{"Negative", [] { WRITELINE(-1); }, "-1" + BREAK},
        LINECASE{"SmallestInteger", [] { WRITELINE(INT32_MIN); },
                 "-2147483648" + BREAK},
        LINECASE{"LargestInteger", [] { WRITELINE(INT32_MAX); },
                 "2147483647" + BREAK},
        LINECASE{"TextLongerThanALine",
                 [] { WRITELINE("<", std::string(10000, 'x'), ">"); },
                 "<" + std::string(10000, 'x') + ">" + BREAK},
        LINECASE{"PromptWithoutLineBreak",
                 [] { WRITEPROMPT("Would you like to play again, yes/no?"); },
                 "Would you like to play again, yes/no?"},
        LINECASE{"ClearScreen", [] { CLEARSCREEN(); },
                 [] {
                   std::string LINES;
                   for (int LINE = 0; LINE < CLEARINGLINES; ++LINE) {
                     LINES += BREAK;
                   }
                   return LINES;
                 }()}),
    CASES::CASENAME<LINECASE>);

TEST_P(FAILUREDeathTest, EndsTheRunWithItsCodeAndAReport) {
  const FAILURECASE& CASE = GetParam();
  EXPECT_EXIT(
      {
        CASE.SETUP();
        CASE.OPERATION();
      },
      ExitedWithCode(CASE.CODE),
      StartsWith("Runtime error " + std::to_string(CASE.CODE) + " at $"));
}

INSTANTIATE_TEST_SUITE_P(
    CONSOLE, FAILUREDeathTest,
    testing::Values(FAILURECASE{"RefusedWrite", SENDOUTPUTNOWHERE,
                                [] { WRITELINE("lost"); }, 101},
                    FAILURECASE{"RejectedRead", CLOSEINPUT, READANSWER,
                                CLOSEDINPUTERROR}),
    CASES::CASENAME<FAILURECASE>);

// The lines of the two calls in NESTEDCALLS: the one that fails, and the one
// that goes a level deeper.
constexpr int FAILINGCALLLINE = __LINE__ + 5;
constexpr int DEEPERCALLLINE = __LINE__ + 6;
template <int DEPTH>
[[gnu::noinline]] void NESTEDCALLS() {
  if constexpr (DEPTH == 0) {
    WRITELINE("lost");
  } else {
    NESTEDCALLS<DEPTH - 1>();
  }
  // Something left to do after the call, so that it stays a call with a
  // frame of its own to return to.
  asm volatile("");
}

// A failure report whose first line is CODE's and whose call chain holds
// FRAMES lines, the first at the address that the first line names; where
// the frames show source lines, the first is the failing call's in
// NESTEDCALLS and the others the deeper calls'.
MATCHER_P2(ISNESTEDREPORT, CODE, FRAMES,
           std::string(negation ? "is not" : "is") +
               " a failure report of code " + testing::PrintToString(CODE) +
               " with " + testing::PrintToString(FRAMES) +
               " frames from the failing call outward") {
  // Its lines, whatever their line break: on Windows a death test reads the
  // report as text, which makes each CR LF an LF.
  std::string REPORTTEXT = arg;
  std::erase(REPORTTEXT, '\r');
  std::vector<std::string> LINES;
  for (std::size_t START = 0; START < REPORTTEXT.size();) {
    const std::size_t END =
        std::min(REPORTTEXT.find('\n', START), REPORTTEXT.size());
    LINES.push_back(REPORTTEXT.substr(START, END - START));
    START = END + 1;
  }
  const std::string HEADING = "Runtime error " + std::to_string(CODE) + " at ";
  // The address: a dollar sign and 16 hexadecimal digits.
  if (LINES.size() < 2 || LINES.front().rfind(HEADING + "$", 0) != 0 ||
      LINES.front().size() != HEADING.size() + 17 || !LINES.back().empty() ||
      REPORTTEXT.back() != '\n') {
    *result_listener << "is no failure report of code " << CODE;
    return false;
  }
  const std::string PLACE = LINES.front().substr(HEADING.size());
  const std::vector<std::string> SHOWN(LINES.begin() + 1, LINES.end() - 1);
  if (SHOWN.size() != static_cast<std::size_t>(FRAMES)) {
    *result_listener << "shows " << SHOWN.size() << " frames";
    return false;
  }
  if (SHOWN[0].rfind("  " + PLACE, 0) != 0) {
    *result_listener << "starts its chain elsewhere than at " << PLACE;
    return false;
  }
  for (std::size_t NUMBER = 0; NUMBER < SHOWN.size(); ++NUMBER) {
    if (SHOWN[NUMBER].rfind("  $", 0) != 0) {
      *result_listener << "line " << NUMBER + 2 << " is no frame";
      return false;
    }
    const std::size_t LINE = SHOWN[NUMBER].find(" line ");
    const std::string CITED =
        " line " +
        std::to_string(NUMBER == 0 ? FAILINGCALLLINE : DEEPERCALLLINE) +
        " of tests/unit/console_test.cpp";
    if (LINE != std::string::npos && SHOWN[NUMBER].substr(LINE) != CITED) {
      *result_listener << "frame " << NUMBER + 1 << " is \"" << SHOWN[NUMBER]
                       << "\"";
      return false;
    }
  }
  return true;
}

// A real chain deeper than the report shows: its innermost frames up to the
// cap, from the failing call outward, as the platform's walk of the chain
// cuts it. No call chain of the quiz's own is that deep; failure_test.cpp
// states the cap.
TEST(CALLCHAINDeathTest, ShowsTheInnermostFramesOfADeeperChainUpToTheCap) {
  EXPECT_EXIT(
      {
        SENDOUTPUTNOWHERE();
        NESTEDCALLS<REPORTFRAMES + 2>();
      },
      ExitedWithCode(101), ISNESTEDREPORT(101, REPORTFRAMES));
}

struct ANSWERSCASE {
  const char* NAME;
  std::string BYTES;
  std::vector<std::string> ANSWERS;
};

class READINGDeathTest : public testing::TestWithParam<ANSWERSCASE> {};

// Each answer in turn; then the READANSWER that finds the input at its end
// ends the run quietly. A wrong answer is told before the run ends.
TEST_P(READINGDeathTest, GivesEachAnswerThenEndsTheRunQuietly) {
  EXPECT_EXIT(
      {
        FEEDINPUT(GetParam().BYTES);
        std::size_t NUMBER = 0;
        for (const std::string& EXPECTED : GetParam().ANSWERS) {
          READANSWER();
          if (ANSWER != EXPECTED) {
            std::cerr << "answer " << ++NUMBER << " is "
                      << testing::PrintToString(ANSWER) << ", not "
                      << testing::PrintToString(EXPECTED) << "\n";
            std::_Exit(1);
          }
          ++NUMBER;
        }
        READANSWER();
        std::cerr << "READANSWER returned at the end of input\n";
        std::_Exit(2);
      },
      ExitedWithCode(0), "^$");
}

INSTANTIATE_TEST_SUITE_P(CONSOLE, READINGDeathTest,
                         testing::Values(ANSWERSCASE{"LinesDeliveredTogether",
                                                     "one\ntwo\r\nthree\rlast",
                                                     {"one", "two", "three",
                                                      "last"}},
                                         ANSWERSCASE{"ControlZAfterText",
                                                     "ab\x1a"
                                                     "cd\n",
                                                     {"ab"}},
                                         ANSWERSCASE{"EmptyInput", "", {}}),
                         CASES::CASENAME<ANSWERSCASE>);

}  // namespace
