// The console operations and the failure report, the same on every platform;
// the platform's own files do the system calls.
#include "console.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>

#include "failure.h"
#include "linereader.h"
#include "platform.h"

namespace {

// A few bytes composed in place: a number's digits, an address, a line, the
// failure report. Only the first LENGTH bytes are ever read, so a line's
// storage is left as it comes rather than zero-filled for every line written;
// a text that is returned, and so copied, is initialised.
template <std::size_t CAPACITY>
struct SMALLTEXT {  // NOLINT(cppcoreguidelines-pro-type-member-init)
  std::array<char, CAPACITY> BYTES;
  std::size_t LENGTH = 0;
};

template <std::size_t CAPACITY>
std::string_view VIEW(const SMALLTEXT<CAPACITY>& COMPOSED) noexcept {
  return {COMPOSED.BYTES.data(), COMPOSED.LENGTH};
}

template <std::size_t CAPACITY>
std::size_t ROOMLEFT(const SMALLTEXT<CAPACITY>& COMPOSED) noexcept {
  return CAPACITY - COMPOSED.LENGTH;
}

// Appends as much of ADDED as fits.
template <std::size_t CAPACITY>
void PUT(SMALLTEXT<CAPACITY>& COMPOSED, std::string_view ADDED) noexcept {
  const std::size_t TAKEN = std::min(ADDED.size(), ROOMLEFT(COMPOSED));
  std::memcpy(COMPOSED.BYTES.data() + COMPOSED.LENGTH, ADDED.data(), TAKEN);
  COMPOSED.LENGTH += TAKEN;
}

// The bytes of all the PIECES together.
template <std::size_t COUNT>
std::size_t TOTALSIZE(
    const std::array<std::string_view, COUNT>& PIECES) noexcept {
  return std::accumulate(PIECES.begin(), PIECES.end(), std::size_t{0},
                         [](std::size_t TOTAL, std::string_view PIECE) {
                           return TOTAL + PIECE.size();
                         });
}

// The most digits of a 32-bit number in decimal, and of an address as the
// failure report shows it.
constexpr std::size_t DECIMALDIGITS =
    std::numeric_limits<std::uint32_t>::digits10 + 1;
constexpr std::size_t ADDRESSDIGITS = 16;

// A number in decimal, with a minus sign when negative: a score, a failure's
// code or a line number. Every value fits, so no digit is ever lost.
template <typename INTEGER>
requires std::same_as<INTEGER, std::int32_t> ||
    std::same_as<INTEGER, std::uint32_t>
auto TODECIMAL(INTEGER VALUE) noexcept {
  SMALLTEXT<DECIMALDIGITS + 1> NUMERAL{};  // and a minus sign
  const std::to_chars_result CONVERTED = std::to_chars(
      NUMERAL.BYTES.data(), NUMERAL.BYTES.data() + NUMERAL.BYTES.size(), VALUE);
  NUMERAL.LENGTH =
      static_cast<std::size_t>(CONVERTED.ptr - NUMERAL.BYTES.data());
  return NUMERAL;
}

// An address as the failure report shows it: upper-case hexadecimal digits,
// leading zeros included.
SMALLTEXT<ADDRESSDIGITS> TOHEX(std::uintptr_t ADDRESS) noexcept {
  SMALLTEXT<ADDRESSDIGITS> DIGITS;
  for (std::size_t POSITION = DIGITS.BYTES.size(); POSITION-- > 0;) {
    DIGITS.BYTES[POSITION] = "0123456789ABCDEF"[ADDRESS % 16];
    ADDRESS /= 16;
  }
  DIGITS.LENGTH = DIGITS.BYTES.size();
  return DIGITS;
}

using LINETEXT = SMALLTEXT<LINECAPACITY>;

// The place of the console operation under way, the return address in its
// caller, at which its failure is reported.
const void* CALLEDAT = nullptr;

// Hands BYTES to standard output, and ends the run when they cannot all be
// delivered.
void DELIVER(std::string_view BYTES) noexcept {
  if (!WRITEOUTPUT(BYTES)) {
    FAILRUN(WRITEFAILED, CALLEDAT);
  }
}

// Hands the bytes composed so far to standard output.
void HANDOVER(LINETEXT& LINE) noexcept {
  if (LINE.LENGTH != 0) {
    DELIVER(VIEW(LINE));
    LINE.LENGTH = 0;
  }
}

// Adds PIECE to the line being composed, handing the line over first when
// PIECE does not fit, and PIECE on its own when it is larger than a line.
void APPEND(LINETEXT& LINE, std::string_view PIECE) noexcept {
  if (PIECE.size() > ROOMLEFT(LINE)) {
    HANDOVER(LINE);
    if (PIECE.size() > LINECAPACITY) {
      DELIVER(PIECE);
      return;
    }
  }
  PUT(LINE, PIECE);
}

// Writes the parts, then the line break when LINEBREAK is set, composed in
// one line as far as it holds them.
void WRITECOMPOSED(std::span<const LINEPART> PARTS, bool LINEBREAK) noexcept {
  LINETEXT LINE;
  for (const LINEPART& PART : PARTS) {
    if (const auto* PIECE = std::get_if<std::string_view>(&PART)) {
      APPEND(LINE, *PIECE);
    } else {
      APPEND(LINE, VIEW(TODECIMAL(std::get<std::int32_t>(PART))));
    }
  }
  if (LINEBREAK) {
    APPEND(LINE, LINEBREAKBYTES);
  }
  HANDOVER(LINE);
}

// The next bytes of standard input for the line reader; a read that the
// system rejects ends the run.
std::size_t FILLFROMINPUT(std::span<char> BLOCK) noexcept {
  const INPUTREAD READ = READINPUT(BLOCK);
  if (READ.REJECTED) {
    // A failed read that tells no code is still a failure: reported as 0 it
    // would end the run as if all had gone well.
    FAILRUN(READ.ERRORCODE != 0 ? READ.ERRORCODE : READFAULTCODE, CALLEDAT);
  }
  return READ.COUNT;
}

// The bytes of standard input read ahead of the answers taken so far.
LINEREADER STANDARDINPUT;

// The report's texts around its numbers and source paths.
constexpr std::string_view HEADING = "Runtime error ";
constexpr std::string_view HEADINGPLACE = " at $";
constexpr std::string_view FRAMESTART = "  $";
constexpr std::string_view SOURCENUMBER = " line ";
constexpr std::string_view SOURCEPATH = " of ";

// The longest line break of the platforms, CR LF; a report's longest lines
// follow from it.
constexpr std::size_t LONGESTBREAK = 2;
constexpr std::size_t LONGESTHEADER = HEADING.size() + DECIMALDIGITS +
                                      HEADINGPLACE.size() + ADDRESSDIGITS +
                                      LONGESTBREAK;
constexpr std::size_t LONGESTFRAME =
    FRAMESTART.size() + ADDRESSDIGITS + SOURCENUMBER.size() + DECIMALDIGITS +
    SOURCEPATH.size() + REPORTPATHLENGTH + LONGESTBREAK;
static_assert(REPORTCAPACITY >=
                  LONGESTHEADER + REPORTFRAMES * LONGESTFRAME + LONGESTBREAK,
              "every frame of a report shows a source path of "
              "REPORTPATHLENGTH bytes");

// The report's storage, held from the start: when memory has run out, none
// may be had, and the stack may be short too.
std::array<std::uintptr_t, REPORTFRAMES> REPORTEDFRAMES{};
std::array<SOURCELINE, REPORTFRAMES> REPORTEDLINES{};
SMALLTEXT<REPORTCAPACITY> REPORT;

// Takes the place of std::bad_alloc while an answer grows: the answer that
// outgrew memory is reported at once, from inside the failed allocation. A
// thrown exception needs memory of its own, which the C++ runtime takes from
// the heap or from a small pool set aside at start, and when both are gone
// (the pool is empty when memory was already short at start) the throw ends
// the process with std::terminate instead.
[[noreturn]] void ANSWEROUTGREWMEMORY() noexcept {
  // Give the memory back first, for the report's lookup of source lines. The
  // answer's growth, under way, never resumes.
  std::string().swap(ANSWER);
  FAILRUN(OUTOFMEMORY, CALLEDAT);
}

}  // namespace

