// The console operations on the process's real standard streams.
#include "console/console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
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

void PrintTo(const WRITECASE& CASE, std::ostream* OUT) { *OUT << CASE.NAME; }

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

TEST(CONSOLEDEATH, RefusedWriteEndsTheRunWithCode101) {
  EXPECT_EXIT(
      {
        SENDOUTPUTNOWHERE();
        WRITELINE("lost");
      },
      ExitedWithCode(101), StartsWith("Runtime error 101 at $"));
}

struct READCASE {
  const char* NAME;
  std::string INPUT;
  std::vector<std::string> ANSWERS;
};

void PrintTo(const READCASE& CASE, std::ostream* OUT) { *OUT << CASE.NAME; }

class READINGDEATH : public testing::TestWithParam<READCASE> {};

// Each answer in turn; then the READANSWER that finds the input at its end
// ends the run quietly.
TEST_P(READINGDEATH, GivesEachAnswerThenEndsTheRunQuietly) {
  EXPECT_EXIT(
      {
        FEEDINPUT(GetParam().INPUT);
        for (const std::string& EXPECTED : GetParam().ANSWERS) {
          READANSWER();
          if (ANSWER != EXPECTED) {
            std::_Exit(1);
          }
        }
        READANSWER();
        std::_Exit(2);
      },
      ExitedWithCode(0), "^$");
}

INSTANTIATE_TEST_SUITE_P(CONSOLE, READINGDEATH,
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

TEST(CONSOLEDEATH, RejectedReadEndsTheRunWithTheSystemsErrorCode) {
  EXPECT_EXIT(
      {
        close(0);
        READANSWER();
      },
      ExitedWithCode(CLOSEDINPUTERROR),
      StartsWith("Runtime error " + std::to_string(CLOSEDINPUTERROR) +
                 " at $"));
}

}  // namespace
