// The ten questions of the quiz, in the order in which every game asks them.
#pragma once

#include <array>

#include "quiz/question.h"

// Fixed when the program is built; nothing changes it at run time.
extern const std::array<QUESTION, 10> QUESTIONBANK;
