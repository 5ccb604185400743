// The console operations and the failure report, the same on every platform;
// the platform's own files do the system calls.
#include "console/console.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/linereader.h"
#include "console/platform.h"

namespace {

// Bytes composed in place before they are written out. A full buffer keeps
// what fits and drops the rest.
template <std::size_t CAPACITY>
struct BYTEBUFFER {
  std::array<char, CAPACITY> BYTES{};
  std::size_t SIZE = 0;
};

template <std::size_t CAPACITY>
void PUT(BYTEBUFFER<CAPACITY>& BUFFER, std::string_view TEXT) noexcept {
  const std::size_t TAKEN = std::min(TEXT.size(), CAPACITY - BUFFER.SIZE);
  std::memcpy(BUFFER.BYTES.data() + BUFFER.SIZE, TEXT.data(), TAKEN);
  BUFFER.SIZE += TAKEN;
}

template <std::size_t CAPACITY>
std::string_view CONTENT(const BYTEBUFFER<CAPACITY>& BUFFER) noexcept {
  return {BUFFER.BYTES.data(), BUFFER.SIZE};
}

// A number in decimal, with a minus sign when negative.
struct DECIMAL {
  std::array<char, 12> DIGITS{};
  std::size_t SIZE = 0;
};

template <typename NUMBER>
DECIMAL TODECIMAL(NUMBER VALUE) noexcept {
  DECIMAL TEXT;
  const auto RESULT = std::to_chars(
      TEXT.DIGITS.data(), TEXT.DIGITS.data() + TEXT.DIGITS.size(), VALUE);
  TEXT.SIZE = static_cast<std::size_t>(RESULT.ptr - TEXT.DIGITS.data());
  return TEXT;
}

std::string_view VIEW(const DECIMAL& TEXT) noexcept {
  return {TEXT.DIGITS.data(), TEXT.SIZE};
}

// An address as the failure report shows it: 16 upper-case hexadecimal digits.
std::array<char, 16> TOHEX(std::uintptr_t ADDRESS) noexcept {
  std::array<char, 16> DIGITS{};
  for (std::size_t POSITION = DIGITS.size(); POSITION-- > 0;) {
    DIGITS[POSITION] = "0123456789ABCDEF"[ADDRESS % 16];
    ADDRESS /= 16;
  }
  return DIGITS;
}

// Lines the length of the quiz's texts are written with a single write.
constexpr std::size_t LINECAPACITY = 4096;

// The bytes of the line being written, composed here so that they reach
// standard output in one write.
BYTEBUFFER<LINECAPACITY> PENDINGOUTPUT;

// Appends TEXT to the operation's pending bytes, writing them out first when
// TEXT does not fit, and writing TEXT on its own when it is larger than the
// buffer.
void APPENDOUTPUT(std::string_view TEXT, const void* PLACE) {
  if (TEXT.size() > LINECAPACITY - PENDINGOUTPUT.SIZE) {
    WRITEOUTPUT(CONTENT(PENDINGOUTPUT), PLACE);
    PENDINGOUTPUT.SIZE = 0;
    if (TEXT.size() > LINECAPACITY) {
      WRITEOUTPUT(TEXT, PLACE);
      return;
    }
  }
  PUT(PENDINGOUTPUT, TEXT);
}

// The bytes of standard input read ahead of the answers taken so far.
LINEREADER STANDARDINPUT;

constexpr std::int32_t CLEARINGLINES = 300;

// The report shows at most this many frames of the call chain.
constexpr std::size_t REPORTFRAMES = 10;

}  // namespace

void WRITEPARTS(std::span<const LINEPART> PARTS, bool LINEBREAK,
                const void* PLACE) {
  PENDINGOUTPUT.SIZE = 0;
  for (const LINEPART& PART : PARTS) {
    if (const auto* TEXT = std::get_if<std::string_view>(&PART)) {
      APPENDOUTPUT(*TEXT, PLACE);
    } else {
      APPENDOUTPUT(VIEW(TODECIMAL(std::get<std::int32_t>(PART))), PLACE);
    }
  }
  if (LINEBREAK) {
    APPENDOUTPUT(LINEBREAKBYTES, PLACE);
  }
  if (PENDINGOUTPUT.SIZE != 0) {
    WRITEOUTPUT(CONTENT(PENDINGOUTPUT), PLACE);
  }
}

void WRITEPROMPT(std::string_view TEXT) {
  const std::array<LINEPART, 1> PROMPT{TEXT};
  WRITEPARTS(PROMPT, false, __builtin_return_address(0));
}

void READANSWER() {
  const void* const PLACE = __builtin_return_address(0);
  bool GOTLINE = false;
  try {
    GOTLINE = READLINE(STANDARDINPUT, ANSWER, [PLACE](std::span<char> BLOCK) {
      return READINPUT(BLOCK, PLACE);
    });
  } catch (const std::bad_alloc&) {
    // Give the memory back first: the report needs some of its own.
    std::string().swap(ANSWER);
    FAILRUN(OUTOFMEMORY, PLACE);
  }
  if (!GOTLINE) {
    std::exit(EXIT_SUCCESS);
  }
}

void CLEARSCREEN() {
  const void* const PLACE = __builtin_return_address(0);
  // Each line is an empty WRITELINE: a line break of its own, in one write.
  for (std::int32_t COUNTER = 1; COUNTER <= CLEARINGLINES; ++COUNTER) {
    WRITEOUTPUT(LINEBREAKBYTES, PLACE);
  }
}

void FAILRUN(std::uint32_t CODE, const void* PLACE) noexcept {
  const auto ADDRESS = reinterpret_cast<std::uintptr_t>(PLACE);
  std::array<std::uintptr_t, REPORTFRAMES> FRAMES{};
  std::size_t FRAMECOUNT = CALLCHAIN(ADDRESS, FRAMES);
  if (FRAMECOUNT == 0) {
    FRAMES[0] = ADDRESS;
    FRAMECOUNT = 1;
  }

  BYTEBUFFER<8192> REPORT;
  const auto PLACEHEX = TOHEX(ADDRESS);
  PUT(REPORT, "Runtime error ");
  PUT(REPORT, VIEW(TODECIMAL(CODE)));
  PUT(REPORT, " at $");
  PUT(REPORT, {PLACEHEX.data(), PLACEHEX.size()});
  PUT(REPORT, LINEBREAKBYTES);
  for (const std::uintptr_t FRAME : std::span(FRAMES).first(FRAMECOUNT)) {
    const auto FRAMEHEX = TOHEX(FRAME);
    PUT(REPORT, "  $");
    PUT(REPORT, {FRAMEHEX.data(), FRAMEHEX.size()});
    if (const auto SOURCE = FINDSOURCELINE(FRAME)) {
      PUT(REPORT, " line ");
      PUT(REPORT, VIEW(TODECIMAL(SOURCE->LINE)));
      PUT(REPORT, " of ");
      PUT(REPORT, SOURCE->FILE);
    }
    PUT(REPORT, LINEBREAKBYTES);
  }
  PUT(REPORT, LINEBREAKBYTES);
  WRITEERROR(CONTENT(REPORT));
  ENDPROCESS(CODE);
}
