// How the console hands its lines to the system: one write per operation
// for every line that fits LINECAPACITY, and the bytes exact at its edge;
// and what it makes of what the system says: a failed read's code, and the
// report's form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cases.h"
#include "console.h"
#include "failure.h"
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
                   {"<", XS(LINECAPACITY + 1), ">\n"}}),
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

struct REPORTCASE {
  const char* NAME;
  // The length of each frame's source path, from the failing place outward;
  // 0 where the frame has no source line.
  std::vector<std::size_t> PATHLENGTHS;
  std::vector<bool> SOURCESHOWN;
};

class REPORTINGDeathTest : public testing::TestWithParam<REPORTCASE> {};

// The report keeps its form, every frame and the empty line after them,
// whatever the length of its source paths: a source that would leave no
// room for the frames still to come is left out of its frame, and one that
// leaves room is kept.
TEST_P(REPORTINGDeathTest, KeepsItsFormWhateverTheSourcePaths) {
  const REPORTCASE& CASE = GetParam();
  ASSERT_EQ(CASE.PATHLENGTHS.size(), CASE.SOURCESHOWN.size());
  std::vector<std::uintptr_t> CHAIN;
  std::vector<std::string> PATHS;
  std::string EXPECTED = "Runtime error 101 at $0000000000001234\n";
  for (std::size_t FRAME = 0; FRAME < CASE.PATHLENGTHS.size(); ++FRAME) {
    // $1234, $2345 and on, each frame's path of a letter of its own.
    CHAIN.push_back(0x1234 + 0x1111 * FRAME);
    PATHS.emplace_back(CASE.PATHLENGTHS[FRAME], static_cast<char>('a' + FRAME));
    std::array<char, 20> ADDRESS{};
    static_cast<void>(std::snprintf(ADDRESS.data(), ADDRESS.size(), "%016jX",
                                    static_cast<std::uintmax_t>(CHAIN.back())));
    EXPECTED += "  $" + std::string(ADDRESS.data()) +
                (CASE.SOURCESHOWN[FRAME] ? " line 7 of " + PATHS.back() : "") +
                "\n";
  }
  EXPECTED += "\n";
  EXPECT_EXIT(
      {
        RECORDEDCHAIN = CHAIN;
        RECORDEDSOURCEPATHS = PATHS;
        FAILRUN(WRITEFAILED, reinterpret_cast<const void*>(  // NOLINT
                                 std::uintptr_t{0x1234}));
      },
      testing::ExitedWithCode(101), testing::Eq(EXPECTED));
}

// The header takes 39 bytes of the report's room, each frame without its
// source 20, the empty line 1, and " line 7 of " 11: in a chain of FRAMES, a
// path of the rest fits, where every other frame is shown without source.
constexpr std::size_t FILLS(std::size_t FRAMES) {
  return REPORTCAPACITY - 39 - 20 * FRAMES - 1 - 11;
}

// The longest chain that a report shows, with a path of LENGTH for its first
// frame and none for the others; whether only its first shows its source.
std::vector<std::size_t> FIRSTPATHONLY(std::size_t LENGTH) {
  std::vector<std::size_t> LENGTHS(REPORTFRAMES, 0);
  LENGTHS.front() = LENGTH;
  return LENGTHS;
}

std::vector<bool> FIRSTSHOWNONLY(bool SHOWN) {
  std::vector<bool> SHOWNFRAMES(REPORTFRAMES, false);
  SHOWNFRAMES.front() = SHOWN;
  return SHOWNFRAMES;
}

INSTANTIATE_TEST_SUITE_P(
    CONSOLE, REPORTINGDeathTest,
    testing::Values(REPORTCASE{"ShortPath", {12}, {true}},
                    REPORTCASE{"PathThatFillsTheReport", {FILLS(1)}, {true}},
                    REPORTCASE{"PathOneByteTooLong", {FILLS(1) + 1}, {false}},
                    // A path is kept only where the frames after it still fit.
                    REPORTCASE{"FirstOfTwoOneByteTooLong",
                               {FILLS(2) + 1, 0},
                               {false, false}},
                    REPORTCASE{"FirstOfThreeFillsTheReport",
                               {FILLS(3), 0, 0},
                               {true, false, false}},
                    REPORTCASE{"FirstOfThreeOneByteTooLong",
                               {FILLS(3) + 1, 0, 0},
                               {false, false, false}},
                    REPORTCASE{"FirstOfTheLongestChainFillsTheReport",
                               FIRSTPATHONLY(FILLS(REPORTFRAMES)),
                               FIRSTSHOWNONLY(true)},
                    REPORTCASE{"FirstOfTheLongestChainOneByteTooLong",
                               FIRSTPATHONLY(FILLS(REPORTFRAMES) + 1),
                               FIRSTSHOWNONLY(false)},
                    // A frame left without its path leaves the room to those
                    // after it; a path that is kept takes it from them.
                    REPORTCASE{"LastOfTwoTakesTheRoomThatTheFirstLeft",
                               {FILLS(2) + 1, FILLS(2)},
                               {false, true}},
                    REPORTCASE{"EachOfThreeOneByteTooLong",
                               {FILLS(3) + 1, FILLS(3) + 1, FILLS(3) + 1},
                               {false, false, false}},
                    REPORTCASE{"LastOfThreeTakesTheRoomThatTheOthersLeft",
                               {FILLS(3) + 1, FILLS(3) + 1, FILLS(3)},
                               {false, false, true}},
                    REPORTCASE{"SecondOfThreeFillsTheRestAfterAShortOne",
                               {12, FILLS(3) - 23, 12},
                               {true, true, false}},
                    REPORTCASE{"SecondOfThreeOneByteTooLongAfterAShortOne",
                               {12, FILLS(3) - 22, 12},
                               {true, false, true}}),
    CASES::CASENAME<REPORTCASE>);

}  // namespace
