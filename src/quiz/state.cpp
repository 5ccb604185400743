// The quiz's state, alive for the whole run.
#include <cstdint>

#include "question.h"

std::int32_t REPEATER = 0;
std::int32_t POINTS = 0;
