// The call chain of a failure report in WebAssembly, whose call stack the
// program cannot read: the engine's own stack trace, which the host reads
// for it (see web/host.js). The chain ends at main, found by its function
// index in the module.
#include <algorithm>
#include <array>

#include "platform.h"

// The program's entry point by its linker name: clang names a main that takes
// arguments __main_argc_argv in WebAssembly.
extern "C" int PROGRAMENTRY(int, char**) __asm__("main");

namespace {

// A frame of the stack trace: the index of its function in the module, and
// the byte offset in the module's file of the call under way in it.
struct STACKFRAME {
  std::uint32_t FUNCTION;
  std::uint32_t OFFSET;
};

}  // namespace

// Fills FRAMES, CAPACITY at most, with the WebAssembly frames of the stack
// under way, innermost first, the host's own left out; returns how many it
// stored.
extern "C" std::uint32_t HOSTSTACKFRAMES(STACKFRAME* FRAMES,
                                         std::uint32_t CAPACITY) noexcept
    __attribute__((import_module("progquiz"), import_name("stackframes")));

// The index in the module of the function at TABLEINDEX of the module's
// table of functions, the number that a function's address holds.
extern "C" std::uint32_t HOSTFUNCTIONINDEX(std::uint32_t TABLEINDEX) noexcept
    __attribute__((import_module("progquiz"), import_name("functionindex")));

void PREPARECALLCHAIN() noexcept {
  // The host reads the stack trace when it is asked: there is nothing to
  // ready.
}

std::size_t CALLCHAIN(std::uintptr_t PLACE,
                      std::span<std::uintptr_t> FRAMES) noexcept {
  if (FRAMES.empty()) {
    return 0;
  }
  // The console's own frames and the report's chain up to main need far
  // fewer; the host stops at this many.
  std::array<STACKFRAME, 64> STACK{};
  const std::uint32_t CAPTURED =
      HOSTSTACKFRAMES(STACK.data(), static_cast<std::uint32_t>(STACK.size()));
  const std::uint32_t MAIN = HOSTFUNCTIONINDEX(static_cast<std::uint32_t>(
      reinterpret_cast<std::uintptr_t>(&PROGRAMENTRY)));
  std::size_t COUNT = 0;
  for (const STACKFRAME& FRAME :
       std::span(STACK).first(std::min<std::size_t>(CAPTURED, STACK.size()))) {
    if (COUNT == 0 && FRAME.OFFSET != PLACE) {
      continue;  // a frame of the console itself
    }
    FRAMES[COUNT++] = FRAME.OFFSET;
    if (COUNT == FRAMES.size() || FRAME.FUNCTION == MAIN) {
      break;
    }
  }
  return COUNT;
}
