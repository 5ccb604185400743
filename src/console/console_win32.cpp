// The console's platform layer on Windows: the standard handles, the stack
// walk of the Windows runtime, and ExitProcess.
#include <windows.h>

#include <algorithm>

#include "console/linereader.h"
#include "console/platform.h"

// The program's entry point, by its linker name: the call chain of a failure
// report ends at its frame, leaving out the C runtime's start-up code.
extern "C" int PROGRAMENTRY() __asm__("main");

const std::string_view LINEBREAKBYTES = "\r\n";

namespace {

// A handle in PIPE_NOWAIT mode makes no progress while its pipe is full or
// empty; the wait before trying again, in milliseconds.
constexpr DWORD NOWAITPAUSE = 1;

// Writes all of BYTES to HANDLE; returns false when it cannot.
bool WRITEALL(HANDLE TARGET, std::string_view BYTES) noexcept {
  while (!BYTES.empty()) {
    DWORD WRITTEN = 0;
    const auto CHUNK =
        static_cast<DWORD>(std::min<std::size_t>(BYTES.size(), MAXDWORD));
    if (!WriteFile(TARGET, BYTES.data(), CHUNK, &WRITTEN, nullptr)) {
      return false;
    }
    if (WRITTEN == 0) {
      Sleep(NOWAITPAUSE);
    }
    BYTES.remove_prefix(WRITTEN);
  }
  return true;
}

// Whether SOURCE is a console whose input code page is not the ANSI code page
// in which the program's texts are compared.
bool NEEDSCONVERSION(HANDLE SOURCE) noexcept {
  DWORD MODE = 0;
  return GetConsoleMode(SOURCE, &MODE) && GetConsoleCP() != GetACP();
}

// Reads the console SOURCE as UTF-16 and stores it in BUFFER in the ANSI code
// page; returns the bytes stored, or 0 with the error set on failure. A high
// surrogate at the end of one read waits for its partner in the next.
std::size_t READCONVERTED(HANDLE SOURCE, std::span<char> BUFFER,
                          bool& FAILED) noexcept {
  // A UTF-16 unit becomes at most three bytes in any ANSI code page.
  static wchar_t WIDE[INPUTBLOCK / 3];
  static DWORD CARRIED = 0;
  for (;;) {
    DWORD COUNT = 0;
    if (!ReadConsoleW(SOURCE, WIDE + CARRIED,
                      static_cast<DWORD>(std::size(WIDE) - CARRIED), &COUNT,
                      nullptr)) {
      FAILED = true;
      return 0;
    }
    if (COUNT == 0) {
      return 0;
    }
    COUNT += CARRIED;
    CARRIED = IS_HIGH_SURROGATE(WIDE[COUNT - 1]) ? 1 : 0;
    const int STORED = WideCharToMultiByte(
        CP_ACP, 0, WIDE, static_cast<int>(COUNT - CARRIED), BUFFER.data(),
        static_cast<int>(BUFFER.size()), nullptr, nullptr);
    if (CARRIED != 0) {
      WIDE[0] = WIDE[COUNT - 1];
    }
    if (STORED > 0) {
      return static_cast<std::size_t>(STORED);
    }
    if (COUNT > CARRIED) {
      FAILED = true;
      return 0;
    }
  }
}

}  // namespace

void WRITEOUTPUT(std::string_view BYTES, const void* PLACE) {
  if (!WRITEALL(GetStdHandle(STD_OUTPUT_HANDLE), BYTES)) {
    FAILRUN(WRITEFAILED, PLACE);
  }
}

std::size_t READINPUT(std::span<char> BUFFER, const void* PLACE) {
  const HANDLE SOURCE = GetStdHandle(STD_INPUT_HANDLE);
  static const bool CONVERTING = NEEDSCONVERSION(SOURCE);
  for (;;) {
    bool FAILED = false;
    DWORD RECEIVED = 0;
    if (CONVERTING) {
      RECEIVED = static_cast<DWORD>(READCONVERTED(SOURCE, BUFFER, FAILED));
    } else {
      FAILED = !ReadFile(SOURCE, BUFFER.data(),
                         static_cast<DWORD>(BUFFER.size()), &RECEIVED, nullptr);
    }
    if (!FAILED) {
      return RECEIVED;
    }
    const DWORD FAILURE = GetLastError();
    if (FAILURE == ERROR_BROKEN_PIPE || FAILURE == ERROR_HANDLE_EOF) {
      return 0;  // the writer has gone: the end of input
    }
    if (FAILURE == ERROR_NO_DATA) {
      Sleep(NOWAITPAUSE);  // an empty pipe in PIPE_NOWAIT mode
      continue;
    }
    FAILRUN(FAILURE, PLACE);
  }
}

void WRITEERROR(std::string_view BYTES) noexcept {
  static_cast<void>(WRITEALL(GetStdHandle(STD_ERROR_HANDLE), BYTES));
}

std::size_t CALLCHAIN(const void* PLACE,
                      std::span<const void*> FRAMES) noexcept {
  void* STACK[62];
  const USHORT DEPTH =
      RtlCaptureStackBackTrace(0, std::size(STACK), STACK, nullptr);
  const auto FIRST = std::find(STACK, STACK + DEPTH, PLACE);
  std::size_t COUNT = 0;
  for (auto FRAME = FIRST; FRAME != STACK + DEPTH && COUNT < FRAMES.size();
       ++FRAME) {
    FRAMES[COUNT++] = *FRAME;
    // A return address can lie just past its function's end, after a call
    // that does not return; the byte before it lies within the caller.
    DWORD64 IMAGE = 0;
    const auto CALL = reinterpret_cast<DWORD64>(*FRAME) - 1;
    const RUNTIME_FUNCTION* FUNCTION =
        RtlLookupFunctionEntry(CALL, &IMAGE, nullptr);
    if (FUNCTION != nullptr && IMAGE + FUNCTION->BeginAddress ==
                                   reinterpret_cast<DWORD64>(&PROGRAMENTRY)) {
      break;
    }
  }
  return COUNT;
}

void ENDPROCESS(std::uint32_t CODE) noexcept { ExitProcess(CODE); }
