// What the console needs from the platform: the standard streams, the stack
// walk and the end of the process. Each platform has its own file for it;
// console.cpp holds everything that is the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Failure codes of the console that are not the system's own error numbers.
inline constexpr std::uint32_t WRITEFAILED = 101;
inline constexpr std::uint32_t OUTOFMEMORY = 203;

// The program's entry point, by its linker name: the call chain of a failure
// report ends at its frame, leaving out the C runtime's start-up code.
extern "C" int PROGRAMENTRY() __asm__("main");

// The platform's line break, ending every line on standard output and error.
extern const std::string_view LINEBREAKBYTES;

// Sets the standard streams up for the console; PREPARECONSOLE calls it once,
// before anything is read or written. On POSIX a reader that has gone away, or
// a file at its size limit, then fails a write instead of ending the process
// with a signal.
void PREPARESTREAMS() noexcept;

// Learns at the start what a failure report's addresses need from outside
// the process, so that the report takes no memory: PREPARECONSOLE calls it
// once, before anything can fail.
void PREPARECALLCHAIN() noexcept;

// Hands all of BYTES to standard output in one write unless the system takes
// only part, continuing after a partial or interrupted write and waiting out a
// non-blocking stream. A write that cannot deliver them all fails the run with
// WRITEFAILED at PLACE.
void WRITEOUTPUT(std::string_view BYTES, const void* PLACE);

// Reads at most BUFFER.size() bytes of standard input into it, waiting until
// some arrive, and returns their count: 0 only at the end of input. A read
// that the system rejects fails the run at PLACE with the system's error
// number, or with a fixed non-zero code when the system gives none.
std::size_t READINPUT(std::span<char> BUFFER, const void* PLACE);

// Writes BYTES to standard error as far as it takes them; never fails.
void WRITEERROR(std::string_view BYTES) noexcept;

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

// The failure report's room in bytes: its header, its frames and the empty
// line always fit, with the source lines' paths as far as they do.
inline constexpr std::size_t REPORTCAPACITY = 8192;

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

// Ends the process at once with CODE as its exit status, as far as the
// platform's exit status can carry it.
[[noreturn]] void ENDPROCESS(std::uint32_t CODE) noexcept;

// Reports the failure CODE of the console operation called at PLACE on
// standard error and ends the process with CODE. Defined in console.cpp.
[[noreturn]] void FAILRUN(std::uint32_t CODE, const void* PLACE) noexcept;
