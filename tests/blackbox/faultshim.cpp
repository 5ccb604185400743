// Preloaded into the program by the black-box tests, this makes its reads,
// writes and waits on the standard streams fail, or take part, in ways that
// real devices seldom show on demand, and the failure report's wait for its
// lookup, its clock and its walk of the call chain fail. FAULTSHIM in the
// environment names the faults, separated by commas; without it every call goes
// through unchanged. Where FAULTSHIM_FORKS names a file, each process that the
// program starts adds a line to it.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

bool CHOSEN(std::string_view FAULT) {
  static const char* const NAMED = std::getenv("FAULTSHIM");
  for (std::string_view REST = NAMED != nullptr ? NAMED : ""; !REST.empty();) {
    const std::size_t COMMA = std::min(REST.find(','), REST.size());
    if (REST.substr(0, COMMA) == FAULT) {
      return true;
    }
    REST.remove_prefix(std::min(COMMA + 1, REST.size()));
  }
  return false;
}

bool STANDARDDESCRIPTOR(int DESCRIPTOR) {
  return DESCRIPTOR >= STDIN_FILENO && DESCRIPTOR <= STDERR_FILENO;
}

// A way of turning a read or write back before it has moved any byte: the
// system interrupts it, or finds a stream not ready although it blocks. Each
// turns back every other call on each standard stream, the first included.
struct REFUSAL {
  const char* FAULT;
  int FAILURE;
  std::array<bool, 3> REFUSEDLAST;
};

std::array<REFUSAL, 2> REFUSALS{{{"interrupt-every-call", EINTR, {}},
                                 {"would-block-every-call", EAGAIN, {}}}};

// Whether the chosen faults turn back this call on DESCRIPTOR; sets the
// error number when they do.
bool REFUSED(int DESCRIPTOR) {
  if (!STANDARDDESCRIPTOR(DESCRIPTOR)) {
    return false;
  }
  for (REFUSAL& WAY : REFUSALS) {
    if (CHOSEN(WAY.FAULT)) {
      bool& LAST = WAY.REFUSEDLAST.at(static_cast<std::size_t>(DESCRIPTOR));
      LAST = !LAST;
      if (LAST) {
        errno = WAY.FAILURE;
        return true;
      }
    }
  }
  return false;
}

// How much of LENGTH bytes a read or write on DESCRIPTOR moves, when the
// faults make it take only part.
size_t PORTION(int DESCRIPTOR, size_t LENGTH) {
  if (!STANDARDDESCRIPTOR(DESCRIPTOR)) {
    return LENGTH;
  }
  const bool WRITING = DESCRIPTOR != STDIN_FILENO;
  if ((WRITING && CHOSEN("write-one-byte")) ||
      (!WRITING && CHOSEN("read-one-byte"))) {
    return std::min<size_t>(LENGTH, 1);
  }
  if (WRITING && CHOSEN("write-a-few-bytes")) {
    return std::min<size_t>(LENGTH, 3);
  }
  return LENGTH;
}

template <typename FUNCTION>
FUNCTION* NEXTDEFINITION(const char* NAME) {
  return reinterpret_cast<FUNCTION*>(dlsym(RTLD_NEXT, NAME));
}

// An error number larger than the exit status holds.
constexpr int LARGEERRNO = 300;

// A read of standard input: fails without setting any error number, or with
// one larger than the exit status holds, or finds nothing yet on a stream
// that does not block.
bool READFAULT(int DESCRIPTOR) {
  if (DESCRIPTOR != STDIN_FILENO) {
    return false;
  }
  if (CHOSEN("read-fails-without-errno")) {
    errno = 0;
    return true;
  }
  if (CHOSEN("read-fails-with-a-large-errno")) {
    errno = LARGEERRNO;
    return true;
  }
  if (CHOSEN("read-would-block-and-poll-fails")) {
    errno = EAGAIN;
    return true;
  }
  return false;
}

