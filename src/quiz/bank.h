// The ten questions of the quiz, in the order in which every game asks them.
#pragma once

#include <cstdint>
#include <span>

#include "question.h"

// How many questions a game asks.
inline constexpr std::int32_t QUESTIONCOUNT = 10;

// Fixed when the program is built, before the program starts; nothing
// changes it at run time.
extern const std::span<const QUESTION, QUESTIONCOUNT> QUESTIONBANK;
