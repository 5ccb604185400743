// A TEXTLIST of TESTEDCOUNT texts, with room for TESTEDROOM, which
// textlist_bounds.cmake compiles for each of its cases.
#include <cstddef>
#include <string_view>
#include <utility>

#include "question.h"

namespace {

template <std::size_t ROOM, std::size_t... INDEX>
consteval TEXTLIST<ROOM> LISTOF(std::index_sequence<INDEX...> /*COUNTED*/) {
  return {(static_cast<void>(INDEX), std::string_view{"text"})...};
}

}  // namespace

constinit const TEXTLIST<TESTEDROOM> LIST =
    LISTOF<TESTEDROOM>(std::make_index_sequence<TESTEDCOUNT>{});
