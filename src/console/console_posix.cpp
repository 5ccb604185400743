// The console's platform layer on POSIX systems: file descriptors 0, 1 and 2,
// the unwinder of the C++ runtime, the dynamic linker's list of loaded
// objects, and _exit.
#include <link.h>
#include <poll.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "console/platform.h"

const std::string_view LINEBREAKBYTES = "\n";

namespace {

bool WOULDBLOCK(int FAILURE) noexcept {
  return FAILURE == EAGAIN || FAILURE == EWOULDBLOCK;
}

// Waits until DESCRIPTOR is ready for EVENTS, or has hung up or failed;
// returns false when the system refuses to wait.
bool AWAIT(int DESCRIPTOR, short EVENTS) noexcept {
  pollfd WATCHED{.fd = DESCRIPTOR, .events = EVENTS, .revents = 0};
  while (poll(&WATCHED, 1, -1) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Writes all of BYTES to DESCRIPTOR; returns false when it cannot.
bool WRITEALL(int DESCRIPTOR, std::string_view BYTES) noexcept {
  while (!BYTES.empty()) {
    const ssize_t WRITTEN = write(DESCRIPTOR, BYTES.data(), BYTES.size());
    if (WRITTEN > 0) {
      BYTES.remove_prefix(static_cast<std::size_t>(WRITTEN));
    } else if (WRITTEN == 0 ||
               (errno != EINTR &&
                !(WOULDBLOCK(errno) && AWAIT(DESCRIPTOR, POLLOUT)))) {
      return false;
    }
  }
  return true;
}

struct CHAINWALK {
  std::uintptr_t PLACE = 0;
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
      _Unwind_GetRegionStart(UNWINDING) ==
          reinterpret_cast<std::uintptr_t>(&PROGRAMENTRY)) {
    return _URC_END_OF_STACK;
  }
  return _URC_NO_REASON;
}

}  // namespace

void PREPARESTREAMS() noexcept {
  // A reader that has gone away, or a file at its size limit, makes a failed
  // write, not a fatal signal. Neither call can fail for these signals.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

void WRITEOUTPUT(std::string_view BYTES, const void* PLACE) {
  if (!WRITEALL(STDOUT_FILENO, BYTES)) {
    FAILRUN(WRITEFAILED, PLACE);
  }
}

std::size_t READINPUT(std::span<char> BUFFER, const void* PLACE) {
  for (;;) {
    const ssize_t RECEIVED = read(STDIN_FILENO, BUFFER.data(), BUFFER.size());
    if (RECEIVED >= 0) {
      return static_cast<std::size_t>(RECEIVED);
    }
    if (errno == EINTR || (WOULDBLOCK(errno) && AWAIT(STDIN_FILENO, POLLIN))) {
      continue;
    }
    // The error of the call that gave up, the read's or the wait's. A failed
    // call that sets no error number is still a failure: reported as 0 it
    // would end the run as if all had gone well.
    FAILRUN(static_cast<std::uint32_t>(errno != 0 ? errno : EIO), PLACE);
  }
}

void WRITEERROR(std::string_view BYTES) noexcept {
  static_cast<void>(WRITEALL(STDERR_FILENO, BYTES));
}

std::size_t CALLCHAIN(std::uintptr_t PLACE,
                      std::span<std::uintptr_t> FRAMES) noexcept {
  CHAINWALK WALK{.PLACE = PLACE, .FRAMES = FRAMES, .COUNT = 0};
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
