// Source lines for failure reports, from the program's own debug information,
// read with libdw.
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include "console/platform.h"

namespace {

// The modules of the running process, found on first use and kept for the
// rest of the run; null when they cannot be found.
Dwfl* PROCESSMODULES() noexcept {
  static const Dwfl_Callbacks CALLBACKS{
      .find_elf = dwfl_linux_proc_find_elf,
      .find_debuginfo = dwfl_standard_find_debuginfo,
      .section_address = nullptr,
      .debuginfo_path = nullptr,
  };
  static Dwfl* const MODULES = []() noexcept -> Dwfl* {
    Dwfl* FOUND = dwfl_begin(&CALLBACKS);
    if (FOUND != nullptr && (dwfl_linux_proc_report(FOUND, getpid()) != 0 ||
                             dwfl_report_end(FOUND, nullptr, nullptr) != 0)) {
      dwfl_end(FOUND);
      FOUND = nullptr;
    }
    return FOUND;
  }();
  return MODULES;
}

}  // namespace

std::optional<SOURCELINE> FINDSOURCELINE(
    std::uintptr_t RETURNADDRESS) noexcept {
  Dwfl* const MODULES = PROCESSMODULES();
  if (MODULES == nullptr) {
    return std::nullopt;
  }
  // The call itself lies just before the address it returns to.
  const Dwarf_Addr CALL = RETURNADDRESS - 1;
  Dwfl_Module* const MODULE = dwfl_addrmodule(MODULES, CALL);
  Dwfl_Line* const LINE =
      MODULE == nullptr ? nullptr : dwfl_module_getsrc(MODULE, CALL);
  int NUMBER = 0;
  const char* const PATH =
      LINE == nullptr
          ? nullptr
          : dwfl_lineinfo(LINE, nullptr, &NUMBER, nullptr, nullptr, nullptr);
  if (PATH == nullptr || NUMBER <= 0) {
    return std::nullopt;
  }
  // Under a compilation directory of "." the path starts with it.
  std::string_view FROMROOT = PATH;
  if (FROMROOT.starts_with("./")) {
    FROMROOT.remove_prefix(2);
  }
  return SOURCELINE{.PATH = FROMROOT,
                    .NUMBER = static_cast<std::uint32_t>(NUMBER)};
}
