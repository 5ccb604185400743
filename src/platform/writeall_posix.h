// Writing and waiting on POSIX file descriptors that may or may not block,
// for the standard streams and for the pipe of a report's lookup alike.
#pragma once

#include <poll.h>

#include <string_view>

// Whether FAILURE, an errno value, says that a descriptor that does not
// block is not ready.
bool WOULDBLOCK(int FAILURE) noexcept;

// Waits until DESCRIPTOR is ready for EVENTS (poll's), or has hung up or
// failed, however long that takes; false when the system refuses to wait,
// with errno telling why.
bool AWAIT(int DESCRIPTOR, short EVENTS) noexcept;

// Writes all of BYTES to DESCRIPTOR, continuing after a partial or
// interrupted write and waiting (AWAIT) whenever a descriptor that does not
// block is not ready. Returns true once all are written; false when a write
// fails or its wait is refused, with errno telling why, and when a write
// takes nothing, which sets no errno.
bool WRITEALL(int DESCRIPTOR, std::string_view BYTES) noexcept;
