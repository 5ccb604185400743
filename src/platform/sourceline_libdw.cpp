// Source lines for failure reports, from the program's own debug information,
// read with libdw (elfutils).
//
// libdw is loaded by its soname, LIBDWSONAME (that of the libdw that the
// build found, libdw.so.1 on Debian), only when a report is written: a run
// that never fails never maps it and the four libraries that it needs, and a
// system without it still gets its reports, with addresses only.
//
// The lookup runs in a child process forked for it, and the report waits for
// the child and takes the lines that it sent back through a pipe. A report is
// written when the run has already failed, often because memory has run out,
// and then libdw fails in ways that end the process that runs it: its handler
// for a failed allocation exits with status 1 (error(EXIT_FAILURE, ...)),
// some of its failed allocations end in a segmentation fault, and its reading
// of a line table takes more stack than a small stack limit leaves (a crash
// inside dwarf_getsrclines under 128 KiB). In the child none of that can cost
// the report: the frames that a child that died, exited early or never
// started did not tell are shown without a line.
//
// Nor may a lookup that never ends hold the failed run: libdw on a damaged
// debug file, or a debug file on a network mount that has stopped answering,
// need never return. The report waits LOOKUPSECONDS in all from the failure,
// then ends the child and takes the lines that came whole before.
//
// The child has the memory that the report gave back, the answer that
// outgrew memory above all, and runs the lookup on a stack of its own. The
// answer is the one thing in the program that grows, so memory set aside at
// start for the lookup would only take that much from every answer's room
// and guard against none of libdw's other failures. Where the limit leaves
// the child too little, the report has addresses only.
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "libdwsoname.h"
#include "platform.h"
#include "writeall_posix.h"

