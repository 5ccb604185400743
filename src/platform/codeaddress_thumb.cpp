// Code addresses on 32-bit ARM, where Debian's armhf builds Thumb code.
#include "platform.h"

std::uintptr_t CODEADDRESS(std::uintptr_t ADDRESS) noexcept {
  // The lowest bit of a code address tells that the code there is Thumb
  // code, and a branch to the address switches to that instruction set; the
  // instruction itself stands at the even address, in either set, where the
  // unwinder and the debug information place it.
  return ADDRESS & ~std::uintptr_t{1};
}
