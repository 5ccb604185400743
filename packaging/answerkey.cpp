// Writes the teacher's answer key, made by the build from the quiz's own
// bank: every question in asking order, its right option, and every answer
// that the quiz takes as right, exactly as it compares them. Run on the
// build machine; it is no part of the quiz and ships as a text beside it.
//
//   answerkey OUTPUT VERSION LINEBREAK
//
// LINEBREAK is "lf" or "crlf", the line ends of the platform that the key
// ships for.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "bank.h"

namespace {

// The key's text, composed in full before it is written.
std::string KEY;

// The line break of the platform that the key ships for.
std::string_view KEYBREAK = "\n";

void KEYLINE(std::string_view SHOWN = {}) {
  KEY += SHOWN;
  KEY += KEYBREAK;
}

// Whether ASKED takes the option letter LETTER, in either case, as right.
bool TAKESLETTER(const QUESTION& ASKED, char LETTER) {
  const std::string UPPER(1, LETTER);
  const std::string LOWER(1, static_cast<char>(LETTER - 'A' + 'a'));
  const std::span<const std::string_view> TAKEN = LISTED(ASKED.ACCEPTED);
  return std::any_of(TAKEN.begin(), TAKEN.end(), [&](std::string_view ANSWER) {
    return ANSWER == UPPER || ANSWER == LOWER;
  });
}

// The lines of the option whose letter, in either case, is a right answer;
// none when no option's is.
std::span<const std::string_view> RIGHTOPTION(const QUESTION& ASKED) {
  const auto* const FOUND =
      std::find_if(ASKED.OPTIONS.begin(), ASKED.OPTIONS.end(),
                   [&](const TEXTLIST<OPTIONLINES>& OPTION) {
                     return TAKESLETTER(ASKED, LISTED(OPTION).front().front());
                   });
  if (FOUND == ASKED.OPTIONS.end()) {
    return {};
  }
  return LISTED(*FOUND);
}

void COMPOSEKEY(std::string_view VERSION) {
  KEYLINE(std::string("progquiz ") + std::string(VERSION) +
          ": the answer key, for teachers");
  KEYLINE();
  KEYLINE("Each question with its right option, then every answer that the");
  KEYLINE("quiz takes as right, one a line, exactly as it must be typed:");
  KEYLINE("case counts, and nothing is trimmed or added. Any other answer is");
  KEYLINE("wrong.");
  std::int32_t NUMBER = 0;
  for (const QUESTION& ASKED : QUESTIONBANK) {
    ++NUMBER;
    KEYLINE();
    KEYLINE("Question " + std::to_string(NUMBER) + ": " +
            std::string(ASKED.PROMPT));
    // An option of several lines shows each under the first.
    std::string_view LEAD = "  Right option: ";
    for (const std::string_view OPTIONLINE : RIGHTOPTION(ASKED)) {
      KEYLINE(std::string(LEAD) + std::string(OPTIONLINE));
      LEAD = "                ";
    }
    KEYLINE("  Taken as right:");
    for (const std::string_view ANSWER : LISTED(ASKED.ACCEPTED)) {
      KEYLINE("    " + std::string(ANSWER));
    }
  }
}

}  // namespace

int main(int COUNT, char* ARGUMENTS[]) {
  const std::span<char*> GIVEN(ARGUMENTS, static_cast<std::size_t>(COUNT));
  if (GIVEN.size() != 4 || (std::string_view(GIVEN[3]) != "lf" &&
                            std::string_view(GIVEN[3]) != "crlf")) {
    static_cast<void>(
        std::fputs("usage: answerkey OUTPUT VERSION lf|crlf\n", stderr));
    return EXIT_FAILURE;
  }
  KEYBREAK = std::string_view(GIVEN[3]) == "crlf" ? "\r\n" : "\n";
  COMPOSEKEY(GIVEN[2]);
  std::ofstream OUTPUT(GIVEN[1], std::ios::binary | std::ios::trunc);
  OUTPUT << KEY;
  OUTPUT.close();
  if (!OUTPUT) {
    static_cast<void>(std::fputs("answerkey: could not write ", stderr));
    static_cast<void>(std::fputs(GIVEN[1], stderr));
    static_cast<void>(std::fputs("\n", stderr));
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
