// The quiz driver: the banner once, then games until the reply "no" or the
// end of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bank.h"
#include "console.h"
#include "options.h"
#include "question.h"

namespace {

// The most points that a game can earn, which the score line states.
constexpr std::int32_t MOSTSCORE = MOSTPOINTS * QUESTIONCOUNT;

// Plays one game: the instructions, every question in order with the screen
// cleared between them, the score and the replay prompt, whose reply it
// leaves in ANSWER.
void PLAYGAME() {
  static_assert(MOSTPOINTS == 3 && QUESTIONCOUNT == 10,
                "the instructions state the points of a first try and the "
                "count of questions");
  WRITELINE(
      "If you get a question right first, you get 3 points, second try is 2, "
      "and so on. There are ten questions, good luck!");
  POINTS = 0;
  for (std::size_t INDEX = 0; INDEX < QUESTIONBANK.size(); ++INDEX) {
    const QUESTION& ASKED = QUESTIONBANK[INDEX];
    ASKQUESTION(ASKED);
    REPEATER = 0;
    // Each question starts on a screen of its own; the score follows the
    // last at once.
    if (INDEX + 1 < QUESTIONBANK.size()) {
      CLEARSCREEN();
    }
  }
  WRITELINE();
  WRITELINE("Congrats you have ", POINTS, " out of ", MOSTSCORE);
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
