// The call chain of a failure report from the unwinder of GCC's and LLVM's
// C++ runtimes (_Unwind_Backtrace), as on Linux. The chain ends at main, found
// by its linker name: main on ELF, as on PE for x86-64 (on Mach-O, _main).
#include <unwind.h>

#include "platform.h"

// The program's entry point, by its linker name: the one reference from the
// platform up to the quiz, which the check that calls go down (lint.layers)
// allows by name. Only its address is taken, to end the chain; it is never
// called.
extern "C" int PROGRAMENTRY() __asm__("main");

namespace {

struct CHAINWALK {
  std::uintptr_t PLACE = 0;
  std::uintptr_t MAIN = 0;
  std::span<std::uintptr_t> FRAMES;
  std::size_t COUNT = 0;
};

_Unwind_Reason_Code STEPOUTWARD(_Unwind_Context* UNWINDING, void* STATE) {
  auto& WALK = *static_cast<CHAINWALK*>(STATE);
  const std::uintptr_t ADDRESS = _Unwind_GetIP(UNWINDING);
  if (WALK.COUNT == 0 && ADDRESS != WALK.PLACE) {
    return _URC_NO_REASON;  // a frame of the console itself
  }
  WALK.FRAMES[WALK.COUNT++] = ADDRESS;
  if (WALK.COUNT == WALK.FRAMES.size() ||
      _Unwind_GetRegionStart(UNWINDING) == WALK.MAIN) {
    return _URC_END_OF_STACK;
  }
  return _URC_NO_REASON;
}

// Takes the first frame's address and ends the walk there.
_Unwind_Reason_Code FIRSTFRAME(_Unwind_Context* UNWINDING, void* STATE) {
  *static_cast<std::uintptr_t*>(STATE) = _Unwind_GetIP(UNWINDING);
  return _URC_END_OF_STACK;
}

}  // namespace

void PREPARECALLCHAIN() noexcept {
  // The first step of a walk, taken here, where the stack is shallow: the
  // dynamic linker binds the unwinder's calls into the C library at the
  // first of each, and a binding takes some KiB of stack (it saves the
  // processor's vector registers), more than the walk itself.
  std::uintptr_t FIRST = 0;
  _Unwind_Backtrace(FIRSTFRAME, &FIRST);
}

std::size_t CALLCHAIN(std::uintptr_t PLACE,
                      std::span<std::uintptr_t> FRAMES) noexcept {
  CHAINWALK WALK{
      .PLACE = PLACE,
      .MAIN = CODEADDRESS(reinterpret_cast<std::uintptr_t>(&PROGRAMENTRY)),
      .FRAMES = FRAMES,
      .COUNT = 0};
  if (!FRAMES.empty()) {
    _Unwind_Backtrace(STEPOUTWARD, &WALK);
  }
  return WALK.COUNT;
}
