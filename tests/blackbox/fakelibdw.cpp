// Built as libdw.so.1 in a folder of its own, which the black-box tests put
// first on the program's library path, this stands in for libdw when the
// program loads it to look a report's source lines up, and fails as libdw
// does when memory or stack runs short. FAKELIBDW in the environment says
// how:
//   exits                   the lookup ends the process as libdw's handler
//                           for a failed allocation does: a message on
//                           standard error, then exit status 1;
//   crashes                 the lookup dies of a segmentation fault;
//   crashes-after-one-line  the first frame's line is found (line 1 of
//                           fake.cpp), then the lookup of the next crashes;
//   hangs                   the lookup never returns, as on a debug file on
//                           a network mount that has stopped answering;
//   hangs-after-one-line    the first frame's line is found, then the lookup
//                           of the next never returns;
//                           a lookup that hangs writes its process ID in
//                           decimal to the file FAKELIBDW_PID names, if set;
//   slow                    each frame's line is found 4 seconds after the
//                           one before, the first 4 seconds after the start.
// Otherwise every frame is line 1 of fake.cpp, or of debuginfod.cpp where the
// lookup could ask a debug information server (DEBUGINFOD_URLS is set), or
// of the path that FAKELIBDW_PATH names, where set.
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

bool CHOSEN(const char* WAY) {
  const char* const NAMED = std::getenv("FAKELIBDW");
  return NAMED != nullptr && std::strcmp(NAMED, WAY) == 0;
}

// Any address, for the one module and the one line that this libdw knows.
int THEMODULE = 0;
int THELINE = 0;
int LOOKUPS = 0;

// Never returns. The program must end the process itself: it outlives the
// program otherwise, and the test that named FAKELIBDW_PID ends it then.
[[noreturn]] void HANG() {
  if (const char* const NAMED = std::getenv("FAKELIBDW_PID")) {
    if (std::FILE* const RECORD = std::fopen(NAMED, "w")) {
      std::fprintf(RECORD, "%d", static_cast<int>(getpid()));
      std::fclose(RECORD);
    }
  }
  for (;;) {
    pause();
  }
}

}  // namespace

extern "C" Dwfl* dwfl_begin(const Dwfl_Callbacks* /*CALLBACKS*/) {
  if (CHOSEN("exits")) {
    std::fputs("libdw: Cannot allocate memory\n", stderr);
    std::exit(EXIT_FAILURE);
  }
  if (CHOSEN("crashes")) {
    std::raise(SIGSEGV);
  }
  if (CHOSEN("hangs")) {
    HANG();
  }
  return reinterpret_cast<Dwfl*>(&THEMODULE);
}

extern "C" int dwfl_linux_proc_report(Dwfl* /*DWFL*/, pid_t /*PID*/) {
  return 0;
}

extern "C" int dwfl_report_end(Dwfl* /*DWFL*/,
                               int (* /*REMOVED*/)(Dwfl_Module*, void*,
                                                   const char*, Dwarf_Addr,
                                                   void*),
                               void* /*ARGUMENT*/) {
  return 0;
}

extern "C" Dwfl_Module* dwfl_addrmodule(Dwfl* /*DWFL*/,
                                        Dwarf_Addr /*ADDRESS*/) {
  return reinterpret_cast<Dwfl_Module*>(&THEMODULE);
}

extern "C" Dwfl_Line* dwfl_module_getsrc(Dwfl_Module* /*MODULE*/,
                                         Dwarf_Addr /*ADDRESS*/) {
  if (++LOOKUPS > 1 && CHOSEN("crashes-after-one-line")) {
    std::raise(SIGSEGV);
  }
  if (LOOKUPS > 1 && CHOSEN("hangs-after-one-line")) {
    HANG();
  }
  if (CHOSEN("slow")) {
    std::this_thread::sleep_for(std::chrono::seconds(4));
  }
  return reinterpret_cast<Dwfl_Line*>(&THELINE);
}

extern "C" const char* dwfl_lineinfo(Dwfl_Line* /*LINE*/,
                                     Dwarf_Addr* /*ADDRESS*/, int* NUMBER,
                                     int* /*COLUMN*/, Dwarf_Word* /*TIME*/,
                                     Dwarf_Word* /*LENGTH*/) {
  *NUMBER = 1;
  if (const char* const PATH = std::getenv("FAKELIBDW_PATH")) {
    return PATH;
  }
  return std::getenv("DEBUGINFOD_URLS") != nullptr ? "debuginfod.cpp"
                                                   : "fake.cpp";
}

extern "C" int dwfl_linux_proc_find_elf(Dwfl_Module* /*MODULE*/,
                                        void** /*USERDATA*/,
                                        const char* /*NAME*/,
                                        Dwarf_Addr /*BASE*/,
                                        char** /*FILENAME*/, Elf** /*ELF*/) {
  return -1;
}

extern "C" int dwfl_standard_find_debuginfo(
    Dwfl_Module* /*MODULE*/, void** /*USERDATA*/, const char* /*NAME*/,
    Dwarf_Addr /*BASE*/, const char* /*FILENAME*/, const char* /*DEBUGLINK*/,
    GElf_Word /*CRC*/, char** /*DEBUGINFO*/) {
  return -1;
}
