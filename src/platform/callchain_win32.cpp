// The call chain of a failure report on Windows: the stack walk of the
// Windows runtime (RtlCaptureStackBackTrace), and the function table of the
// image (RtlLookupFunctionEntry), by which the chain ends at main, found by
// its linker name: main on PE for x86-64, as on ELF (on Mach-O, _main).
#include <windows.h>

#include <array>

#include "platform.h"

// The program's entry point, by its linker name: the one reference from the
// platform up to the quiz, which the check that calls go down (lint.layers)
// allows by name. Only its address is taken, to end the chain; it is never
// called.
extern "C" int PROGRAMENTRY() __asm__("main");

void PREPARECALLCHAIN() noexcept {
  // The stack walk's functions are bound when the program is loaded, as all
  // of its imports are: there is nothing to ready.
}

std::size_t CALLCHAIN(std::uintptr_t PLACE,
                      std::span<std::uintptr_t> FRAMES) noexcept {
  if (FRAMES.empty()) {
    return 0;
  }
  // 62: the most frames that Windows XP and Server 2003 capture (those
  // skipped and those captured less than 63); the console's own frames and
  // the report's chain up to main need far fewer.
  std::array<void*, 62> STACK{};
  const USHORT CAPTURED = RtlCaptureStackBackTrace(
      0, static_cast<DWORD>(STACK.size()), STACK.data(), nullptr);
  std::size_t COUNT = 0;
  for (void* const FRAME : std::span(STACK).first(CAPTURED)) {
    const auto ADDRESS = reinterpret_cast<std::uintptr_t>(FRAME);
    if (COUNT == 0 && ADDRESS != PLACE) {
      continue;  // a frame of the console itself
    }
    FRAMES[COUNT++] = ADDRESS;
    // A return address can lie just past its function's end, after a call
    // that does not return; the byte before it lies within the caller.
    DWORD64 IMAGE = 0;
    const RUNTIME_FUNCTION* ENTRY =
        RtlLookupFunctionEntry(ADDRESS - 1, &IMAGE, nullptr);
    if (COUNT == FRAMES.size() ||
        (ENTRY != nullptr &&
         IMAGE + ENTRY->BeginAddress ==
             reinterpret_cast<std::uintptr_t>(&PROGRAMENTRY))) {
      break;
    }
  }
  return COUNT;
}
