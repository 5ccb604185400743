// The standard streams on POSIX systems: file descriptors 0, 1 and 2, read
// and written with read and write, waited out with poll where they do not
// block.
#include <poll.h>
#include <unistd.h>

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
