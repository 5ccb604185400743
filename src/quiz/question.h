// One multiple-choice question, and the asking of it until it is answered
// right.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

// One to CAPACITY texts, held by value: a list lives as long as whatever
// holds it, however it is written. It is made at compile time from a braced
// list of texts, and a list of none or of more than CAPACITY does not
// compile.
template <std::size_t CAPACITY>
struct TEXTLIST {
  // The texts, in order, in the first COUNT places; the rest are empty.
  std::array<std::string_view, CAPACITY> TEXTS{};
  std::size_t COUNT = 0;

  // Takes the texts of GIVEN, at compile time alone: a throw there is no
  // constant expression, and so a list out of bounds is a compile error
  // that shows this text.
  consteval TEXTLIST(std::initializer_list<std::string_view> GIVEN)
      : COUNT(GIVEN.size()) {
    if (GIVEN.size() == 0 || GIVEN.size() > CAPACITY) {
      throw "a text list holds from one to CAPACITY texts";
    }
    std::copy(GIVEN.begin(), GIVEN.end(), TEXTS.begin());
  }
};

// The texts of LIST, in order.
template <std::size_t CAPACITY>
std::span<const std::string_view> LISTED(const TEXTLIST<CAPACITY>& LIST) {
  return std::span(LIST.TEXTS).first(LIST.COUNT);
}

// The most lines of an option.
inline constexpr std::size_t OPTIONLINES = 4;

// The most answers of a question that count as right.
inline constexpr std::size_t ACCEPTEDANSWERS = 8;

// A quiz question, constant for the whole run.
struct QUESTION {
  // The question, written as one line.
  std::string_view PROMPT;
  // The options A to D, each one or more lines; the first line of each
  // begins with its letter, a full stop and a space.
  std::array<TEXTLIST<OPTIONLINES>, 4> OPTIONS;
  // The answers that count as right, compared byte for byte.
  TEXTLIST<ACCEPTEDANSWERS> ACCEPTED;
};

// The points of a question answered right at the first try; each wrong try
// before the right answer takes one away, down to none.
inline constexpr std::int32_t MOSTPOINTS = 3;

// The wrong tries so far on the current question; the caller sets it back to
// 0 after every question.
extern std::int32_t REPEATER;

// The score of the current game.
extern std::int32_t POINTS;

// Writes the question and reads answers until one of ACCEPTED is typed,
// writing "correct" or "WRONG CHEEKIn!!" after each and the whole question
// again after a wrong one. Adds 3, 2, 1 or 0 points to POINTS for a right
// answer after 0, 1, 2, or 3 and more wrong tries, which it counts in REPEATER.
// Expects REPEATER to be 0.
void ASKQUESTION(const QUESTION& ASKED);
