// How the console hands its lines to the system: one write per operation
// for every line that fits LINECAPACITY, and the bytes exact at its edge.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cases.h"
#include "console/console.h"
#include "console/platform.h"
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
                   {"<", XS(LINECAPACITY + 1), ">\n"}}),
    CASES::CASENAME<WRITESCASE>);

struct REPORTCASE {
  const char* NAME;
  std::size_t PATHLENGTH;
  bool SOURCESHOWN;
};

class REPORTINGDeathTest : public testing::TestWithParam<REPORTCASE> {};

// The report keeps its form, every frame and the empty line after them,
// whatever the length of its source paths: a source that would leave no
// room for them is left out of its frame, and one that leaves room is kept.
TEST_P(REPORTINGDeathTest, KeepsItsFormWhateverTheSourcePaths) {
  const std::string PATH(GetParam().PATHLENGTH, 'p');
  const std::string FRAME = "  $0000000000001234";
  EXPECT_EXIT(
      {
        RECORDEDSOURCEPATH = PATH;
        FAILRUN(WRITEFAILED, reinterpret_cast<const void*>(  // NOLINT
                                 std::uintptr_t{0x1234}));
      },
      testing::ExitedWithCode(101),
      testing::Eq("Runtime error 101 at $0000000000001234\n" + FRAME +
                  (GetParam().SOURCESHOWN ? " line 7 of " + PATH : "") +
                  "\n\n"));
}

// The header and the frame take 58 bytes of the report's room, the line
// break and the empty line 2, and " line 7 of " 11: a path of the rest fits.
INSTANTIATE_TEST_SUITE_P(
    CONSOLE, REPORTINGDeathTest,
    testing::Values(REPORTCASE{"ShortPath", 12, true},
                    REPORTCASE{"PathThatFillsTheReport",
                               REPORTCAPACITY - 58 - 2 - 11, true},
                    REPORTCASE{"PathOneByteTooLong",
                               REPORTCAPACITY - 58 - 2 - 10, false}),
    CASES::CASENAME<REPORTCASE>);

}  // namespace
