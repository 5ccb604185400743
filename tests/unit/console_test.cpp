// The console operations on the process's real standard streams.
#include "console/console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "streams.h"

namespace {

using testing::ExitedWithCode;
using testing::StartsWith;

struct WRITECASE {
  const char* NAME;
  std::function<void()> WRITES;
  std::string EXPECTED;
};

void PrintTo(const WRITECASE& CASE, std::ostream* STREAM) {
  *STREAM << CASE.NAME;
}

class WRITING : public testing::TestWithParam<WRITECASE> {};

#ifdef _WIN32
const std::string BREAK = "\r\n";
#else
const std::string BREAK = "\n";
#endif

TEST_P(WRITING, WritesExactlyTheBytesOfItsParts) {
  EXPECT_EQ(CAPTUREOUTPUT(GetParam().WRITES), GetParam().EXPECTED);
}

INSTANTIATE_TEST_SUITE_P(
    CONSOLE, WRITING,
    testing::Values(
        WRITECASE{"EmptyLine", [] { WRITELINE(); }, BREAK},
        WRITECASE{"Text", [] { WRITELINE("correct"); }, "correct" + BREAK},
        WRITECASE{"TextKeptByteForByte", [] { WRITELINE("D. CASE OF "); },
                  "D. CASE OF " + BREAK},
        WRITECASE{"ScoreLine",
                  [] { WRITELINE("Congrats you have ", 27, " out of 30"); },
                  "Congrats you have 27 out of 30" + BREAK},
        WRITECASE{"Zero", [] { WRITELINE(0); }, "0" + BREAK},
        WRITECASE{"Negative", [] { WRITELINE(-1); }, "-1" + BREAK},
        WRITECASE{"SmallestInteger", [] { WRITELINE(INT32_MIN); },
                  "-2147483648" + BREAK},
        WRITECASE{"LargestInteger", [] { WRITELINE(INT32_MAX); },
                  "2147483647" + BREAK},
        WRITECASE{"TextLongerThanALine",
                  [] { WRITELINE("<", std::string(10000, 'x'), ">"); },
                  "<" + std::string(10000, 'x') + ">" + BREAK},
        WRITECASE{"PromptWithoutLineBreak",
                  [] { WRITEPROMPT("Would you like to play again, yes/no?"); },
                  "Would you like to play again, yes/no?"},
        WRITECASE{"ClearScreen", [] { CLEARSCREEN(); },
                  [] {
                    std::string LINES;
                    for (int LINE = 0; LINE < 300; ++LINE) {
                      LINES += BREAK;
                    }
                    return LINES;
                  }()}),
    [](const testing::TestParamInfo<WRITECASE>& INFO) {
      return INFO.param.NAME;
    });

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
                    FAILURECASE{"RejectedRead", [] { close(0); }, READANSWER,
                                CLOSEDINPUTERROR}),
    [](const testing::TestParamInfo<FAILURECASE>& INFO) {
      return INFO.param.NAME;
    });

struct READCASE {
  const char* NAME;
  std::string BYTES;
  std::vector<std::string> ANSWERS;
};

void PrintTo(const READCASE& CASE, std::ostream* STREAM) {
  *STREAM << CASE.NAME;
}

class READINGDeathTest : public testing::TestWithParam<READCASE> {};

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
                         testing::Values(READCASE{"LinesDeliveredTogether",
                                                  "one\ntwo\r\nthree\rlast",
                                                  {"one", "two", "three",
                                                   "last"}},
                                         READCASE{"ControlZAfterText",
                                                  "ab\x1a"
                                                  "cd\n",
                                                  {"ab"}},
                                         READCASE{"EmptyInput", "", {}}),
                         [](const testing::TestParamInfo<READCASE>& INFO) {
                           return INFO.param.NAME;
                         });

}  // namespace