namespace {

// The stack of the child's lookup. libdw's reading of a line table keeps up
// to some thousands of lines on the stack before it takes the heap, about
// 150 KiB, far more than the 20 KiB on which the quiz plays; the stack of a
// thread of its own is not bound by the stack limit, which binds the main
// thread's only.
constexpr std::size_t LOOKUPSTACK = std::size_t{512} << 10;

// How long the report waits for the lookup in all, from the failure on; the
// manual page states this figure. A lookup takes a tenth of a second, but
// the slowest, after memory ran out under an emulator, takes over a second
// on an idle machine and more than twice that on a busy one: the deadline
// is there for a lookup that never ends, and must not cut one that would.
constexpr std::time_t LOOKUPSECONDS = 10;

// One source line as the child sends it, in the order of the frames: the line
// number, 0 where none is known, and the length of the path that follows.
struct LINERECORD {
  std::uint32_t NUMBER = 0;
  std::uint32_t LENGTH = 0;
};

// The lines as the child sent them; the reported paths point into it. It
// holds the records of many more frames than a report shows, with paths far
// longer than a build's; the frames whose records do not fit have no line.
std::array<char, 8192> RECEIVED{};

// What the child's lookup needs: the addresses, and the pipe's writing end.
struct LOOKUP {
  std::span<const std::uintptr_t> RETURNADDRESSES;
  int SINK = -1;
};

// The libdw functions that the lookup calls, found in the loaded library.
struct LIBDW {
  decltype(&dwfl_begin) BEGIN = nullptr;
  decltype(&dwfl_linux_proc_report) REPORTPROCESS = nullptr;
  decltype(&dwfl_report_end) REPORTEND = nullptr;
  decltype(&dwfl_addrmodule) ADDRMODULE = nullptr;
  decltype(&dwfl_module_getsrc) MODULESOURCE = nullptr;
  decltype(&dwfl_lineinfo) LINEINFO = nullptr;
  decltype(&dwfl_linux_proc_find_elf) FINDELF = nullptr;
  decltype(&dwfl_standard_find_debuginfo) FINDDEBUGINFO = nullptr;
};

template <typename FUNCTION>
bool FIND(void* LIBRARY, const char* NAME, FUNCTION& FOUND) noexcept {
  FOUND = reinterpret_cast<FUNCTION>(dlsym(LIBRARY, NAME));
  return FOUND != nullptr;
}

// Loads libdw and finds its functions; false when either cannot be done.
bool LOADLIBDW(LIBDW& DW) noexcept {
  void* const LIBRARY = dlopen(LIBDWSONAME, RTLD_NOW | RTLD_LOCAL);
  return LIBRARY != nullptr && FIND(LIBRARY, "dwfl_begin", DW.BEGIN) &&
         FIND(LIBRARY, "dwfl_linux_proc_report", DW.REPORTPROCESS) &&
         FIND(LIBRARY, "dwfl_report_end", DW.REPORTEND) &&
         FIND(LIBRARY, "dwfl_addrmodule", DW.ADDRMODULE) &&
         FIND(LIBRARY, "dwfl_module_getsrc", DW.MODULESOURCE) &&
         FIND(LIBRARY, "dwfl_lineinfo", DW.LINEINFO) &&
         FIND(LIBRARY, "dwfl_linux_proc_find_elf", DW.FINDELF) &&
         FIND(LIBRARY, "dwfl_standard_find_debuginfo", DW.FINDDEBUGINFO);
}

// The source line of the call that returns to RETURNADDRESS; a NUMBER of 0
// where the debug information does not tell it.
SOURCELINE LINEOF(const LIBDW& DW, Dwfl* MODULES,
                  std::uintptr_t RETURNADDRESS) noexcept {
  // The call itself lies just before the address it returns to.
  const Dwarf_Addr CALL = RETURNADDRESS - 1;
  Dwfl_Module* const MODULE = DW.ADDRMODULE(MODULES, CALL);
  Dwfl_Line* const LINE =
      MODULE == nullptr ? nullptr : DW.MODULESOURCE(MODULE, CALL);
  int NUMBER = 0;
  const char* const PATH =
      LINE == nullptr
          ? nullptr
          : DW.LINEINFO(LINE, nullptr, &NUMBER, nullptr, nullptr, nullptr);
  if (PATH == nullptr || NUMBER <= 0) {
    return {};
  }
  // Under a compilation directory of "." the path starts with it.
  std::string_view FROMROOT = PATH;
  if (FROMROOT.starts_with("./")) {
    FROMROOT.remove_prefix(2);
  }
  return {.PATH = FROMROOT, .NUMBER = static_cast<std::uint32_t>(NUMBER)};
}

// Looks up the lines of the addresses of the LOOKUP at STATE and sends each
// as soon as it is known, so that a failure later leaves the earlier ones.
void* LOOKUPLINES(void* STATE) noexcept {
  const auto& JOB = *static_cast<const LOOKUP*>(STATE);
  LIBDW DW;
  if (!LOADLIBDW(DW)) {
    return nullptr;
  }
  const Dwfl_Callbacks CALLBACKS{
      .find_elf = DW.FINDELF,
      .find_debuginfo = DW.FINDDEBUGINFO,
      .section_address = nullptr,
      .debuginfo_path = nullptr,
  };
  Dwfl* const MODULES = DW.BEGIN(&CALLBACKS);
  if (MODULES == nullptr || DW.REPORTPROCESS(MODULES, getpid()) != 0 ||
      DW.REPORTEND(MODULES, nullptr, nullptr) != 0) {
    return nullptr;
  }
  for (const std::uintptr_t ADDRESS : JOB.RETURNADDRESSES) {
    const SOURCELINE FOUND = LINEOF(DW, MODULES, ADDRESS);
    const LINERECORD RECORD{.NUMBER = FOUND.NUMBER,
                            .LENGTH = static_cast<std::uint32_t>(
                                std::min(FOUND.PATH.size(), RECEIVED.size()))};
    std::array<char, sizeof RECORD> RECORDBYTES{};
    std::memcpy(RECORDBYTES.data(), &RECORD, sizeof RECORD);
    if (!WRITEALL(JOB.SINK, {RECORDBYTES.data(), RECORDBYTES.size()}) ||
        !WRITEALL(JOB.SINK, FOUND.PATH.substr(0, RECORD.LENGTH))) {
      break;
    }
  }
  // The process ends at once; nothing need be given back.
  return nullptr;
}

// The child's whole life: the lookup, with its lines sent to SINK.
[[noreturn]] void LOOKUPCHILD(std::span<const std::uintptr_t> RETURNADDRESSES,
                              int SINK) noexcept {
  // A crash leaves no core file, and libdw's messages (it writes one before
  // it exits for want of memory) go nowhere rather than into the report's
  // stream.
  const rlimit NOCORE{.rlim_cur = 0, .rlim_max = 0};
  static_cast<void>(setrlimit(RLIMIT_CORE, &NOCORE));
  const int NOWHERE =
      open("/dev/null", O_WRONLY);  // NOLINT(cppcoreguidelines-pro-type-vararg)
  if (NOWHERE < 0 || dup2(NOWHERE, STDERR_FILENO) < 0) {
    static_cast<void>(close(STDERR_FILENO));
  }
  // libdw asks the debug information servers that DEBUGINFOD_URLS names for
  // what the system lacks, over the network and for as long as they take; a
  // report uses what is on this machine and waits for no one.
  static_cast<void>(unsetenv("DEBUGINFOD_URLS"));
  LOOKUP JOB{.RETURNADDRESSES = RETURNADDRESSES, .SINK = SINK};
  pthread_attr_t SETTINGS;
  pthread_t LOOKINGUP{};
  if (pthread_attr_init(&SETTINGS) == 0 &&
      pthread_attr_setstacksize(&SETTINGS, LOOKUPSTACK) == 0 &&
      pthread_create(&LOOKINGUP, &SETTINGS, LOOKUPLINES, &JOB) == 0) {
    static_cast<void>(pthread_join(LOOKINGUP, nullptr));
  } else {
    // Without a thread the lookup has the stack that there is.
    LOOKUPLINES(&JOB);
  }
  _exit(0);
}

// The milliseconds from now until DEADLINE, rounded up; 0 once it has passed,
// or when the clock cannot be read.
int MILLISECONDSUNTIL(const timespec& DEADLINE) noexcept {
  constexpr long long PERSECOND = 1000;
  constexpr long long NANOSECONDS = 1000000;
  timespec NOW{};
  if (clock_gettime(CLOCK_MONOTONIC, &NOW) != 0) {
    return 0;
  }
  const long long LEFT =
      (static_cast<long long>(DEADLINE.tv_sec) - NOW.tv_sec) * PERSECOND +
      (DEADLINE.tv_nsec - NOW.tv_nsec + NANOSECONDS - 1) / NANOSECONDS;
  return static_cast<int>(
      std::clamp<long long>(LEFT, 0, LOOKUPSECONDS * PERSECOND));
}

// What came from the child: how many bytes RECEIVED keeps, and whether the
// child's end of the pipe closed, as it does when the child ends.
struct RECEIPT {
  std::size_t KEPT = 0;
  bool ENDED = false;
};

// Reads all that comes from SOURCE until its end or until DEADLINE, keeping
// what fits in RECEIVED. A wait or a read that the system cannot make ends
// the reading as the deadline does, and so does a clock that cannot be read.
RECEIPT RECEIVEALL(int SOURCE, const timespec& DEADLINE) noexcept {
  std::size_t KEPT = 0;
  std::array<char, 512> OVERFLOW{};
  for (;;) {
    const int WAIT = MILLISECONDSUNTIL(DEADLINE);
    if (WAIT == 0) {
      return {.KEPT = KEPT};
    }
    pollfd WATCHED{.fd = SOURCE, .events = POLLIN, .revents = 0};
    const int READY = poll(&WATCHED, 1, WAIT);
    if (READY < 0 && errno == EINTR) {
      continue;
    }
    if (READY <= 0) {
      return {.KEPT = KEPT};
    }
    const std::span<char> INTO = KEPT < RECEIVED.size()
                                     ? std::span(RECEIVED).subspan(KEPT)
                                     : std::span<char>(OVERFLOW);
    const ssize_t COUNT = read(SOURCE, INTO.data(), INTO.size());
    if (COUNT < 0 && errno == EINTR) {
      continue;
    }
    if (COUNT <= 0) {
      return {.KEPT = KEPT, .ENDED = COUNT == 0};
    }
    if (INTO.data() != OVERFLOW.data()) {
      KEPT += static_cast<std::size_t>(COUNT);
    }
  }
}

}  // namespace

