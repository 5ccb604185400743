// A TEXTLIST of TESTEDCOUNT texts, with room for TESTEDROOM, and a question
// with TESTEDOPTIONS of its options written, which textlist_bounds.cmake
// compiles for each of its cases.
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "question.h"

namespace {

template <std::size_t ROOM, std::size_t... INDEX>
consteval TEXTLIST<ROOM> LISTOF(std::index_sequence<INDEX...> /*COUNTED*/) {
  return {(static_cast<void>(INDEX), std::string_view{"text"})...};
}

// The options of a question, as many written as INDEX counts, each of one
// line; those not written are left to the array's own initialisation.
template <std::size_t... INDEX>
consteval std::array<TEXTLIST<OPTIONLINES>, 4> OPTIONSOF(
    std::index_sequence<INDEX...> /*COUNTED*/) {
  return {{(static_cast<void>(INDEX), TEXTLIST<OPTIONLINES>{"A. text"})...}};
}

}  // namespace

constinit const TEXTLIST<TESTEDROOM> LIST =
    LISTOF<TESTEDROOM>(std::make_index_sequence<TESTEDCOUNT>{});

constinit const QUESTION ENTRY{
    .PROMPT = "A question?",
    .OPTIONS = OPTIONSOF(std::make_index_sequence<TESTEDOPTIONS>{}),
    .ACCEPTED = {"A"}};
