// The file addresses of a failure report in WebAssembly: a module is never
// relocated, and its code addresses (see callchain_wasm.cpp) are byte offsets
// in the module's file already.
#include "platform.h"

void PREPAREFILEADDRESSES() noexcept {
  // Nothing to learn: the addresses are the file's.
}

std::uintptr_t FILEADDRESS(std::uintptr_t RUNNINGADDRESS) noexcept {
  return RUNNINGADDRESS;
}
