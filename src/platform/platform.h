// What a platform provides the console: the standard streams and the
// process's end, a failure report's call chain and file addresses, and the
// source lines of its frames. Each job has a file of each platform's own,
// which says what the system did; console.cpp, the same everywhere,
// decides what that means for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The platform's line break, ending every line on standard output and error.
extern const std::string_view LINEBREAKBYTES;

// The system's error code for a failed read that tells no code of its own.
extern const std::uint32_t READFAULTCODE;

// Sets the standard streams up for the console; PREPARECONSOLE calls it once,
// before anything is read or written. On POSIX a reader that has gone away, or
// a file at its size limit, then fails a write instead of ending the process
// with a signal.
void PREPARESTREAMS() noexcept;

// Learns at the start what FILEADDRESS needs from outside the process, so
// that a report takes no memory: PREPARECONSOLE calls it once, before
// anything can fail.
void PREPAREFILEADDRESSES() noexcept;

// Readies CALLCHAIN at the start: PREPARECONSOLE calls it once, before
// anything can fail, so that a report's walk of the chain, made where the
// failure happened, needs no more stack than the walk itself.
void PREPARECALLCHAIN() noexcept;

// Hands all of BYTES to standard output in one write unless the system takes
// only part, continuing after a partial or interrupted write and waiting out a
// non-blocking stream. Returns true once all of them are delivered, false
// when a write fails or can never deliver them.
bool WRITEOUTPUT(std::string_view BYTES) noexcept;

// What one read of standard input came to: COUNT bytes, 0 only at the end
// of input; or a read that the system rejected, with the system's error
// code, 0 when it gives none.
struct INPUTREAD {
  std::size_t COUNT = 0;
  bool REJECTED = false;
  std::uint32_t ERRORCODE = 0;
};

// Reads at most BUFFER.size() bytes of standard input into it, waiting until
// some arrive, the input ends or the read fails.
INPUTREAD READINPUT(std::span<char> BUFFER) noexcept;

// Writes BYTES to standard error as far as it takes them.
void WRITEERROR(std::string_view BYTES) noexcept;

// Ends the process at once with CODE as its exit status, as far as the
// platform's exit status can carry it.
[[noreturn]] void ENDPROCESS(std::uint32_t CODE) noexcept;

// The address of the instruction at ADDRESS, a return address or a
// function's address as the program holds it, in the form in which
// CALLCHAIN's frames and the debug information name it.
std::uintptr_t CODEADDRESS(std::uintptr_t ADDRESS) noexcept;

// Fills FRAMES with the return addresses of the call chain, starting at PLACE
// (a CODEADDRESS) and going outward to the frame of main, which it includes;
// returns how many it stored. Returns 0 when PLACE is not on the current call
// chain.
std::size_t CALLCHAIN(std::uintptr_t PLACE,
                      std::span<std::uintptr_t> FRAMES) noexcept;

// The address at which RUNNINGADDRESS stands in the program file, the same in
// every run whatever address the system loaded the program at; unchanged
// when it cannot be told.
std::uintptr_t FILEADDRESS(std::uintptr_t RUNNINGADDRESS) noexcept;

// A place in the program's source: the path from the source tree's root and
// the line number.
struct SOURCELINE {
  std::string_view PATH;
  std::uint32_t NUMBER = 0;
};

// Stores in each of LINES the source line of the call that returns to the
// address at the same place of RETURNADDRESSES, where the program's debug
// information tells it, and leaves the others as they are. Whatever the
// lookup meets (no memory, little stack, no debug information or no reader of
// it), it returns, and allocates nothing in this process; the paths stay valid
// until the process ends.
void FINDSOURCELINES(std::span<const std::uintptr_t> RETURNADDRESSES,
                     std::span<SOURCELINE> LINES) noexcept;
