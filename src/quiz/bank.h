// The ten questions of the quiz, in the order in which every game asks them.
#pragma once

#include <array>
#include <cstdint>

#include "question.h"

// How many questions a game asks.
inline constexpr std::int32_t QUESTIONCOUNT = 10;

// Fixed when the program is built; nothing changes it at run time.
extern const std::array<QUESTION, QUESTIONCOUNT> QUESTIONBANK;
