// The standard streams and the end of the process on Windows: the standard
// handles, read and written with the Win32 calls of SYSTEMCALLS, consoles
// read as UTF-16 and converted into the ANSI code page; and ExitProcess.
#include "streams_win32.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform.h"

const std::string_view LINEBREAKBYTES = "\r\n";
const std::uint32_t READFAULTCODE = ERROR_READ_FAULT;

namespace {

// CompareObjectHandles, which Windows has in kernelbase.dll from Windows 10
// (1607) on; before, two handles are taken for one object only when they
// are one handle.
BOOL WINAPI SAMEOBJECT(HANDLE FIRST, HANDLE SECOND) noexcept {
  using COMPARER = BOOL(WINAPI*)(HANDLE, HANDLE);
  HMODULE BASE = GetModuleHandleW(L"kernelbase.dll");
  const FARPROC FOUND =
      BASE != nullptr ? GetProcAddress(BASE, "CompareObjectHandles") : nullptr;
  if (FOUND == nullptr) {
    return FIRST == SECOND ? TRUE : FALSE;
  }
  // A function that GetProcAddress finds is of its own type.
  const auto COMPARE =
      reinterpret_cast<COMPARER>(                // NOLINT(*-reinterpret-cast)
          reinterpret_cast<void (*)()>(FOUND));  // NOLINT(*-reinterpret-cast)
  return COMPARE(FIRST, SECOND);
}

}  // namespace

WIN32CALLS SYSTEMCALLS{
    .GETSTDHANDLE = &::GetStdHandle,
    .QUERYINFORMATIONFILE = &::NtQueryInformationFile,
    .COMPAREOBJECTHANDLES = &SAMEOBJECT,
    .GETCONSOLEMODE = &::GetConsoleMode,
    .GETFILETYPE = &::GetFileType,
    .GETNAMEDPIPEINFO = &::GetNamedPipeInfo,
    .PEEKNAMEDPIPE = &::PeekNamedPipe,
    .CLEARCOMMERROR = &::ClearCommError,
    .GETACP = &::GetACP,
    .READCONSOLE = &::ReadConsoleW,
    .READFILE = &::ReadFile,
    .WRITEFILE = &::WriteFile,
    .CREATEEVENT = &::CreateEventW,
    .GETOVERLAPPEDRESULT = &::GetOverlappedResult,
    .SETFILEPOINTEREX = &::SetFilePointerEx,
    .WIDETOMULTIBYTE = &::WideCharToMultiByte,
    .GETTICKCOUNT = &::GetTickCount64,
    .SLEEP = &::Sleep,
    .CREATEWAITABLETIMER = &::CreateWaitableTimerExW,
    .SETWAITABLETIMER = &::SetWaitableTimer,
    .WAITFORSINGLEOBJECT = &::WaitForSingleObject,
};