void FINDSOURCELINES(std::span<const std::uintptr_t> RETURNADDRESSES,
                     std::span<SOURCELINE> LINES) noexcept {
  // The deadline is counted from here, once. Without a clock no wait could
  // be bounded: then there is no lookup, and the report has addresses only.
  timespec DEADLINE{};
  if (clock_gettime(CLOCK_MONOTONIC, &DEADLINE) != 0) {
    return;
  }
  DEADLINE.tv_sec += LOOKUPSECONDS;
  std::array<int, 2> CHANNEL{};
  if (pipe(CHANNEL.data()) != 0) {
    return;
  }
  const pid_t CHILD = fork();
  if (CHILD == 0) {
    static_cast<void>(close(CHANNEL[0]));
    LOOKUPCHILD(RETURNADDRESSES, CHANNEL[1]);
  }
  static_cast<void>(close(CHANNEL[1]));
  const RECEIPT RECEIVEDALL =
      CHILD < 0 ? RECEIPT{} : RECEIVEALL(CHANNEL[0], DEADLINE);
  static_cast<void>(close(CHANNEL[0]));
  if (CHILD > 0 && RECEIVEDALL.ENDED) {
    // The child has ended, or is ending: it is reaped.
    while (waitpid(CHILD, nullptr, 0) < 0 && errno == EINTR) {
    }
  } else if (CHILD > 0) {
    // Still looking at the deadline, the child is ended, and reaped if it
    // has gone at once. One that the kernel holds in a wait that a signal
    // cannot break (a debug file on a mount that has stopped answering) may
    // not hold up the report: the program ends soon after, and init reaps it.
    static_cast<void>(kill(CHILD, SIGKILL));
    static_cast<void>(waitpid(CHILD, nullptr, WNOHANG));
  }
  // The records that came whole, frame by frame.
  std::span<const char> REST = std::span(RECEIVED).first(RECEIVEDALL.KEPT);
  for (SOURCELINE& LINE : LINES) {
    LINERECORD RECORD;
    if (REST.size() < sizeof RECORD) {
      break;
    }
    std::memcpy(&RECORD, REST.data(), sizeof RECORD);
    REST = REST.subspan(sizeof RECORD);
    if (REST.size() < RECORD.LENGTH) {
      break;
    }
    if (RECORD.NUMBER != 0) {
      LINE = {.PATH = {REST.data(), RECORD.LENGTH}, .NUMBER = RECORD.NUMBER};
    }
    REST = REST.subspan(RECORD.LENGTH);
  }
}
