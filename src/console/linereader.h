// The splitting of an input stream into answer lines, apart from where the
// bytes come from: READANSWER feeds it standard input, the tests feed it
// scripted pieces.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

// Input is read in blocks of this many bytes, never fewer.
inline constexpr std::size_t INPUTBLOCK = 65536;

// The bytes read ahead of the lines taken so far, and where the stream stands.
struct LINEREADER {
  std::array<char, INPUTBLOCK> BUFFER{};
  // BUFFER[START, END) has been read but not yet taken into a line.
  std::size_t START = 0;
  std::size_t END = 0;
  // The last line ended with CR, so an LF that comes next belongs to it.
  bool AFTERCARRIAGERETURN = false;
  // The input has ended, or a byte 26 was met: nothing more is read.
  bool EXHAUSTED = false;
};

// Returns where the line text starting at FIRST stops: at the first LF, CR or
// byte 26 before LAST, or at LAST.
inline const char* LINESTOP(const char* FIRST, const char* LAST) {
  for (const char ENDING : {'\n', '\r', '\x1a'}) {
    if (const void* FOUND = std::memchr(
            FIRST, ENDING, static_cast<std::size_t>(LAST - FIRST))) {
      LAST = static_cast<const char*>(FOUND);
    }
  }
  return LAST;
}

// Replaces LINE with the next line of the stream and returns true; returns
// false, with LINE empty, when the input ends before any byte of a new line.
// FILL(std::span<char>) stores the next bytes of the stream in the span and
// returns how many, 0 only at the end of input; it is not called again after
// that, nor while read-ahead bytes remain, and it is never made to wait for a
// line feed after a carriage return. Throws std::bad_alloc when LINE cannot
// grow.
template <typename FILLER>
bool READLINE(LINEREADER& READER, std::string& LINE, FILLER&& FILL) {
  LINE.clear();
  if (READER.EXHAUSTED) {
    return false;
  }
  for (;;) {
    if (READER.START == READER.END) {
      const std::size_t COUNT = FILL(std::span<char>(READER.BUFFER));
      if (COUNT == 0) {
        READER.EXHAUSTED = true;
        return !LINE.empty();
      }
      READER.START = 0;
      READER.END = COUNT;
    }
    const char* FIRST = READER.BUFFER.data() + READER.START;
    if (READER.AFTERCARRIAGERETURN) {
      READER.AFTERCARRIAGERETURN = false;
      if (*FIRST == '\n') {
        ++READER.START;
        continue;
      }
    }
    const char* LAST = READER.BUFFER.data() + READER.END;
    const char* STOP = LINESTOP(FIRST, LAST);
    LINE.append(FIRST, STOP);
    READER.START = static_cast<std::size_t>(STOP - READER.BUFFER.data());
    if (STOP == LAST) {
      continue;
    }
    if (*STOP == '\x1a') {
      READER.EXHAUSTED = true;
      return !LINE.empty();
    }
    READER.AFTERCARRIAGERETURN = *STOP == '\r';
    ++READER.START;
    return true;
  }
}
