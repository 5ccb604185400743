#include "bank.h"

#include <iterator>

namespace {

// Every text is written exactly as it stands here, spaces included; each
// stands whole on one line, so formatting is off for the table. An entry
// holds its texts by value, written as a braced list or as QUESTION{...}.
// clang-format off
constexpr QUESTION TABLE[]{
    {.PROMPT = "What answer here is a valid string function? (enter letter or word, module 3E)",
     .OPTIONS = {{
         {"A. cat"},
         {"B. thicc"},
         {"C. width"},
         {"D. length"}
     }},
     .ACCEPTED = {"length", "d", "D"}},
    {.PROMPT = "Where can an array be used effectively (4C)?",
     .OPTIONS = {{
         {"A. when you need an accumulator variable"},
         {"B. There is almost always something better to use than an array variable"},
         {"C. when you need to file information in a filing cabinet-like way i.e. 25 names"},
         {"D. I have no idea"}
     }},
     .ACCEPTED = {"cabinet style", "c", "C", "25 names"}},
    {.PROMPT = "What loop function checks the breaker variable at the end of the loop (module 4A)?",
     .OPTIONS = {{
         {"A. REPEAT UNTIL loop"},
         {"B. REPEATER loop"},
         {"C. FOR TO DO loop"},
         {"D. WHILE DO loop"}
     }},
     .ACCEPTED = {"for to do", "a", "A"}},
    {.PROMPT = "What string of code here would result in a type mismatch if \"awesome\" is a string variable (module 3D)?",
     .OPTIONS = {{
         {"A. awesome:=awesome"},
         {"B. awesome:=(pred(succ(pred(x))))"},
         {"C. awesome:=(chr(ord(chr(ord(Z)))))"},
         {"D. awesome:=ord('!')"}
     }},
     .ACCEPTED = {"d", "awesome:=ord(!)", "D"}},
    {.PROMPT = "Can a space be used in both string and char functions (3A)?",
     .OPTIONS = {{
         {"A. yes"},
         {"B. no, only in string functions"},
         {"C. no, only in char functions"},
         {"D. no, neither work"}
     }},
     .ACCEPTED = {"yes", "a", "A"}},
    {.PROMPT = "What is the minimum number of arrays required to complete a King Of The Hill that puts an entire array of integers in descending order (module 5D)?",
     .OPTIONS = {{
         {"A. 1"},
         {"B. 2"},
         {"C. 3"},
         {"D. You do not need loops"}
     }},
     .ACCEPTED = {"b", "B", "2"}},
    {.PROMPT = "What does BiT mean in the context of binary numbers (module 5C)?",
     .OPTIONS = {{
         {"A. big digit"},
         {"B. big dumbo"},
         {"C. binary designation"},
         {"D. binary digit"}
     }},
     .ACCEPTED = {"d", "binary digit", "D"}},
    {.PROMPT = "What CASE statement would not get an error message, if \"dank\" is the variable (module 6B)",
     .OPTIONS = {{
         {"A. CASE dank OF"},
         {"B. dank CASE OF"},
         {"C. CASE OF dank"},
         {"D. CASE OF ", "dank"}
     }},
     .ACCEPTED = {"a", "CASE dank OF", "A"}},
    {.PROMPT = "What is a function (mod 6D)?",
     .OPTIONS = {{
         {"A. A process which does stuff"},
         {"B. A process which gathers inputs and can give multiple outputs"},
         {"C. A process which gathers inputs and can give a single output"},
         {"D. All of the above are valid"}
     }},
     .ACCEPTED = {"d", "D"}},
    {.PROMPT = "What loop is used to make a factorial effectively (mod 5E)?",
     .OPTIONS = {{
         {"A. FOR TO DO"},
         {"B. REPEAT UNTIL"},
         {"C. WHILE DO"},
         {"D. Factorials cannot be done on Pascal"}
     }},
     .ACCEPTED = {"a", "A"}},
};
// clang-format on

}  // namespace

// A table shorter than QUESTIONCOUNT would leave the last questions empty,
// asked for ever with no answer that counts.
static_assert(std::size(TABLE) == QUESTIONCOUNT,
              "the table holds QUESTIONCOUNT questions");

constinit const std::span<const QUESTION, QUESTIONCOUNT> QUESTIONBANK{TABLE};
