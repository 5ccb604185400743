// Builds without a reader of debug information: failure reports show
// addresses only.
#include "console/platform.h"

std::optional<SOURCELINE> FINDSOURCELINE(
    std::uintptr_t /*RETURNADDRESS*/) noexcept {
  return std::nullopt;
}
