// The options that the program answers instead of playing.
#pragma once

// Answers a first argument of "--version" (the program's name and version,
// its copyright and licence) or "--help" (what the program does, how it
// takes answers and ends, and where its manual is) on standard output and
// returns true; returns false, having written nothing, for no argument or any
// other, which the quiz ignores. ARGUMENTS holds COUNT arguments, the first
// of them the program's name, as main receives them.
bool ANSWEROPTION(int COUNT, char* ARGUMENTS[]);
