// The console operations, the same on every platform: composing lines, and
// what each outcome of a read or write means for the run. The platform's own
// files do the system calls; failure.cpp writes the report.
#include "console.h"

#include <array>
#include <cstdlib>
#include <new>

#include "failure.h"
#include "linereader.h"
#include "platform.h"
#include "smalltext.h"

namespace {

using LINETEXT = SMALLTEXT<LINECAPACITY>;

// The line being composed. It is held from the start, not on the stack: a
// write that fails is reported from within the composing, and the report's
// walk of the call chain would otherwise need the line's room of stack on
// top of its own, more than play ever needs.
LINETEXT COMPOSING;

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

// Adds the parts, then the line break when LINEBREAK is set, to the text
// being composed.
void COMPOSE(LINETEXT& COMPOSED, std::span<const LINEPART> PARTS,
             bool LINEBREAK) noexcept {
  for (const LINEPART& PART : PARTS) {
    if (const auto* PIECE = std::get_if<std::string_view>(&PART)) {
      APPEND(COMPOSED, *PIECE);
    } else {
      APPEND(COMPOSED, VIEW(TODECIMAL(std::get<std::int32_t>(PART))));
    }
  }
  if (LINEBREAK) {
    APPEND(COMPOSED, LINEBREAKBYTES);
  }
}

// Writes the parts, then the line break when LINEBREAK is set, composed in
// one line as far as it holds them.
void WRITECOMPOSED(std::span<const LINEPART> PARTS, bool LINEBREAK) noexcept {
  LINETEXT& LINE = COMPOSING;
  LINE.LENGTH = 0;
  COMPOSE(LINE, PARTS, LINEBREAK);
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
  PREPARECALLCHAIN();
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

void WRITETEXTLINES(std::span<const std::span<const LINEPART>> LINES,
                    const void* PLACE) {
  CALLEDAT = PLACE;
  LINETEXT& COMPOSED = COMPOSING;
  COMPOSED.LENGTH = 0;
  for (const std::span<const LINEPART> PARTS : LINES) {
    COMPOSE(COMPOSED, PARTS, true);
  }
  HANDOVER(COMPOSED);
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
