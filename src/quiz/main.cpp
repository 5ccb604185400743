// The quiz driver: the banner once, then games until the reply "no".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "quiz/bank.h"
#include "quiz/question.h"

std::string ANSWER;
std::int32_t REPEATER = 0;
std::int32_t POINTS = 0;

namespace {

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
  WRITELINE("Congrats you have ", POINTS, " out of 30");
  WRITEPROMPT("Would you like to play again, yes/no?");
  READANSWER();
  CLEARSCREEN();
}

}  // namespace

int main() {
  WRITELINE("Welcome to the programming review test!");
  do {
    PLAYGAME();
  } while (ANSWER != "no");
  return EXIT_SUCCESS;
}