namespace {

// What a standard handle is, as far as reading and writing it goes.
enum class STREAMKIND {
  CONSOLE,
  // A pipe, named or anonymous, that may be read: an end that may only
  // write data is told from a socket by nothing that writing needs, and is
  // OTHER.
  PIPE,
  // A file on a disk.
  DISKFILE,
  // A serial port: a character device that ClearCommError takes.
  SERIALPORT,
  // A socket or another device.
  OTHER,
};

// A standard handle and its kind, as PREPARESTREAMS found them. A handle
// opened for synchronous I/O, SYNCHRONOUS, is read and written at the
// position that the system keeps for it, which it may share with other
// handles. A disk file opened for overlapped I/O has no position that the
// system keeps: each read and write names its offset, OFFSET, which
// OWNPOSITION says the program keeps.
struct STANDARDSTREAM {
  HANDLE SYSTEMHANDLE = nullptr;
  STREAMKIND KIND = STREAMKIND::OTHER;
  bool SYNCHRONOUS = false;
  bool OWNPOSITION = false;
  ULONGLONG OFFSET = 0;
};

// The most bytes that one UTF-16 unit becomes in any ANSI code page.
constexpr std::size_t BYTESPERUNIT = 3;

// The console's reader asks for standard input in blocks of 64 KiB.
constexpr std::size_t READERBLOCK = std::size_t{64} * 1024;

// The streams' whole state: the three standard handles; the event that the
// end of each read or write with an OVERLAPPED signals, made for the first;
// and console input read as UTF-16, as many units at a time as fill the
// reader's block once converted, where a high surrogate that ended the last
// read stays at the start, waiting for its partner.
STANDARDSTREAM INPUTSTREAM;
STANDARDSTREAM OUTPUTSTREAM;
STANDARDSTREAM ERRORSTREAM;
// What standard error is written to: ERRORSTREAM, or OUTPUTSTREAM when the
// two handles are one object, so that output and error keep one position
// and never write over each other.
STANDARDSTREAM* ERRORTARGET = &ERRORSTREAM;
HANDLE COMPLETION = nullptr;
std::array<wchar_t, READERBLOCK / BYTESPERUNIT> WIDEINPUT{};
DWORD CARRIEDUNITS = 0;

// A handle in PIPE_NOWAIT mode makes no progress while its pipe is full or
// empty, nor does a serial port whose time-outs have run out; the wait
// before trying again, in milliseconds. A message pipe whose buffer grows as
// needed takes a line only while its reader waits in a read, and may make
// a writer wait once for every line.
constexpr DWORD NOWAITPAUSE = 1;

// The flag of CreateWaitableTimerExW for a timer of high resolution, which
// Windows takes from Windows 10 (1803) on, and which the headers of
// mingw-w64 lack.
constexpr DWORD HIGHRESOLUTION = 0x00000002;

// The timer of the pauses, made at the first: one of high resolution, which
// ends a pause as soon as asked, where Sleep lasts at least to the next
// timer tick, 15.6 ms by default, and so pauses of 1 ms would cost a game
// through such a pipe 15 times as long; INVALID_HANDLE_VALUE where Windows
// makes none.
HANDLE PAUSETIMER = nullptr;

// How long, in milliseconds, writes to a pipe that might never take the
// line are tried again without any progress before the write fails.
constexpr ULONGLONG NOWAITPATIENCE = 5000;

// The wait after a console read that gave no characters, as when Ctrl+C or
// Ctrl+Break interrupted it, before the next, in milliseconds. The default
// handler ends the process on a thread of its own meanwhile; ending the run at
// the interrupted read would beat it to the end and exit 0, as if the input had
// ended. A process that inherited "ignore Ctrl+C" reads on.
constexpr DWORD INTERRUPTPAUSE = 100;

// Waits MILLISECONDS: on the timer of high resolution where Windows has one,
// or else, and should the timer fail, with Sleep.
void PAUSE(DWORD MILLISECONDS) noexcept {
  if (PAUSETIMER == nullptr) {
    PAUSETIMER = SYSTEMCALLS.CREATEWAITABLETIMER(
        nullptr, nullptr, HIGHRESOLUTION, TIMER_MODIFY_STATE | SYNCHRONIZE);
    if (PAUSETIMER == nullptr) {
      PAUSETIMER = INVALID_HANDLE_VALUE;
    }
  }
  if (PAUSETIMER != INVALID_HANDLE_VALUE) {
    // A negative due time is relative, in units of 100 ns.
    const LARGE_INTEGER DUE{.QuadPart = -10000LL * MILLISECONDS};
    if (SYSTEMCALLS.SETWAITABLETIMER(PAUSETIMER, &DUE, 0, nullptr, nullptr,
                                     FALSE) != FALSE &&
        SYSTEMCALLS.WAITFORSINGLEOBJECT(PAUSETIMER, INFINITE) ==
            WAIT_OBJECT_0) {
      return;
    }
  }
  SYSTEMCALLS.SLEEP(MILLISECONDS);
}

// Whether STREAM, of the file type of pipes, is a pipe and not a socket.
// GetNamedPipeInfo refuses a socket as no pipe; but a handle without the
// right to read the object's attributes it refuses with ERROR_ACCESS_DENIED
// before it looks at the object, a pipe's and a socket's alike. PeekNamedPipe
// needs only the right to read data, which a handle to be read has: it takes
// a pipe, refuses one whose writer has gone with ERROR_BROKEN_PIPE, and
// fails on a socket.
bool ISPIPE(HANDLE STREAM) noexcept {
  if (SYSTEMCALLS.GETNAMEDPIPEINFO(STREAM, nullptr, nullptr, nullptr,
                                   nullptr) != FALSE) {
    return true;
  }
  if (GetLastError() != ERROR_ACCESS_DENIED) {
    return false;
  }
  return SYSTEMCALLS.PEEKNAMEDPIPE(STREAM, nullptr, 0, nullptr, nullptr,
                                   nullptr) != FALSE ||
         GetLastError() == ERROR_BROKEN_PIPE;
}

STREAMKIND KINDOF(HANDLE STREAM) noexcept {
  DWORD MODE = 0;
  if (SYSTEMCALLS.GETCONSOLEMODE(STREAM, &MODE) != FALSE) {
    return STREAMKIND::CONSOLE;
  }
  switch (SYSTEMCALLS.GETFILETYPE(STREAM)) {
    case FILE_TYPE_DISK:
      return STREAMKIND::DISKFILE;
    case FILE_TYPE_PIPE:
      // A socket is of this type too.
      return ISPIPE(STREAM) ? STREAMKIND::PIPE : STREAMKIND::OTHER;
    case FILE_TYPE_CHAR: {
      DWORD ERRORS = 0;
      COMSTAT STATUS{};
      return SYSTEMCALLS.CLEARCOMMERROR(STREAM, &ERRORS, &STATUS) != FALSE
                 ? STREAMKIND::SERIALPORT
                 : STREAMKIND::OTHER;
    }
    default:
      return STREAMKIND::OTHER;
  }
}

// Whether STREAM was opened for synchronous I/O, as its mode tells; false
// when the mode cannot be learnt.
bool OPENEDSYNCHRONOUS(HANDLE STREAM) noexcept {
  IO_STATUS_BLOCK STATUS{};
  FILE_MODE_INFORMATION MODE{};
  return SYSTEMCALLS.QUERYINFORMATIONFILE(STREAM, &STATUS, &MODE, sizeof MODE,
                                          FileModeInformation) >= 0 &&
         (MODE.Mode &
          (FILE_SYNCHRONOUS_IO_ALERT | FILE_SYNCHRONOUS_IO_NONALERT)) != 0;
}

STANDARDSTREAM LEARNSTREAM(DWORD WHICH) noexcept {
  HANDLE FOUND = SYSTEMCALLS.GETSTDHANDLE(WHICH);
  STANDARDSTREAM LEARNT{.SYSTEMHANDLE = FOUND, .KIND = KINDOF(FOUND)};
  // A console is read and written without an OVERLAPPED, whatever its mode.
  LEARNT.SYNCHRONOUS =
      LEARNT.KIND == STREAMKIND::CONSOLE || OPENEDSYNCHRONOUS(FOUND);
  return LEARNT;
}

// Has the disk file STREAM, opened for overlapped I/O, read and written at
// an offset of the program's own from now on, which starts at the position
// that the handle has at the start, as a handle opened for synchronous I/O
// would be: nothing in the program has moved it yet. A handle that may only
// append keeps appending, whatever the offset. False, with the error set,
// when the position cannot be learnt.
bool KEEPPOSITION(STANDARDSTREAM& STREAM) noexcept {
  LARGE_INTEGER POSITION{};
  if (SYSTEMCALLS.SETFILEPOINTEREX(STREAM.SYSTEMHANDLE, LARGE_INTEGER{},
                                   &POSITION, FILE_CURRENT) == FALSE) {
    return false;
  }
  STREAM.OFFSET = static_cast<ULONGLONG>(POSITION.QuadPart);
  STREAM.OWNPOSITION = true;
  return true;
}

// Carries out on STREAM the read or write that START(DWORD* COUNT,
// OVERLAPPED* OPERATION) makes with ReadFile or WriteFile, and stores how many
// bytes it moved in DONE; false, with the error set, when it fails. A handle
// opened for synchronous I/O, a console among them, is given no OVERLAPPED: a
// file or a device with a position is then read and written at the position
// that the system keeps for the handle, which an OVERLAPPED's offset would
// override. The parent may have opened a pipe, a socket, a file or a device
// for overlapped I/O, where ReadFile and WriteFile without an OVERLAPPED are
// not supported and may report an operation done that is still under way;
// there each is made with an OVERLAPPED and an event of its own, and waited
// for, and a file is read and written at the offset that the program keeps.
// A handle whose mode cannot be learnt is taken for one opened for overlapped
// I/O, where all of that holds too.
template <typename STARTER>
bool TRANSFER(STANDARDSTREAM& STREAM, DWORD& DONE, STARTER START) noexcept {
  DONE = 0;
  if (STREAM.SYNCHRONOUS) {
    return START(&DONE, nullptr) != FALSE;
  }
  if (STREAM.KIND == STREAMKIND::DISKFILE && !STREAM.OWNPOSITION &&
      !KEEPPOSITION(STREAM)) {
    return false;
  }
  if (COMPLETION == nullptr) {
    COMPLETION = SYSTEMCALLS.CREATEEVENT(nullptr, TRUE, FALSE, nullptr);
    if (COMPLETION == nullptr) {
      return false;
    }
  }
  OVERLAPPED OPERATION{};
  if (STREAM.OWNPOSITION) {
    // Windows declares the offset in a union, with a pointer of its own.
    OPERATION.Offset =  // NOLINT(*-pro-type-union-access)
        static_cast<DWORD>(STREAM.OFFSET);
    OPERATION.OffsetHigh =  // NOLINT(*-pro-type-union-access)
        static_cast<DWORD>(STREAM.OFFSET >> 32U);
  }
  // The low bit of the event handle set: if the parent has associated the
  // same file object with an I/O completion port, no completion of the
  // program's own is queued there.
  OPERATION.hEvent = reinterpret_cast<HANDLE>(  // NOLINT(*-no-int-to-ptr)
      reinterpret_cast<std::uintptr_t>(COMPLETION) | 1U);
  const bool STARTED = START(nullptr, &OPERATION) != FALSE;
  if (!STARTED && GetLastError() != ERROR_IO_PENDING &&
      GetLastError() != ERROR_MORE_DATA) {
    return false;
  }
  // Done at once or under way, the operation tells its count and its end.
  if (SYSTEMCALLS.GETOVERLAPPEDRESULT(STREAM.SYSTEMHANDLE, &OPERATION, &DONE,
                                      TRUE) == FALSE) {
    return false;
  }
  if (STREAM.OWNPOSITION) {
    STREAM.OFFSET += DONE;
  }
  return true;
}

// A pipe in PIPE_NOWAIT mode takes nothing while its buffer lacks room. A
// message pipe takes a message whole or not at all; the buffer sizes that
// it reports are advisory, and a message larger than the buffer that holds
// what this end writes (at the server end its outgoing buffer, at a client
// end the server's incoming one) fits only when the reader makes room for
// it, which it may never do. A pipe whose buffer size is 0 grows it as
// needed. True when the LENGTH bytes of a write to TARGET that took none fit
// once the reader has made room; false when that is unsure, or when the
// pipe's buffer size cannot be learnt.
bool FITSLATER(HANDLE TARGET, DWORD LENGTH) noexcept {
  DWORD FLAGS = 0;
  DWORD OUTBUFFER = 0;
  DWORD INBUFFER = 0;
  if (SYSTEMCALLS.GETNAMEDPIPEINFO(TARGET, &FLAGS, &OUTBUFFER, &INBUFFER,
                                   nullptr) == FALSE) {
    return false;
  }
  if ((FLAGS & PIPE_TYPE_MESSAGE) == 0) {
    return true;
  }
  const DWORD HOLDS = (FLAGS & PIPE_SERVER_END) != 0 ? OUTBUFFER : INBUFFER;
  return HOLDS == 0 || LENGTH <= HOLDS;
}

// Writes all of BYTES to STREAM; returns false when it cannot: when a write
// fails, and when writes to a pipe that might never take them make no
// progress for NOWAITPATIENCE, counted from the last write that took some.
bool WRITEALL(STANDARDSTREAM& STREAM, std::string_view BYTES) noexcept {
  // When the writes began to make no progress on such a pipe.
  ULONGLONG STALLEDSINCE = 0;
  bool STALLED = false;
  while (!BYTES.empty()) {
    DWORD WRITTEN = 0;
    const auto CHUNK =
        static_cast<DWORD>(std::min<std::size_t>(BYTES.size(), MAXDWORD));
    if (!TRANSFER(STREAM, WRITTEN, [&](DWORD* COUNT, OVERLAPPED* OPERATION) {
          return SYSTEMCALLS.WRITEFILE(STREAM.SYSTEMHANDLE, BYTES.data(), CHUNK,
                                       COUNT, OPERATION);
        })) {
      return false;
    }
    if (WRITTEN != 0) {
      STALLED = false;
      BYTES.remove_prefix(WRITTEN);
      continue;
    }
    if (!FITSLATER(STREAM.SYSTEMHANDLE, CHUNK)) {
      const ULONGLONG NOW = SYSTEMCALLS.GETTICKCOUNT();
      if (!STALLED) {
        STALLED = true;
        STALLEDSINCE = NOW;
      } else if (NOW - STALLEDSINCE >= NOWAITPATIENCE) {
        return false;
      }
    }
    PAUSE(NOWAITPAUSE);
  }
  return true;
}

// What one read of standard input came to.
struct OUTCOME {
  enum OUTCOMEKIND { DATA, END, AGAIN, WAIT, INTERRUPTED, FAILURE } WHAT = END;
  // The bytes stored, for DATA.
  DWORD STORED = 0;
  // The system's error, for FAILURE; 0 when it gave none.
  DWORD ERRORCODE = 0;
};

OUTCOME DATAREAD(DWORD STORED) noexcept {
  return {.WHAT = OUTCOME::DATA, .STORED = STORED};
}

OUTCOME READFAILED(DWORD ERRORCODE) noexcept {
  return {.WHAT = OUTCOME::FAILURE, .ERRORCODE = ERRORCODE};
}

// Reads the bytes of SOURCE as they come.
OUTCOME READBYTES(STANDARDSTREAM& SOURCE, std::span<char> BUFFER) noexcept {
  DWORD RECEIVED = 0;
  if (TRANSFER(SOURCE, RECEIVED, [&](DWORD* COUNT, OVERLAPPED* OPERATION) {
        return SYSTEMCALLS.READFILE(SOURCE.SYSTEMHANDLE, BUFFER.data(),
                                    static_cast<DWORD>(BUFFER.size()), COUNT,
                                    OPERATION);
      })) {
    if (RECEIVED != 0) {
      return DATAREAD(RECEIVED);
    }
    // Nothing read is the end of a file or a socket; on a pipe it is a
    // message, or a write, of no bytes, which some writers make, and on a
    // serial port the end of its time-outs. The end of a pipe is an error.
    switch (SOURCE.KIND) {
      case STREAMKIND::PIPE:
        return {OUTCOME::AGAIN};
      case STREAMKIND::SERIALPORT:
        return {OUTCOME::WAIT};
      default:
        return {OUTCOME::END};
    }
  }
  const DWORD FAILURE = GetLastError();
  if (FAILURE == ERROR_MORE_DATA && RECEIVED != 0) {
    // A message longer than the buffer, which is full: the rest of the
    // message follows in the next reads.
    return DATAREAD(RECEIVED);
  }
  if (FAILURE == ERROR_BROKEN_PIPE || FAILURE == ERROR_PIPE_NOT_CONNECTED ||
      FAILURE == ERROR_HANDLE_EOF) {
    // The writer has gone, or the server end of the pipe has disconnected.
    return {OUTCOME::END};
  }
  if (FAILURE == ERROR_NO_DATA) {
    return {OUTCOME::WAIT};  // an empty pipe in PIPE_NOWAIT mode
  }
  return READFAILED(FAILURE);
}

// Reads the serial port SOURCE: what it holds queued, and at least one byte.
// With a port's default time-outs a read returns only once it has all the
// bytes that it asked for, so a read of a whole block would wait for 64 KiB.
OUTCOME READPORT(STANDARDSTREAM& SOURCE, std::span<char> BUFFER) noexcept {
  DWORD ERRORS = 0;
  COMSTAT STATUS{};
  if (SYSTEMCALLS.CLEARCOMMERROR(SOURCE.SYSTEMHANDLE, &ERRORS, &STATUS) ==
      FALSE) {
    return READFAILED(GetLastError());
  }
  const std::size_t QUEUED = std::max<std::size_t>(STATUS.cbInQue, 1);
  return READBYTES(SOURCE, BUFFER.first(std::min(QUEUED, BUFFER.size())));
}

// The flags for converting into CODEPAGE. Without WC_NO_BEST_FIT_CHARS a
// character that the code page lacks becomes one that looks like it: a
// fullwidth D or a D with caron the answer D, infinity an 8, and in code
// page 874 a note, a ringed bullet and an arrow CR, LF and byte 26, which
// would end a line, or the input, that was never ended. With it, such a
// character becomes the code page's default character. The code pages that
// take no flags but 0 are those that the documentation names, UTF-8 and
// GB18030 among them, which hold every character.
DWORD CONVERSIONFLAGS(UINT CODEPAGE) noexcept {
  const bool NOFLAGS = CODEPAGE == CP_UTF8 || CODEPAGE == 54936 ||
                       CODEPAGE == CP_UTF7 || CODEPAGE == CP_SYMBOL ||
                       (CODEPAGE >= 50220 && CODEPAGE <= 50229) ||
                       (CODEPAGE >= 57002 && CODEPAGE <= 57011);
  return NOFLAGS ? 0 : WC_NO_BEST_FIT_CHARS;
}

// Reads the console SOURCE as UTF-16 and stores what it read in BUFFER in the
// ANSI code page, the code page of the program's own texts. Every console is
// read so: ReadFile would give the console's own code page, NUL bytes for
// what is not ASCII where that is UTF-8 (Windows 10).
OUTCOME READFROMCONSOLE(HANDLE SOURCE, std::span<char> BUFFER) noexcept {
  const std::span<wchar_t> WIDE = std::span(WIDEINPUT).first(
      std::min(WIDEINPUT.size(), BUFFER.size() / BYTESPERUNIT));
  const std::span<wchar_t> FREE = WIDE.subspan(CARRIEDUNITS);
  DWORD COUNT = 0;
  // A console's input ends only with Ctrl+Z, a character that reaches the
  // line reader: a read that succeeds with no characters is no end. Windows
  // ends a read so when Ctrl+C or Ctrl+Break interrupts it, with
  // ERROR_OPERATION_ABORTED and the count unwritten; wine's console does when
  // Ctrl+C is typed, with no error. A failure with ERROR_OPERATION_ABORTED,
  // which Windows does not make for Ctrl+C, is taken the same way; a failure
  // that sets no error must not take an earlier call's.
  SetLastError(0);
  const bool ANSWERED = SYSTEMCALLS.READCONSOLE(SOURCE, FREE.data(),
                                                static_cast<DWORD>(FREE.size()),
                                                &COUNT, nullptr) != FALSE;
  if (ANSWERED ? COUNT == 0 : GetLastError() == ERROR_OPERATION_ABORTED) {
    return {OUTCOME::INTERRUPTED};
  }
  if (!ANSWERED) {
    return READFAILED(GetLastError());
  }
  COUNT += CARRIEDUNITS;
  CARRIEDUNITS = IS_HIGH_SURROGATE(WIDE[COUNT - 1]) ? 1 : 0;
  const DWORD WHOLE = COUNT - CARRIEDUNITS;
  if (WHOLE == 0) {
    return {OUTCOME::AGAIN};  // a lone high surrogate, already at the start
  }
  const UINT CODEPAGE = SYSTEMCALLS.GETACP();
  const int STORED = SYSTEMCALLS.WIDETOMULTIBYTE(
      CODEPAGE, CONVERSIONFLAGS(CODEPAGE), WIDE.data(), static_cast<int>(WHOLE),
      BUFFER.data(), static_cast<int>(BUFFER.size()), nullptr, nullptr);
  if (CARRIEDUNITS != 0) {
    WIDE[0] = WIDE[COUNT - 1];
  }
  if (STORED <= 0) {
    return READFAILED(GetLastError());
  }
  return DATAREAD(static_cast<DWORD>(STORED));
}

}  // namespace

