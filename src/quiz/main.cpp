// The quiz driver: the banner once, then games until the reply "no" or the
// end of the input.
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>

#include "console/console.h"
#include "quiz/bank.h"
#include "quiz/options.h"
#include "quiz/question.h"

namespace {

// The end of the score line, with the most points that a game can earn.
constexpr std::string_view SCOREEND = " out of 30";

// The number that LINEEND ends with.
constexpr std::int32_t TRAILINGNUMBER(std::string_view LINEEND) {
  const std::string_view DIGITS =
      LINEEND.substr(LINEEND.find_last_not_of("0123456789") + 1);
  return std::accumulate(DIGITS.begin(), DIGITS.end(), std::int32_t{0},
                         [](std::int32_t NUMBER, char DIGIT) {
                           return NUMBER * 10 + (DIGIT - '0');
                         });
}

static_assert(TRAILINGNUMBER(SCOREEND) == MOSTPOINTS * QUESTIONCOUNT,
              "the score line states the most points that the bank gives");

// Plays one game: the instructions, every question in order with the screen
// cleared between them, the score and the replay prompt, whose reply it
// leaves in ANSWER.
void PLAYGAME() {
  WRITELINE(
      "If you get a question right first, you get 3 points, second try is 2, "
      "and so on. There are ten questions, good luck!");
  POINTS = 0;
  REPEATER = 0;
  for (const QUESTION& ASKED : QUESTIONBANK) {
    ASKQUESTION(ASKED);
    REPEATER = 0;
    if (&ASKED != &QUESTIONBANK.back()) {
      CLEARSCREEN();
    }
  }
  WRITELINE();
  WRITELINE("Congrats you have ", POINTS, SCOREEND);
  WRITEPROMPT("Would you like to play again, yes/no?");
  READANSWER();
  CLEARSCREEN();
}

}  // namespace

int main(int ARGUMENTCOUNT, char* ARGUMENTS[]) {
  PREPARECONSOLE();
  if (ANSWEROPTION(ARGUMENTCOUNT, ARGUMENTS)) {
    return EXIT_SUCCESS;
  }
  WRITELINE("Welcome to the programming review test!");
  do {
    PLAYGAME();
  } while (ANSWER != "no");
  return EXIT_SUCCESS;
}
