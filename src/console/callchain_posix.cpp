// The call chain of a failure report and the end of the process on POSIX
// systems: the unwinder of the C++ runtime, the dynamic linker's list of
// loaded objects, and _exit.
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>

#include "console/platform.h"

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

}  // namespace

void PREPARECALLCHAIN() noexcept {
  // The unwinder and the dynamic linker's list of loaded objects need nothing
  // more.
}

std::uintptr_t CODEADDRESS(std::uintptr_t ADDRESS) noexcept {
  // On 32-bit ARM the lowest bit of a code address tells that the code there
  // is Thumb code (as Debian's armhf builds it), and a branch to the address
  // switches to that instruction set; the instruction itself stands at the
  // even address, in either set, where the unwinder and the debug information
  // place it. Elsewhere the address is all address.
#if defined(__arm__)
  return ADDRESS & ~std::uintptr_t{1};
#else
  return ADDRESS;
#endif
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

std::uintptr_t FILEADDRESS(std::uintptr_t RUNNINGADDRESS) noexcept {
  // Each loaded object stands at its file's addresses shifted by its load
  // bias: that of a position-independent program is where the system put it,
  // that of any other program 0.
  struct SEARCH {
    std::uintptr_t ADDRESS;
    std::uintptr_t BIAS;
  } FOUND{.ADDRESS = RUNNINGADDRESS, .BIAS = 0};
  dl_iterate_phdr(
      [](dl_phdr_info* OBJECT, std::size_t /*SIZE*/, void* STATE) {
        auto& WANTED = *static_cast<SEARCH*>(STATE);
        for (const ElfW(Phdr) & SEGMENT :
             std::span(OBJECT->dlpi_phdr, OBJECT->dlpi_phnum)) {
          const std::uintptr_t START = OBJECT->dlpi_addr + SEGMENT.p_vaddr;
          if (SEGMENT.p_type == PT_LOAD && WANTED.ADDRESS >= START &&
              WANTED.ADDRESS - START < SEGMENT.p_memsz) {
            WANTED.BIAS = OBJECT->dlpi_addr;
            return 1;
          }
        }
        return 0;
      },
      &FOUND);
  return RUNNINGADDRESS - FOUND.BIAS;
}

void ENDPROCESS(std::uint32_t CODE) noexcept {
  // The exit status holds 8 bits; larger codes are shown in full in the report.
  _exit(static_cast<int>(std::min<std::uint32_t>(CODE, 255)));
}