std::string ANSWER;

void PREPARECONSOLE() noexcept {
  PREPARESTREAMS();
  PREPAREFILEADDRESSES();
}

void WRITEPARTS(std::span<const LINEPART> PARTS, bool LINEBREAK,
                const void* PLACE) {
  CALLEDAT = PLACE;
  // An empty line, nine in ten of all that the quiz writes, is the line break
  // alone: there is nothing to compose.
  if (PARTS.empty()) {
    if (LINEBREAK) {
      DELIVER(LINEBREAKBYTES);
    }
    return;
  }
  WRITECOMPOSED(PARTS, LINEBREAK);
}

void WRITEPROMPT(std::string_view PROMPTTEXT) {
  const std::array<LINEPART, 1> PROMPT{PROMPTTEXT};
  WRITEPARTS(PROMPT, false, __builtin_return_address(0));
}

void READANSWER() {
  CALLEDAT = __builtin_return_address(0);
  const std::new_handler EARLIER = std::set_new_handler(ANSWEROUTGREWMEMORY);
  bool GOTLINE = false;
  try {
    GOTLINE = READLINE(STANDARDINPUT, ANSWER, FILLFROMINPUT);
  } catch (const std::bad_alloc&) {
    // A size that the allocator refuses outright, without asking for
    // memory, so that no new-handler is called: on a 32-bit system the
    // answer's storage can double no further than 1 GiB, since 2 GiB is
    // more than an allocation may hold there. Memory is not short then, and
    // the exception had its room; memory that runs out never gets here.
    ANSWEROUTGREWMEMORY();
  }
  std::set_new_handler(EARLIER);
  if (!GOTLINE) {
    std::exit(EXIT_SUCCESS);
  }
}