// A wait: the system cannot wait for a standard stream that would block, or
// cannot wait for anything else (the failure report's wait for its lookup),
// or every other wait is interrupted, whatever it waits for.
bool POLLFAILS(const pollfd* WATCHED, nfds_t COUNT) {
  const bool FORSTANDARDSTREAM =
      std::any_of(WATCHED, WATCHED + COUNT,
                  [](const pollfd& ONE) { return STANDARDDESCRIPTOR(ONE.fd); });
  if ((FORSTANDARDSTREAM && (CHOSEN("read-would-block-and-poll-fails") ||
                             CHOSEN("write-would-block-and-poll-fails"))) ||
      (!FORSTANDARDSTREAM && CHOSEN("other-waits-fail"))) {
    errno = ENOMEM;
    return true;
  }
  static bool INTERRUPTEDLAST = false;
  if (CHOSEN("interrupt-every-call")) {
    INTERRUPTEDLAST = !INTERRUPTEDLAST;
    if (INTERRUPTEDLAST) {
      errno = EINTR;
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" ssize_t read(int DESCRIPTOR, void* BUFFER, size_t LENGTH) {
  static auto* const REAL = NEXTDEFINITION<ssize_t(int, void*, size_t)>("read");
  return READFAULT(DESCRIPTOR) || REFUSED(DESCRIPTOR)
             ? -1
             : REAL(DESCRIPTOR, BUFFER, PORTION(DESCRIPTOR, LENGTH));
}

extern "C" ssize_t __read_chk(int DESCRIPTOR, void* BUFFER, size_t LENGTH,
                              size_t BUFFERSIZE) {
  static auto* const REAL =
      NEXTDEFINITION<ssize_t(int, void*, size_t, size_t)>("__read_chk");
  return READFAULT(DESCRIPTOR) || REFUSED(DESCRIPTOR)
             ? -1
             : REAL(DESCRIPTOR, BUFFER, PORTION(DESCRIPTOR, LENGTH),
                    BUFFERSIZE);
}

extern "C" ssize_t write(int DESCRIPTOR, const void* BUFFER, size_t LENGTH) {
  static auto* const REAL =
      NEXTDEFINITION<ssize_t(int, const void*, size_t)>("write");
  if (DESCRIPTOR == STDOUT_FILENO &&
      CHOSEN("write-would-block-and-poll-fails")) {
    errno = EAGAIN;
    return -1;
  }
  return REFUSED(DESCRIPTOR)
             ? -1
             : REAL(DESCRIPTOR, BUFFER, PORTION(DESCRIPTOR, LENGTH));
}

extern "C" int poll(pollfd* WATCHED, nfds_t COUNT, int WAIT) {
  static auto* const REAL = NEXTDEFINITION<int(pollfd*, nfds_t, int)>("poll");
  return POLLFAILS(WATCHED, COUNT) ? -1 : REAL(WATCHED, COUNT, WAIT);
}

extern "C" int __poll_chk(pollfd* WATCHED, nfds_t COUNT, int WAIT,
                          size_t WATCHEDSIZE) {
  static auto* const REAL =
      NEXTDEFINITION<int(pollfd*, nfds_t, int, size_t)>("__poll_chk");
  return POLLFAILS(WATCHED, COUNT) ? -1
                                   : REAL(WATCHED, COUNT, WAIT, WATCHEDSIZE);
}

// The clock: it cannot be read, as the failure report's wait for its lookup
// reads it. Where a 32-bit program counts time in 64 bits, glibc names the
// call that it makes __clock_gettime64, and this definition takes that name
// too; its clock_gettime is the one of a 32-bit time_t.
extern "C" int clock_gettime(clockid_t CLOCK, timespec* NOW) {
  constexpr bool WIDETIME = sizeof(time_t) > sizeof(long);
  static auto* const REAL = NEXTDEFINITION<int(clockid_t, timespec*)>(
      WIDETIME ? "__clock_gettime64" : "clock_gettime");
  if (CHOSEN("clock-fails")) {
    errno = EINVAL;
    return -1;
  }
  return REAL(CLOCK, NOW);
}

// The walk of the call chain: the unwinder finds no frame, as in a program
// without unwind information.
extern "C" _Unwind_Reason_Code _Unwind_Backtrace(_Unwind_Trace_Fn STEP,
                                                 void* STATE) {
  static auto* const REAL =
      NEXTDEFINITION<_Unwind_Reason_Code(_Unwind_Trace_Fn, void*)>(
          "_Unwind_Backtrace");
  if (CHOSEN("unwinder-finds-no-frame")) {
    return _URC_END_OF_STACK;
  }
  return REAL(STEP, STATE);
}

// A new process, recorded before it is started.
extern "C" pid_t fork() {
  static auto* const REAL = NEXTDEFINITION<pid_t()>("fork");
  if (const char* const RECORD = std::getenv("FAULTSHIM_FORKS")) {
    const int APPENDED = open(  // NOLINT(cppcoreguidelines-pro-type-vararg)
        RECORD, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (APPENDED >= 0) {
      static_cast<void>(write(APPENDED, "fork\n", 5));
      static_cast<void>(close(APPENDED));
    }
  }
  return REAL();
}
