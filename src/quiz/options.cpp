// The program's two options, --version and --help.
#include "options.h"

#include <cstddef>
#include <span>
#include <string_view>

#include "bank.h"
#include "console.h"
#include "release.h"

namespace {

void WRITEVERSION() {
  WRITELINE(RELEASENAME);
  WRITELINE(RELEASECOPYRIGHT);
  WRITELINE("progquiz is free software under the MIT licence.");
}

void WRITEHELP() {
  WRITELINE("Usage: progquiz [--help | --version]");
  WRITELINE("A review test on introductory programming: ", QUESTIONCOUNT,
            " multiple-choice questions,");
  WRITELINE(
      "each asked until it is answered right and scored by the tries it "
      "took.");
  WRITELINE("Answers come one a line on standard input: the option's letter,");
  WRITELINE(
      "A to D, or for most questions a word or phrase, compared exactly.");
  WRITELINE("After the score, every reply but \"no\" starts another game.");
  WRITELINE("The quiz ends after that \"no\", or when the input ends:");
  WRITELINE(ENDINGKEYS);
  WRITELINE();
  WRITELINE("  --help     show this help and exit");
  WRITELINE("  --version  show the version and licence and exit");
  WRITELINE();
  WRITELINE("The manual: ", MANUALPLACE);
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
