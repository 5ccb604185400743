// A platform layer for the tests that records what the console hands to the
// system, in place of the real one: the way to see how many writes an
// operation makes, and what each holds.
#pragma once

#include <string>
#include <vector>

// The bytes of every write to standard output since a test last emptied it,
// one entry per write.
extern std::vector<std::string> RECORDEDWRITES;
