// A platform layer for the tests that records what the console hands to the
// system, in place of the real one: the way to see how many writes an
// operation makes, and what each holds.
#pragma once

#include <string>
#include <vector>

// The bytes of every write to standard output since a test last emptied it,
// one entry per write.
extern std::vector<std::string> RECORDEDWRITES;

// The source path that every frame of a failure report is given, at line 7;
// none while it is empty. The report itself goes to the real standard error,
// and the chain is its failing place alone, at its running address.
extern std::string RECORDEDSOURCEPATH;
