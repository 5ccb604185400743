// Builds without a reader of debug information: failure reports show
// addresses only.
#include "platform.h"

void FINDSOURCELINES(std::span<const std::uintptr_t> /*RETURNADDRESSES*/,
                     std::span<SOURCELINE> /*LINES*/) noexcept {}
