// The file addresses of a failure report on systems whose programs are ELF
// files: the dynamic linker's list of loaded objects (dl_iterate_phdr) and
// their program headers.
#include <link.h>

#include "platform.h"

void PREPAREFILEADDRESSES() noexcept {
  // The dynamic linker's list needs nothing more.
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
