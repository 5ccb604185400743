// The program's two options, --version and --help.
#include "options.h"

#include <cstddef>
#include <span>
#include <string_view>

#include "bank.h"
#include "console.h"
#include "release.h"

namespace {

// Each text goes out in one write, so that a reader that takes only its
// first line, as head -1 does, and goes away has all the text's writes done.
void WRITEVERSION() {
  WRITELINES(LINEOF(RELEASENAME), LINEOF(RELEASECOPYRIGHT),
             LINEOF("progquiz is free software under the MIT licence."));
}

void WRITEHELP() {
  WRITELINES(
      LINEOF("Usage: progquiz [--help | --version]"),
      LINEOF("A review test on introductory programming: ", QUESTIONCOUNT,
             " multiple-choice questions,"),
      LINEOF("each asked until it is answered right and scored by the tries "
             "it took."),
      LINEOF("Answers come one a line on standard input: the option's letter,"),
      LINEOF("A to D, or for most questions a word or phrase, compared "
             "exactly."),
      LINEOF("After the score, every reply but \"no\" starts another game."),
      LINEOF("The quiz ends after that \"no\", or when the input ends:"),
      LINEOF(ENDINGKEYS), LINEOF(),
      LINEOF("  --help     show this help and exit"),
      LINEOF("  --version  show the version and licence and exit"), LINEOF(),
      LINEOF("The manual: ", MANUALPLACE));
}

}  // namespace

bool ANSWEROPTION(int COUNT, char* ARGUMENTS[]) {
  const std::span<char*> GIVEN(ARGUMENTS, static_cast<std::size_t>(COUNT));
  if (GIVEN.size() < 2) {
    return false;
  }
  const std::string_view OPTION = GIVEN[1];
  if (OPTION == "--version") {
    WRITEVERSION();
    return true;
  }
  if (OPTION == "--help") {
    WRITEHELP();
    return true;
  }
  return false;
}
