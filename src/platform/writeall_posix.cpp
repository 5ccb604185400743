// Writing and waiting on POSIX file descriptors: write, and poll where a
// descriptor does not block.
#include "writeall_posix.h"

#include <unistd.h>

#include <cerrno>

bool WOULDBLOCK(int FAILURE) noexcept {
  return FAILURE == EAGAIN || FAILURE == EWOULDBLOCK;
}

bool AWAIT(int DESCRIPTOR, short EVENTS) noexcept {
  pollfd WATCHED{.fd = DESCRIPTOR, .events = EVENTS, .revents = 0};
  while (poll(&WATCHED, 1, -1) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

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
