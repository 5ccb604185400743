// One multiple-choice question, and the asking of it until it is answered
// right.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// A quiz question, constant for the whole run.
struct QUESTION {
  // The question, written as one line.
  std::string_view PROMPT;
  // The options A to D, each one or more lines; the first line of each
  // begins with its letter, a full stop and a space.
  std::array<std::initializer_list<std::string_view>, 4> OPTIONS;
  // The answers that count as right, compared byte for byte.
  std::initializer_list<std::string_view> ACCEPTED;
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