void PREPARESTREAMS() noexcept {
  INPUTSTREAM = LEARNSTREAM(STD_INPUT_HANDLE);
  OUTPUTSTREAM = LEARNSTREAM(STD_OUTPUT_HANDLE);
  ERRORSTREAM = LEARNSTREAM(STD_ERROR_HANDLE);
  ERRORTARGET =
      SYSTEMCALLS.COMPAREOBJECTHANDLES(OUTPUTSTREAM.SYSTEMHANDLE,
                                       ERRORSTREAM.SYSTEMHANDLE) != FALSE
          ? &OUTPUTSTREAM
          : &ERRORSTREAM;
  CARRIEDUNITS = 0;
  PAUSETIMER = nullptr;
}

bool WRITEOUTPUT(std::string_view BYTES) noexcept {
  return WRITEALL(OUTPUTSTREAM, BYTES);
}

INPUTREAD READINPUT(std::span<char> BUFFER) noexcept {
  for (;;) {
    OUTCOME READ;
    switch (INPUTSTREAM.KIND) {
      case STREAMKIND::CONSOLE:
        READ = READFROMCONSOLE(INPUTSTREAM.SYSTEMHANDLE, BUFFER);
        break;
      case STREAMKIND::SERIALPORT:
        READ = READPORT(INPUTSTREAM, BUFFER);
        break;
      default:
        READ = READBYTES(INPUTSTREAM, BUFFER);
    }
    switch (READ.WHAT) {
      case OUTCOME::DATA:
        return {.COUNT = READ.STORED};
      case OUTCOME::END:
        return {};
      case OUTCOME::AGAIN:
        break;
      case OUTCOME::WAIT:
        PAUSE(NOWAITPAUSE);
        break;
      case OUTCOME::INTERRUPTED:
        SYSTEMCALLS.SLEEP(INTERRUPTPAUSE);
        break;
      case OUTCOME::FAILURE:
        return {.REJECTED = true, .ERRORCODE = READ.ERRORCODE};
    }
  }
}

void WRITEERROR(std::string_view BYTES) noexcept {
  static_cast<void>(WRITEALL(*ERRORTARGET, BYTES));
}

void ENDPROCESS(std::uint32_t CODE) noexcept { ExitProcess(CODE); }
