// The console operations on the process's real standard streams.
#include "console/console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

#include "streams.h"

std::string ANSWER;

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

TEST(CONSOLEDEATH, ReadsLinesDeliveredTogetherOnePerCallThenEndsQuietly) {
  EXPECT_EXIT(
      {
        FEEDINPUT("one\ntwo\r\nthree\rlast");
        for (const char* EXPECTED : {"one", "two", "three", "last"}) {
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

TEST(CONSOLEDEATH, ControlZEndsTheInputAfterTheTextBeforeIt) {
  EXPECT_EXIT(
      {
        FEEDINPUT(
            "ab\x1a"
            "cd\n");
        READANSWER();
        if (ANSWER != "ab") {
          std::_Exit(1);
        }
        READANSWER();
        std::_Exit(2);
      },
      ExitedWithCode(0), "^$");
}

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
