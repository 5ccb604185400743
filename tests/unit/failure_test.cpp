// The failure report's form, over a platform layer that records what it is
// given: its frames and source lines within its room and its cap, and the
// failing place named when the call chain cannot be walked.
#include "failure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cases.h"
#include "recordingplatform.h"

namespace {

using CASES::PrintTo;

struct REPORTCASE {
  const char* NAME;
  // The length of each frame's source path, from the failing place outward;
  // 0 where the frame has no source line.
  std::vector<std::size_t> PATHLENGTHS;
  std::vector<bool> SOURCESHOWN;
};

class REPORTINGDeathTest : public testing::TestWithParam<REPORTCASE> {};

// The report of failure 101 at $1234 that shows FRAMES, each its address and
// its source path at line 7, or no source where the path is empty.
std::string REPORTOF(
    const std::vector<std::pair<std::uintptr_t, std::string>>& FRAMES) {
  std::string REPORTTEXT = "Runtime error 101 at $0000000000001234\n";
  for (const auto& [ADDRESS, PATH] : FRAMES) {
    std::array<char, 20> DIGITS{};
    static_cast<void>(std::snprintf(DIGITS.data(), DIGITS.size(), "%016jX",
                                    static_cast<std::uintmax_t>(ADDRESS)));
    REPORTTEXT += "  $" + std::string(DIGITS.data()) +
                  (PATH.empty() ? "" : " line 7 of " + PATH) + "\n";
  }
  return REPORTTEXT + "\n";
}

// Reports failure 101 at $1234, the failing place, with the call chain
// CHAIN and the source paths PATHS of its frames.
void FAILATPLACE(const std::vector<std::uintptr_t>& CHAIN,
                 const std::vector<std::string>& PATHS) {
  RECORDEDCHAIN = CHAIN;
  RECORDEDSOURCEPATHS = PATHS;
  FAILRUN(WRITEFAILED,
          reinterpret_cast<const void*>(std::uintptr_t{0x1234}));  // NOLINT
}

// The report keeps its form, every frame and the empty line after them,
// whatever the length of its source paths: a source that would leave no
// room for the frames still to come is left out of its frame, and one that
// leaves room is kept.
TEST_P(REPORTINGDeathTest, KeepsItsFormWhateverTheSourcePaths) {
  const REPORTCASE& CASE = GetParam();
  ASSERT_EQ(CASE.PATHLENGTHS.size(), CASE.SOURCESHOWN.size());
  std::vector<std::uintptr_t> CHAIN;
  std::vector<std::string> PATHS;
  std::vector<std::pair<std::uintptr_t, std::string>> SHOWN;
  for (std::size_t FRAME = 0; FRAME < CASE.PATHLENGTHS.size(); ++FRAME) {
    // $1234, $2345 and on, each frame's path of a letter of its own.
    CHAIN.push_back(0x1234 + 0x1111 * FRAME);
    PATHS.emplace_back(CASE.PATHLENGTHS[FRAME], static_cast<char>('a' + FRAME));
    SHOWN.emplace_back(CHAIN.back(),
                       CASE.SOURCESHOWN[FRAME] ? PATHS.back() : "");
  }
  EXPECT_EXIT(FAILATPLACE(CHAIN, PATHS), testing::ExitedWithCode(101),
              testing::Eq(REPORTOF(SHOWN)));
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

// A chain deeper than the report shows: its ten innermost frames, from the
// failing place outward. This test states the cap, so that it fails until
// it states a new one; the model of the dialogue states it too.
TEST(REPORTDeathTest, ShowsTheTenInnermostFramesOfADeeperChain) {
  std::vector<std::uintptr_t> CHAIN;
  std::vector<std::pair<std::uintptr_t, std::string>> SHOWN;
  for (std::uintptr_t FRAME = 0; FRAME < 12; ++FRAME) {
    CHAIN.push_back(0x1234 + 0x1111 * FRAME);
    if (FRAME < 10) {
      SHOWN.emplace_back(CHAIN.back(), "");
    }
  }
  EXPECT_EXIT(FAILATPLACE(CHAIN, {}), testing::ExitedWithCode(101),
              testing::Eq(REPORTOF(SHOWN)));
}

// When the platform cannot walk the call chain (no unwind information, or a
// failing place that it does not find on the chain), the report still names
// the failing place, as its one frame, with its source line.
TEST(REPORTDeathTest, NamesTheFailingPlaceWhenTheChainCannotBeWalked) {
  EXPECT_EXIT(FAILATPLACE({}, {"src/quiz/question.cpp"}),
              testing::ExitedWithCode(101),
              testing::Eq(REPORTOF({{0x1234, "src/quiz/question.cpp"}})));
}

}  // namespace
