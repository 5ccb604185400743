// Code addresses on processors whose code addresses carry nothing but the
// address: x86-64 and 64-bit ARM.
#include "platform.h"

std::uintptr_t CODEADDRESS(std::uintptr_t ADDRESS) noexcept { return ADDRESS; }
