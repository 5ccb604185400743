// Declarations whose names clash with the platforms' and which ctags does not
// list; lint.names.finds checks that check-names.py finds them all.
#include <utility>

namespace {

template <typename BINDINGS>
void UNPACK(const BINDINGS& BOUND) {
  const auto [LAST, FILE] = BOUND;
  auto& [FIRST, EOF] = BOUND;
  static_cast<void>(LAST + FILE + FIRST + EOF);
}

void NESTED() {
  struct {
    template <typename EXIT_FAILURE>
    void TAKES(EXIT_FAILURE) {}
  } HOLDER;
}

}  // namespace
