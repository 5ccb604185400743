// Preloaded into the program by the black-box tests, this makes its reads,
// writes and waits on the standard streams fail in ways that real devices
// seldom show on demand. FAULTSHIM in the environment names the fault;
// without it every call goes through unchanged.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool CHOSEN(const char* FAULT) {
  const char* const NAMED = std::getenv("FAULTSHIM");
  return NAMED != nullptr && std::strcmp(NAMED, FAULT) == 0;
}

template <typename FUNCTION>
FUNCTION* NEXT(const char* NAME) {
  return reinterpret_cast<FUNCTION*>(dlsym(RTLD_NEXT, NAME));
}

// A read of standard input: fails without setting any error number, or
// finds nothing yet on a stream that does not block.
bool READFAILS(int DESCRIPTOR) {
  if (DESCRIPTOR != STDIN_FILENO) {
    return false;
  }
  if (CHOSEN("read-fails-without-errno")) {
    errno = 0;
    return true;
  }
  if (CHOSEN("read-would-block-and-poll-fails")) {
    errno = EAGAIN;
    return true;
  }
  return false;
}

// The wait for a stream that would block: the system cannot wait.
bool POLLFAILS() {
  if (CHOSEN("read-would-block-and-poll-fails") ||
      CHOSEN("write-would-block-and-poll-fails")) {
    errno = ENOMEM;
    return true;
  }
  return false;
}

}  // namespace

extern "C" ssize_t read(int DESCRIPTOR, void* BUFFER, size_t LENGTH) {
  static auto* const REAL = NEXT<ssize_t(int, void*, size_t)>("read");
  return READFAILS(DESCRIPTOR) ? -1 : REAL(DESCRIPTOR, BUFFER, LENGTH);
}

extern "C" ssize_t __read_chk(int DESCRIPTOR, void* BUFFER, size_t LENGTH,
                              size_t BUFFERSIZE) {
  static auto* const REAL =
      NEXT<ssize_t(int, void*, size_t, size_t)>("__read_chk");
  return READFAILS(DESCRIPTOR) ? -1
                               : REAL(DESCRIPTOR, BUFFER, LENGTH, BUFFERSIZE);
}

extern "C" ssize_t write(int DESCRIPTOR, const void* BUFFER, size_t LENGTH) {
  static auto* const REAL = NEXT<ssize_t(int, const void*, size_t)>("write");
  if (DESCRIPTOR == STDOUT_FILENO &&
      CHOSEN("write-would-block-and-poll-fails")) {
    errno = EAGAIN;
    return -1;
  }
  return REAL(DESCRIPTOR, BUFFER, LENGTH);
}

extern "C" int poll(pollfd* WATCHED, nfds_t COUNT, int WAIT) {
  static auto* const REAL = NEXT<int(pollfd*, nfds_t, int)>("poll");
  return POLLFAILS() ? -1 : REAL(WATCHED, COUNT, WAIT);
}

extern "C" int __poll_chk(pollfd* WATCHED, nfds_t COUNT, int WAIT,
                          size_t WATCHEDSIZE) {
  static auto* const REAL =
      NEXT<int(pollfd*, nfds_t, int, size_t)>("__poll_chk");
  return POLLFAILS() ? -1 : REAL(WATCHED, COUNT, WAIT, WATCHEDSIZE);
}
