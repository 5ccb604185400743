// The console's platform layer on POSIX systems: file descriptors 0, 1 and 2,
// the unwinder of the C++ runtime, and _exit.
#include <poll.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "console/platform.h"

// The program's entry point, by its linker name: the call chain of a failure
// report ends at its frame, leaving out the C runtime's start-up code.
extern "C" int PROGRAMENTRY() __asm__("main");

const std::string_view LINEBREAKBYTES = "\n";

namespace {

bool WOULDBLOCK(int ERROR) noexcept {
  return ERROR == EAGAIN || ERROR == EWOULDBLOCK;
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
  const void* PLACE = nullptr;
  std::span<const void*> FRAMES;
  std::size_t COUNT = 0;
};

_Unwind_Reason_Code STEPOUTWARD(_Unwind_Context* CONTEXT, void* STATE) {
  auto& WALK = *static_cast<CHAINWALK*>(STATE);
  const auto ADDRESS = reinterpret_cast<const void*>(_Unwind_GetIP(CONTEXT));
  if (WALK.COUNT == 0 && ADDRESS != WALK.PLACE) {
    return _URC_NO_REASON;  // a frame of the console itself
  }
  WALK.FRAMES[WALK.COUNT++] = ADDRESS;
  // A return address can lie just past its function's end, after a call that
  // does not return; the byte before it lies within the calling function.
  const void* FUNCTION = _Unwind_FindEnclosingFunction(
      const_cast<char*>(static_cast<const char*>(ADDRESS) - 1));
  if (WALK.COUNT == WALK.FRAMES.size() ||
      FUNCTION == reinterpret_cast<const void*>(&PROGRAMENTRY)) {
    return _URC_END_OF_STACK;
  }
  return _URC_NO_REASON;
}

}  // namespace

void WRITEOUTPUT(std::string_view BYTES, const void* PLACE) {
  // A reader that has gone away, or a file at its size limit, makes a failed
  // write, not a fatal signal.
  static const bool SIGNALSIGNORED = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR &&
                                     std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  static_cast<void>(SIGNALSIGNORED);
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
    const int ERROR = errno;
    if (ERROR != EINTR && !(WOULDBLOCK(ERROR) && AWAIT(STDIN_FILENO, POLLIN))) {
      FAILRUN(static_cast<std::uint32_t>(ERROR), PLACE);
    }
  }
}

void WRITEERROR(std::string_view BYTES) noexcept {
  static_cast<void>(WRITEALL(STDERR_FILENO, BYTES));
}

std::size_t CALLCHAIN(const void* PLACE,
                      std::span<const void*> FRAMES) noexcept {
  CHAINWALK WALK{.PLACE = PLACE, .FRAMES = FRAMES, .COUNT = 0};
  if (!FRAMES.empty()) {
    _Unwind_Backtrace(STEPOUTWARD, &WALK);
  }
  return WALK.COUNT;
}

void ENDPROCESS(std::uint32_t CODE) noexcept {
  // The exit status holds 8 bits; larger codes are shown in full in the report.
  _exit(static_cast<int>(std::min<std::uint32_t>(CODE, 255)));
}
