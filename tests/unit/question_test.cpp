// The scoring of ASKQUESTION at the edge of its wrong-try count.
#include "question.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "bank.h"
#include "streams.h"

namespace {

constexpr std::int32_t MOST = std::numeric_limits<std::int32_t>::max();

TEST(ASKQUESTION, WrongTriesPastTheLargestCountEarnNothingAndStayCounted) {
  // One below the limit, so the first x brings the count to MOST and the next two must leave it
  // there, where another increment would overflow.
  REPEATER = MOST - 1;
  POINTS = 7;
  FEEDINPUT("x\nx\nx\nD\n");
  const std::string OUTPUT =
      CAPTUREOUTPUT([] { ASKQUESTION(QUESTIONBANK[0]); });
  EXPECT_EQ(REPEATER, MOST);
  EXPECT_EQ(POINTS, 7);
  std::size_t WRONGTRIES = 0;
  for (auto AT = OUTPUT.find("WRONG CHEEKIn!!"); AT != std::string::npos;
       AT = OUTPUT.find("WRONG CHEEKIn!!", AT + 1)) {
    ++WRONGTRIES;
  }
  // Each x must still be announced as wrong, though only the first could raise the count.
  EXPECT_EQ(WRONGTRIES, 3U);
  EXPECT_NE(OUTPUT.find("correct"), std::string::npos);
}

}  // namespace
