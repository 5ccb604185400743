// The console over a platform layer that records what it is handed: one
// write per operation for every line that fits LINECAPACITY, and the bytes
// exact at its edge; and what the console makes of what the platform says:
// a failed read's code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cases.h"
#include "console.h"
#include "recordingplatform.h"

namespace {

using CASES::PrintTo;

static_assert(WRITABLEPART<std::string_view> && WRITABLEPART<const char*> &&
              WRITABLEPART<std::int32_t>);
static_assert(!WRITABLEPART<char> && !WRITABLEPART<bool>,
              "a character or a truth value would be written as a number");

struct WRITESCASE {
  const char* NAME;
  std::function<void()> OPERATION;
  std::vector<std::string> WRITES;
};

class WRITESPEROPERATION : public testing::TestWithParam<WRITESCASE> {};

TEST_P(WRITESPEROPERATION, HandsEachOperationToTheSystemAsItPromises) {
  RECORDEDWRITES.clear();
  GetParam().OPERATION();
  EXPECT_EQ(RECORDEDWRITES, GetParam().WRITES);
}

std::string XS(std::size_t COUNT) { return std::string(COUNT, 'x'); }

const std::string FULL = XS(LINECAPACITY);

INSTANTIATE_TEST_SUITE_P(
    CONSOLE, WRITESPEROPERATION,
    testing::Values(
        WRITESCASE{"EmptyLine", [] { WRITELINE(); }, {"\n"}},
        WRITESCASE{"ScoreLineInOneWrite",
                   [] { WRITELINE("Congrats you have ", 27, " out of 30"); },
                   {"Congrats you have 27 out of 30\n"}},
        WRITESCASE{"PromptInOneWrite",
                   [] { WRITEPROMPT("Would you like to play again, yes/no?"); },
                   {"Would you like to play again, yes/no?"}},
        WRITESCASE{"ClearScreenOneWritePerLine", [] { CLEARSCREEN(); },
                   std::vector<std::string>(CLEARINGLINES, "\n")},
        // A line that fills the buffer exactly, its line break included.
        WRITESCASE{"LineOfTheBuffersSize",
                   [] { WRITELINE(XS(LINECAPACITY - 1)); },
                   {XS(LINECAPACITY - 1) + "\n"}},
        WRITESCASE{"PartsThatFillTheBuffer",
                   [] { WRITELINE("<", XS(LINECAPACITY - 3), ">"); },
                   {"<" + XS(LINECAPACITY - 3) + ">\n"}},
        // One byte more: the line break no longer fits.
        WRITESCASE{
            "TextOfTheBuffersSize", [] { WRITELINE(FULL); }, {FULL, "\n"}},
        WRITESCASE{"TextLargerThanTheBuffer",
                   [] { WRITELINE(XS(LINECAPACITY + 1)); },
                   {XS(LINECAPACITY + 1), "\n"}},
        WRITESCASE{"PartStraddlingTheBuffersEnd",
                   [] { WRITELINE("<", XS(LINECAPACITY - 2), "ab"); },
                   {"<" + XS(LINECAPACITY - 2), "ab\n"}},
        WRITESCASE{"NumberStraddlingTheBuffersEnd",
                   [] { WRITELINE(XS(LINECAPACITY - 5), INT32_MIN); },
                   {XS(LINECAPACITY - 5), "-2147483648\n"}},
        WRITESCASE{"TextLargerThanTheBufferAmongParts",
                   [] { WRITELINE("<", XS(LINECAPACITY + 1), ">"); },
                   {"<", XS(LINECAPACITY + 1), ">\n"}},
        // Several lines together: one write as long as they fit, then a
        // new one where the next piece no longer fits.
        WRITESCASE{"LinesInOneWrite",
                   [] {
                     WRITELINES(LINEOF("progquiz 1.0.0"), LINEOF(),
                                LINEOF("A review of ", 10, " questions"));
                   },
                   {"progquiz 1.0.0\n\nA review of 10 questions\n"}},
        WRITESCASE{"LinesThatFillTheBuffer",
                   [] {
                     WRITELINES(LINEOF(XS(LINECAPACITY / 2 - 1)),
                                LINEOF(XS(LINECAPACITY / 2 - 1)));
                   },
                   {XS(LINECAPACITY / 2 - 1) + "\n" + XS(LINECAPACITY / 2 - 1) +
                    "\n"}},
        WRITESCASE{"LinesStraddlingTheBuffersEnd",
                   [] {
                     WRITELINES(LINEOF(XS(LINECAPACITY / 2)),
                                LINEOF(XS(LINECAPACITY / 2)));
                   },
                   {XS(LINECAPACITY / 2) + "\n", XS(LINECAPACITY / 2) + "\n"}},
        WRITESCASE{"NoLines", [] { WRITELINES(); }, {}}),
    CASES::CASENAME<WRITESCASE>);

struct REJECTEDREADCASE {
  const char* NAME;
  std::uint32_t ERRORCODE;
  std::uint32_t CODE;
};

class READFAILUREDeathTest : public testing::TestWithParam<REJECTEDREADCASE> {};

// A read that the system rejects ends the run with the system's code, and a
// rejected read that tells none with the platform's code for it, never with
// 0, which would pass for a run that went well.
TEST_P(READFAILUREDeathTest, EndsTheRunWithTheCodeOfTheFailure) {
  EXPECT_EXIT(
      {
        RECORDEDREAD.REJECTED = true;
        RECORDEDREAD.ERRORCODE = GetParam().ERRORCODE;
        READANSWER();
      },
      testing::ExitedWithCode(static_cast<int>(GetParam().CODE)),
      testing::StartsWith("Runtime error " + std::to_string(GetParam().CODE) +
                          " at $"));
}

INSTANTIATE_TEST_SUITE_P(CONSOLE, READFAILUREDeathTest,
                         testing::Values(REJECTEDREADCASE{"WithItsCode", 5, 5},
                                         REJECTEDREADCASE{"WithoutACode", 0,
                                                          READFAULTCODE}),
                         CASES::CASENAME<REJECTEDREADCASE>);

}  // namespace
