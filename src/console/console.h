// The quiz's only contact with the outside world: lines and a prompt written
// to standard output, answer lines read from standard input. Every operation
// either completes or ends the run with a failure report on standard error;
// none of them returns after a failure. None is ever inlined, so that the
// report can name the place in the caller that called it.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// Sets the standard streams up for the operations below; main calls it first,
// before anything is read or written. A reader that has gone away, or a file
// at its size limit, then fails a write, which is reported, instead of ending
// the process with a signal.
void PREPARECONSOLE() noexcept;

// The last line read by READANSWER, without its line ending, which replaces
// its whole content; empty until then.
extern std::string ANSWER;

// A piece of a written line: a text, written byte for byte, or a 32-bit
// integer, written in decimal with a minus sign when negative.
using LINEPART = std::variant<std::string_view, std::int32_t>;

// A line of up to this many bytes, its line break included, reaches standard
// output in one write; a longer line takes several.
inline constexpr std::size_t LINECAPACITY = 4096;

// Writes the parts, then the line break when LINEBREAK is set, all handed to
// standard output before it returns; a failure is reported at PLACE, the
// return address in the caller of the console operation. The public
// operations below are the way to call it.
void WRITEPARTS(std::span<const LINEPART> PARTS, bool LINEBREAK,
                const void* PLACE);

// What WRITELINE takes as a part: a text or a 32-bit integer, but not a
// character or a truth value, which would be written as numbers.
template <typename PARTTYPE>
concept WRITABLEPART = std::constructible_from<LINEPART, const PARTTYPE&> &&
                       !std::same_as<PARTTYPE, char> &&
                       !std::same_as<PARTTYPE, bool>;

// Writes the parts in order, then the platform's line break; with no parts, an
// empty line. All of it has reached standard output when it returns.
template <WRITABLEPART... PARTTYPES>
[[gnu::noinline]] void WRITELINE(const PARTTYPES&... PART) {
  const std::array<LINEPART, sizeof...(PARTTYPES)> LINE{LINEPART(PART)...};
  WRITEPARTS(LINE, true, __builtin_return_address(0));
}

// The parts of one line of WRITELINES, as WRITELINE takes them.
template <WRITABLEPART... PARTTYPES>
auto LINEOF(const PARTTYPES&... PART) {
  return std::array<LINEPART, sizeof...(PARTTYPES)>{LINEPART(PART)...};
}

// Writes LINES, each ended by the line break, as PARTS with LINEBREAK set
// would be written one after the other, but composed together: all of them
// that fit LINECAPACITY reach standard output in one write, so that a reader
// that takes only the first line and goes away finds the write done. A
// failure is reported at PLACE. WRITELINES is the way to call it.
void WRITETEXTLINES(std::span<const std::span<const LINEPART>> LINES,
                    const void* PLACE);

// Writes each LINE, made by LINEOF, followed by the platform's line break, in
// one write when together they take at most LINECAPACITY bytes. All of it
// has reached standard output when it returns.
template <typename... LINETYPES>
[[gnu::noinline]] void WRITELINES(const LINETYPES&... LINE) {
  const std::array<std::span<const LINEPART>, sizeof...(LINETYPES)> LINES{
      std::span<const LINEPART>(LINE)...};
  WRITETEXTLINES(LINES, __builtin_return_address(0));
}

// Writes PROMPTTEXT with no line break; it is on standard output before the
// next READANSWER waits.
[[gnu::noinline]] void WRITEPROMPT(std::string_view PROMPTTEXT);

// Replaces ANSWER with the next input line. LF, CR LF or a lone CR ends a
// line; every other byte but 26 is kept. When the input is exhausted, or a
// byte 26 was met, before any byte of a new line, the run ends quietly with
// exit status 0.
[[gnu::noinline]] void READANSWER();

// How many empty lines CLEARSCREEN writes.
inline constexpr std::int32_t CLEARINGLINES = 300;

// Scrolls the screen clear with exactly CLEARINGLINES empty lines, each an
// empty WRITELINE of its own, so that a failure stops it after the lines
// written.
[[gnu::noinline]] void CLEARSCREEN();
