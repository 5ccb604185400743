// How the console hands its lines to the system: one write per operation
// for every line that fits LINECAPACITY, and the bytes exact at its edge.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "cases.h"
#include "console/console.h"
#include "recordingplatform.h"

namespace {

using CASES::PrintTo;

struct WRITESCASE {
  const char* NAME;
  std::function<void()> OPERATION;
  std::vector<std::string> WRITES;
};

class WRITES : public testing::TestWithParam<WRITESCASE> {};

TEST_P(WRITES, HandsEachOperationToTheSystemAsItPromises) {
  RECORDEDWRITES.clear();
  GetParam().OPERATION();
  EXPECT_EQ(RECORDEDWRITES, GetParam().WRITES);
}

std::string XS(std::size_t COUNT) { return std::string(COUNT, 'x'); }

const std::string FULL = XS(LINECAPACITY);

INSTANTIATE_TEST_SUITE_P(
    CONSOLE, WRITES,
    testing::Values(
        WRITESCASE{"EmptyLine", [] { WRITELINE(); }, {"\n"}},
        WRITESCASE{"ScoreLineInOneWrite",
                   [] { WRITELINE("Congrats you have ", 27, " out of 30"); },
                   {"Congrats you have 27 out of 30\n"}},
        WRITESCASE{"PromptInOneWrite",
                   [] { WRITEPROMPT("Would you like to play again, yes/no?"); },
                   {"Would you like to play again, yes/no?"}},
        WRITESCASE{"ClearScreenOneWritePerLine", [] { CLEARSCREEN(); },
                   std::vector<std::string>(300, "\n")},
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
                   {"<", XS(LINECAPACITY + 1), ">\n"}}),
    CASES::CASENAME<WRITESCASE>);

}  // namespace
