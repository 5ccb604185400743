// What the build states of the release and of the platform, for the texts of
// the program's options.
#pragma once

#include <string_view>

// "progquiz VERSION", the version being that of the latest release in NEWS;
// in a build from a git checkout "progquiz VERSION (COMMIT)", the commit's
// hash in its first seven digits.
extern const std::string_view RELEASENAME;

// The copyright line of LICENSE, "Copyright (c) YEAR HOLDERS".
extern const std::string_view RELEASECOPYRIGHT;

// How a person ends the quiz's input at the platform's console, and
// interrupts the quiz: a sentence of its own.
extern const std::string_view ENDINGKEYS;

// Where the manual of the program is on the platform.
extern const std::string_view MANUALPLACE;
