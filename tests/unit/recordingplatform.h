// A platform layer for the tests that records what the console hands to the
// system, in place of the real one: the way to see how many writes an
// operation makes, and what each holds, and what the console makes of a
// read that fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

// The bytes of every write to standard output since a test last emptied it,
// one entry per write.
extern std::vector<std::string> RECORDEDWRITES;

// The call chain that a failure report is given, from its failing place
// outward, as many frames as the report takes; while it is empty, CALLCHAIN
// finds no chain, as a platform that cannot walk it. Addresses are shown as
// they are given.
extern std::vector<std::uintptr_t> RECORDEDCHAIN;

// The source path of each frame of a failure report, in the chain's order,
// each at line 7; a frame without a path here, or with an empty one, has no
// source line. The report itself goes to the real standard error.
extern std::vector<std::string> RECORDEDSOURCEPATHS;

// What every read of standard input comes to: the end of input unless a test
// says otherwise.
extern INPUTREAD RECORDEDREAD;