void CLEARSCREEN() {
  const void* const PLACE = __builtin_return_address(0);
  for (std::int32_t COUNTER = 1; COUNTER <= CLEARINGLINES; ++COUNTER) {
    WRITEPARTS({}, true, PLACE);
  }
}

void FAILRUN(std::uint32_t CODE, const void* PLACE) noexcept {
  const std::uintptr_t ADDRESS =
      CODEADDRESS(reinterpret_cast<std::uintptr_t>(PLACE));
  std::size_t FRAMECOUNT = CALLCHAIN(ADDRESS, REPORTEDFRAMES);
  if (FRAMECOUNT == 0) {
    REPORTEDFRAMES[0] = ADDRESS;
    FRAMECOUNT = 1;
  }
  const auto FRAMES = std::span(REPORTEDFRAMES).first(FRAMECOUNT);
  const auto LINES = std::span(REPORTEDLINES).first(FRAMECOUNT);
  FINDSOURCELINES(FRAMES, LINES);

  PUT(REPORT, HEADING);
  PUT(REPORT, VIEW(TODECIMAL(CODE)));
  PUT(REPORT, HEADINGPLACE);
  PUT(REPORT, VIEW(TOHEX(FILEADDRESS(ADDRESS))));
  PUT(REPORT, LINEBREAKBYTES);
  // A frame's line without its source: what each frame still to come needs
  // of the report's room, whatever the paths of the sources before it.
  const std::size_t FRAMELINE =
      FRAMESTART.size() + ADDRESSDIGITS + LINEBREAKBYTES.size();
  for (std::size_t FRAME = 0; FRAME < FRAMECOUNT; ++FRAME) {
    PUT(REPORT, FRAMESTART);
    PUT(REPORT, VIEW(TOHEX(FILEADDRESS(FRAMES[FRAME]))));
    const SOURCELINE& SOURCE = LINES[FRAME];
    const auto LINENUMERAL = TODECIMAL(SOURCE.NUMBER);
    const std::array<std::string_view, 4> SOURCETEXT{
        SOURCENUMBER, VIEW(LINENUMERAL), SOURCEPATH, SOURCE.PATH};
    // This frame's line break, the frames still to come and the empty line.
    const std::size_t STILLNEEDED =
        (FRAMECOUNT - FRAME - 1) * FRAMELINE + 2 * LINEBREAKBYTES.size();
    // A source that would leave the report no room for its form is left out.
    if (SOURCE.NUMBER != 0 &&
        TOTALSIZE(SOURCETEXT) + STILLNEEDED <= ROOMLEFT(REPORT)) {
      for (const std::string_view PIECE : SOURCETEXT) {
        PUT(REPORT, PIECE);
      }
    }
    PUT(REPORT, LINEBREAKBYTES);
  }
  PUT(REPORT, LINEBREAKBYTES);
  WRITEERROR(VIEW(REPORT));
  ENDPROCESS(CODE);
}
