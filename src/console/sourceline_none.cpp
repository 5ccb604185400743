// Builds without a reader of debug information: failure reports show
// addresses only.
#include "console/platform.h"

std::optional<SOURCELINE> FINDSOURCELINE(
    const void* /*RETURNADDRESS*/) noexcept {
  return std::nullopt;
}
