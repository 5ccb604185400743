// The standard streams and the end of the process on POSIX systems: file
// descriptors 0, 1 and 2, read and written with read and write, waited out
// with poll where they do not block (writeall_posix.cpp); and _exit.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform.h"
#include "writeall_posix.h"

const std::string_view LINEBREAKBYTES = "\n";
const std::uint32_t READFAULTCODE = EIO;

void PREPARESTREAMS() noexcept {
  // A reader that has gone away, or a file at its size limit, makes a failed
  // write, not a fatal signal. Neither call can fail for these signals.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

bool WRITEOUTPUT(std::string_view BYTES) noexcept {
  return WRITEALL(STDOUT_FILENO, BYTES);
}

INPUTREAD READINPUT(std::span<char> BUFFER) noexcept {
  for (;;) {
    const ssize_t RECEIVED = read(STDIN_FILENO, BUFFER.data(), BUFFER.size());
    if (RECEIVED >= 0) {
      return {.COUNT = static_cast<std::size_t>(RECEIVED)};
    }
    if (errno == EINTR || (WOULDBLOCK(errno) && AWAIT(STDIN_FILENO, POLLIN))) {
      continue;
    }
    // The error of the call that gave up, the read's or the wait's.
    return {.REJECTED = true, .ERRORCODE = static_cast<std::uint32_t>(errno)};
  }
}

void WRITEERROR(std::string_view BYTES) noexcept {
  static_cast<void>(WRITEALL(STDERR_FILENO, BYTES));
}

void ENDPROCESS(std::uint32_t CODE) noexcept {
  // The exit status holds 8 bits; larger codes are shown in full in the report.
  _exit(static_cast<int>(std::min<std::uint32_t>(CODE, 255)));
}
