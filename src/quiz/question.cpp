#include "question.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "console.h"

namespace {

// The points that a right answer earns after WRONGTRIES wrong ones.
std::int32_t POINTSFOR(std::int32_t WRONGTRIES) {
  return WRONGTRIES < MOSTPOINTS ? MOSTPOINTS - WRONGTRIES : 0;
}

// The prompt, then the options, each of its lines, with an empty line after
// each option but the last.
void SHOWQUESTION(const QUESTION& ASKED) {
  WRITELINE(ASKED.PROMPT);
  for (std::size_t LETTER = 0; LETTER < ASKED.OPTIONS.size(); ++LETTER) {
    for (const std::string_view LINE : LISTED(ASKED.OPTIONS[LETTER])) {
      WRITELINE(LINE);
    }
    if (LETTER + 1 < ASKED.OPTIONS.size()) {
      WRITELINE();
    }
  }
}

}  // namespace

void ASKQUESTION(const QUESTION& ASKED) {
  for (;;) {
    SHOWQUESTION(ASKED);
    READANSWER();
    const std::span<const std::string_view> ACCEPTED = LISTED(ASKED.ACCEPTED);
    if (std::find(ACCEPTED.begin(), ACCEPTED.end(), ANSWER) != ACCEPTED.end()) {
      WRITELINE("correct");
      POINTS += POINTSFOR(REPEATER);
      return;
    }
    WRITELINE("WRONG CHEEKIn!!");
    // Past two thousand million wrong tries the count stays where it is; a
    // right answer earns nothing either way.
    if (REPEATER < std::numeric_limits<std::int32_t>::max()) {
      ++REPEATER;
    }
  }
}
