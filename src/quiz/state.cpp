// The quiz's state, alive for the whole run.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "quiz/question.h"

std::string ANSWER;
std::int32_t REPEATER = 0;
std::int32_t POINTS = 0;
