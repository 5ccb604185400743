// The console's reading and writing on Windows, driven by scripted results
// of the Win32 calls that it makes: what Windows documents for consoles,
// pipes and files, including what wine does not do. The black-box tests run
// the real program under wine; only these scripts reach Ctrl+C and
// Ctrl+Break as Windows' console tells them (wine's ends the read with no
// characters and no error, and does not end the process), a console in code
// page 65001 (wine gives no NUL bytes), a failed read without an error code,
// the documented failure of flags other than 0 for UTF-8 (wine takes any),
// the trouble with a missing OVERLAPPED on a pipe (wine waits on the handle
// and gets it right), a socket whose handle may not read its attributes
// (wine refuses every socket with ERROR_INVALID_FUNCTION), a device with a
// position (FILE_TYPE_UNKNOWN), a handle whose mode cannot be learnt, a
// clock as coarse as Windows' timer tick, and serial ports.
#include "streams_win32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cases.h"
#include "linereader.h"
#include "platform.h"

namespace {

using CASES::PrintTo;

// What a standard handle of the script is, as the calls that ask tell it.
struct FAKESTREAM {
  bool CONSOLE = false;  // GetConsoleMode succeeds
  // A pipe, named or anonymous: GetNamedPipeInfo and PeekNamedPipe take it,
  // where a socket, of the same file type, is refused by both.
  bool NAMEDPIPE = false;
  // The handle may not read the object's attributes: GetNamedPipeInfo
  // refuses it with ERROR_ACCESS_DENIED before it looks at what the object
  // is, a pipe or a socket. PeekNamedPipe needs only the right to read data.
  bool UNINSPECTABLE = false;
  // The pipe's writer has gone: PeekNamedPipe fails with ERROR_BROKEN_PIPE,
  // while what the writer wrote can still be read.
  bool WRITERGONE = false;
  DWORD FILETYPE = FILE_TYPE_PIPE;
  DWORD PIPEFLAGS = 0;  // PIPE_SERVER_END, PIPE_TYPE_MESSAGE
  DWORD OUTBUFFER = 4096;
  DWORD INBUFFER = 4096;
  // Opened for overlapped I/O: every read and write is still under way when
  // the call returns. A disk file so opened refuses a read or write without
  // an OVERLAPPED with ERROR_INVALID_PARAMETER, and keeps no position: each
  // names its offset. Opened for synchronous I/O, a handle keeps its
  // position, from which a read or write without an OVERLAPPED starts, and
  // which one with an OVERLAPPED moves to where it ends.
  bool OVERLAPPEDIO = false;
  // The mode in which the handle was opened cannot be learnt.
  bool MODEUNKNOWN = false;
  // A disk file's position when the program starts, as SetFilePointerEx
  // tells it, unless it fails with POSITIONERROR.
  ULONGLONG POSITION = 0;
  DWORD POSITIONERROR = 0;
  // A device that is no disk file but has a position, POSITION at the start,
  // as a disk file has: its file type is FILE_TYPE_UNKNOWN.
  bool DEVICEPOSITION = false;
  // Opened to append only: every write goes to the end of the file,
  // whatever offset it names.
  bool APPENDONLY = false;
  // A serial port: ClearCommError takes it. With its default time-outs a
  // read returns once it has all the bytes that it asked for; with
  // RETURNATONCE, at once with what is queued, none included.
  bool SERIALPORT = false;
  bool RETURNATONCE = false;
};

constexpr FAKESTREAM CONSOLESTREAM{.CONSOLE = true, .FILETYPE = FILE_TYPE_CHAR};
// An anonymous pipe is a named pipe whose read end is the server end.
constexpr FAKESTREAM ANONYMOUSREADEND{.NAMEDPIPE = true,
                                      .PIPEFLAGS = PIPE_SERVER_END};
constexpr FAKESTREAM ANONYMOUSWRITEEND{.NAMEDPIPE = true};
constexpr FAKESTREAM MESSAGEPIPE{.NAMEDPIPE = true,
                                 .PIPEFLAGS = PIPE_TYPE_MESSAGE};
constexpr FAKESTREAM FILESTREAM{.FILETYPE = FILE_TYPE_DISK};
constexpr FAKESTREAM OVERLAPPEDFILE{.FILETYPE = FILE_TYPE_DISK,
                                    .OVERLAPPEDIO = true};
constexpr FAKESTREAM OVERLAPPEDPIPE{
    .NAMEDPIPE = true, .PIPEFLAGS = PIPE_TYPE_MESSAGE, .OVERLAPPEDIO = true};
// A message pipe, and a byte pipe, whose handle may read and write its data
// but not its attributes.
constexpr FAKESTREAM UNINSPECTABLEPIPE{
    .NAMEDPIPE = true, .UNINSPECTABLE = true, .PIPEFLAGS = PIPE_TYPE_MESSAGE};
constexpr FAKESTREAM UNINSPECTABLEBYTEPIPE{.NAMEDPIPE = true,
                                           .UNINSPECTABLE = true};
constexpr FAKESTREAM SERIALPORT{.FILETYPE = FILE_TYPE_CHAR, .SERIALPORT = true};

// One call's result: the call the console is expected to make, its return
// value, the last error it leaves (a failure sets it, 0 included, unless
// ERRORUNSET; a success that gives 0 leaves the error as it was), and what it
// delivers: bytes for ReadFile, UTF-16 for ReadConsoleW; for WriteFile, how
// many bytes it takes (all unless told).
struct STEP {
  enum CALLKIND { READFILE, READCONSOLE, WRITEFILE } CALL = READFILE;
  BOOL RESULT = TRUE;
  DWORD LASTERROR = 0;
  std::string BYTES{};
  std::wstring UNITS{};
  DWORD TAKES = MAXDWORD;
  // ReadConsoleW leaves the count of characters read as it was.
  bool COUNTUNWRITTEN = false;
  // A failure that sets no error: the last error stays what an earlier call
  // left.
  bool ERRORUNSET = false;
  // On a serial port: the bytes are not yet queued when ClearCommError
  // asks, but arrive while the read waits.
  bool ARRIVING = false;
};

STEP BYTESREAD(std::string BYTES) {
  return {.CALL = STEP::READFILE, .BYTES = std::move(BYTES)};
}
STEP READFAILS(DWORD LASTERROR, std::string BYTES = "") {
  return {.CALL = STEP::READFILE,
          .RESULT = FALSE,
          .LASTERROR = LASTERROR,
          .BYTES = std::move(BYTES)};
}
STEP ARRIVES(std::string BYTES) {
  return {.CALL = STEP::READFILE, .BYTES = std::move(BYTES), .ARRIVING = true};
}
STEP TYPED(std::wstring UNITS) {
  return {.CALL = STEP::READCONSOLE, .UNITS = std::move(UNITS)};
}
// Ctrl+C or Ctrl+Break during a console read, as Windows' console host tells
// it: a success, ERROR_OPERATION_ABORTED, and no count.
STEP CTRLC() {
  return {.CALL = STEP::READCONSOLE,
          .LASTERROR = ERROR_OPERATION_ABORTED,
          .COUNTUNWRITTEN = true};
}
STEP CONSOLEFAILS(DWORD LASTERROR) {
  return {.CALL = STEP::READCONSOLE, .RESULT = FALSE, .LASTERROR = LASTERROR};
}
STEP CONSOLEFAILSSETTINGNOERROR() {
  return {.CALL = STEP::READCONSOLE, .RESULT = FALSE, .ERRORUNSET = true};
}
STEP WRITETAKES(DWORD TAKES) {
  return {.CALL = STEP::WRITEFILE, .TAKES = TAKES};
}
STEP WRITEFAILS(DWORD LASTERROR) {
  return {.CALL = STEP::WRITEFILE, .RESULT = FALSE, .LASTERROR = LASTERROR};
}

// A message of a whole read's bytes.
const std::string FULLBLOCK(INPUTBLOCK, 'D');

// The script that the fake Win32 functions below follow, and what they saw.
struct SCRIPT {
  FAKESTREAM READFROM{};
  FAKESTREAM WRITETO{};
  UINT ACP = 1252;
  std::deque<STEP> STEPS{};
  // CreateEventW fails.
  bool NOEVENT = false;
  // The system's timer tick, in microseconds: 15,625 by default on Windows.
  // Sleep lasts whole ticks, at least one; a timer of high resolution as
  // long as it is set to, but Windows makes none before Windows 10 (1803),
  // NOHIGHRESOLUTION.
  ULONGLONG TICK = 1000;
  bool NOHIGHRESOLUTION = false;
  // Standard error is a second handle to the object of standard output.
  bool ERRORTOOUTPUT = false;
  // What the file written to holds, what it held at the start included, or
  // what was written to a stream without a position; and where a handle to
  // that file opened for synchronous I/O stands, POSITION at the start.
  std::string WRITTEN{};
  ULONGLONG WRITEPOSITION = 0;
  // The bytes that reads have delivered.
  ULONGLONG READSOFAR = 0;
  std::size_t PAUSES = 0;
  // The microseconds that the pauses took, all the time that passes.
  ULONGLONG CLOCK = 0;
  // The waitable timer: made of high resolution, and set to expire in DUE
  // microseconds.
  bool HIGHRESOLUTIONTIMER = false;
  ULONGLONG DUE = 0;
  // The count of characters that each ReadConsoleW was asked for.
  std::vector<DWORD> CHARACTERSASKED{};
};

SCRIPT THESCRIPT;

// The script's standard handles, odd, as no handle of the system's is;
// standard error is the real one, on which the failure report is written,
// unless the script makes it a second handle to the output's object.
HANDLE const FAKEINPUT = reinterpret_cast<HANDLE>(0x1001);
HANDLE const FAKEOUTPUT = reinterpret_cast<HANDLE>(0x1005);
HANDLE const FAKEERROR = reinterpret_cast<HANDLE>(0x1009);

bool SCRIPTEDHANDLE(HANDLE TARGET) {
  return TARGET == FAKEINPUT || TARGET == FAKEOUTPUT ||
         (TARGET == FAKEERROR && THESCRIPT.ERRORTOOUTPUT);
}

const FAKESTREAM* STREAMOF(HANDLE TARGET) {
  if (TARGET == FAKEINPUT) {
    return &THESCRIPT.READFROM;
  }
  if (TARGET == FAKEOUTPUT || TARGET == FAKEERROR) {
    return &THESCRIPT.WRITETO;
  }
  ADD_FAILURE() << "a call on a handle that the script does not know";
  return nullptr;
}

// The codes with which the test's process ends when the console does what
// no script can answer: calls past the script's end, where it should have
// stopped (a death test must not take a later failure for the one that it
// expects); reads or writes a handle opened for overlapped I/O without an
// OVERLAPPED, which Windows does not support and may report complete while
// still under way; or asks a serial port for more bytes than it will ever
// receive, a read that would wait for ever.
constexpr int PASTTHESCRIPT = 98;
constexpr int WITHOUTOVERLAPPED = 97;
constexpr int WAITSFOREVER = 96;

// Ends the test's process with CODE, saying why on standard error.
[[noreturn]] void GIVEUP(std::string_view NOTICE, int CODE) {
  DWORD WRITTEN = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), NOTICE.data(),
            static_cast<DWORD>(NOTICE.size()), &WRITTEN, nullptr);
  std::_Exit(CODE);
}

// The next step, which must be of KIND.
STEP NEXTSTEP(STEP::CALLKIND KIND) {
  if (THESCRIPT.STEPS.empty()) {
    GIVEUP("a call past the end of the script\n", PASTTHESCRIPT);
  }
  STEP NEXT = THESCRIPT.STEPS.front();
  THESCRIPT.STEPS.pop_front();
  EXPECT_EQ(NEXT.CALL, KIND) << "the console made another call than the "
                                "script expected";
  return NEXT;
}

void LEAVEERROR(const STEP& DONE) {
  if ((DONE.RESULT == FALSE && !DONE.ERRORUNSET) || DONE.LASTERROR != 0) {
    SetLastError(DONE.LASTERROR);
  }
}

HANDLE WINAPI FAKEGETSTDHANDLE(DWORD WHICH) {
  if (WHICH == STD_INPUT_HANDLE) {
    return FAKEINPUT;
  }
  if (WHICH == STD_OUTPUT_HANDLE) {
    return FAKEOUTPUT;
  }
  return THESCRIPT.ERRORTOOUTPUT ? FAKEERROR : GetStdHandle(WHICH);
}

// The mode of a scripted handle: synchronous I/O unless it was opened for
// overlapped I/O, or unknown.
NTSTATUS WINAPI FAKEQUERYINFORMATIONFILE(HANDLE TARGET, PIO_STATUS_BLOCK STATUS,
                                         PVOID INFORMATION, ULONG LENGTH,
                                         FILE_INFORMATION_CLASS CLASS) {
  if (!SCRIPTEDHANDLE(TARGET)) {
    return NtQueryInformationFile(TARGET, STATUS, INFORMATION, LENGTH, CLASS);
  }
  EXPECT_EQ(CLASS, FileModeInformation) << "the console asks for the mode";
  const FAKESTREAM* STREAM = STREAMOF(TARGET);
  if (STREAM == nullptr || STREAM->MODEUNKNOWN ||
      CLASS != FileModeInformation || LENGTH < sizeof(FILE_MODE_INFORMATION)) {
    return static_cast<NTSTATUS>(0xC000000DU);  // STATUS_INVALID_PARAMETER
  }
  static_cast<FILE_MODE_INFORMATION*>(INFORMATION)->Mode =
      STREAM->OVERLAPPEDIO ? 0 : FILE_SYNCHRONOUS_IO_NONALERT;
  STATUS->Information = sizeof(FILE_MODE_INFORMATION);
  return 0;
}

// Two scripted handles are one object when they stand for one stream.
BOOL WINAPI FAKECOMPAREOBJECTHANDLES(HANDLE FIRST, HANDLE SECOND) {
  if (!SCRIPTEDHANDLE(FIRST) && !SCRIPTEDHANDLE(SECOND)) {
    return FIRST == SECOND ? TRUE : FALSE;
  }
  return SCRIPTEDHANDLE(FIRST) && SCRIPTEDHANDLE(SECOND) &&
                 STREAMOF(FIRST) == STREAMOF(SECOND)
             ? TRUE
             : FALSE;
}

BOOL WINAPI FAKEGETCONSOLEMODE(HANDLE TARGET, LPDWORD MODE) {
  if (!SCRIPTEDHANDLE(TARGET)) {
    return GetConsoleMode(TARGET, MODE);
  }
  const FAKESTREAM* STREAM = STREAMOF(TARGET);
  if (STREAM == nullptr || !STREAM->CONSOLE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *MODE = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
  return TRUE;
}

DWORD WINAPI FAKEGETFILETYPE(HANDLE TARGET) {
  if (!SCRIPTEDHANDLE(TARGET)) {
    return GetFileType(TARGET);
  }
  const FAKESTREAM* STREAM = STREAMOF(TARGET);
  return STREAM != nullptr ? STREAM->FILETYPE : FILE_TYPE_UNKNOWN;
}

BOOL WINAPI FAKEGETNAMEDPIPEINFO(HANDLE TARGET, LPDWORD FLAGS,
                                 LPDWORD OUTBUFFER, LPDWORD INBUFFER,
                                 LPDWORD INSTANCES) {
  if (!SCRIPTEDHANDLE(TARGET)) {
    return GetNamedPipeInfo(TARGET, FLAGS, OUTBUFFER, INBUFFER, INSTANCES);
  }
  const FAKESTREAM* STREAM = STREAMOF(TARGET);
  if (STREAM != nullptr && STREAM->UNINSPECTABLE) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (STREAM == nullptr || !STREAM->NAMEDPIPE) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  for (const auto& [PLACE, VALUE] :
       {std::pair{FLAGS, STREAM->PIPEFLAGS},
        std::pair{OUTBUFFER, STREAM->OUTBUFFER},
        std::pair{INBUFFER, STREAM->INBUFFER},
        std::pair{INSTANCES, DWORD{PIPE_UNLIMITED_INSTANCES}}}) {
    if (PLACE != nullptr) {
      *PLACE = VALUE;
    }
  }
  return TRUE;
}

// Takes a pipe, asked for nothing but whether it is one.
BOOL WINAPI FAKEPEEKNAMEDPIPE(HANDLE TARGET, LPVOID BUFFER, DWORD /*SIZE*/,
                              LPDWORD READ, LPDWORD AVAILABLE,
                              LPDWORD LEFTINMESSAGE) {
  EXPECT_TRUE(BUFFER == nullptr && READ == nullptr && AVAILABLE == nullptr &&
              LEFTINMESSAGE == nullptr)
      << "the console asks a pipe for no more than whether it is one";
  const FAKESTREAM* STREAM = STREAMOF(TARGET);
  if (STREAM == nullptr || !STREAM->NAMEDPIPE) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (STREAM->WRITERGONE) {
    SetLastError(ERROR_BROKEN_PIPE);
    return FALSE;
  }
  return TRUE;
}

// A serial port's queue holds the bytes of the next read, unless they are
// still to arrive.
BOOL WINAPI FAKECLEARCOMMERROR(HANDLE TARGET, LPDWORD ERRORS,
                               LPCOMSTAT STATUS) {
  const FAKESTREAM* STREAM = STREAMOF(TARGET);
  if (STREAM == nullptr || !STREAM->SERIALPORT) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  *ERRORS = 0;
  *STATUS = {};
  const bool QUEUED = !THESCRIPT.STEPS.empty() &&
                      THESCRIPT.STEPS.front().CALL == STEP::READFILE &&
                      !THESCRIPT.STEPS.front().ARRIVING;
  STATUS->cbInQue =
      QUEUED ? static_cast<DWORD>(THESCRIPT.STEPS.front().BYTES.size()) : 0;
  return TRUE;
}

UINT WINAPI FAKEGETACP() { return THESCRIPT.ACP; }

BOOL WINAPI FAKEREADCONSOLE(HANDLE TARGET, LPVOID BUFFER, DWORD WANTED,
                            LPDWORD RECEIVED, LPVOID /*CONTROL*/) {
  const FAKESTREAM* STREAM = STREAMOF(TARGET);
  EXPECT_TRUE(STREAM != nullptr && STREAM->CONSOLE)
      << "ReadConsoleW on a handle that is no console";
  THESCRIPT.CHARACTERSASKED.push_back(WANTED);
  STEP NEXT = NEXTSTEP(STEP::READCONSOLE);
  // What does not fit waits for the next read, as a console's line does.
  if (NEXT.UNITS.size() > WANTED) {
    STEP REST = NEXT;
    REST.UNITS.erase(0, WANTED);
    THESCRIPT.STEPS.push_front(REST);
    NEXT.UNITS.resize(WANTED);
  }
  std::copy(NEXT.UNITS.begin(), NEXT.UNITS.end(),
            static_cast<wchar_t*>(BUFFER));
  if (!NEXT.COUNTUNWRITTEN) {
    *RECEIVED = static_cast<DWORD>(NEXT.UNITS.size());
  }
  LEAVEERROR(NEXT);
  return NEXT.RESULT;
}

// The offset that names the end of the file to a write.
constexpr ULONGLONG ENDOFFILE = MAXULONGLONG;

// Whether STREAM has a position: a disk file, or a device with one.
bool POSITIONED(const FAKESTREAM& STREAM) {
  return STREAM.FILETYPE == FILE_TYPE_DISK || STREAM.DEVICEPOSITION;
}

// Carries out the step DONE of a read or a write (WRITING) of AMOUNT bytes at
// BUFFER on STREAM, at OFFSET on what has a position: a read delivers the
// step's bytes, a write takes as many as the step says, at the offset, or at
// the end when the write names the end, the handle may only append or the
// stream has no position. Returns how many. A script that describes what
// Windows never does fails the test: a message pipe that takes part of a
// message, or a read that ERROR_MORE_DATA ends with room left in its buffer.
DWORD CARRYOUT(const FAKESTREAM& STREAM, const STEP& DONE, void* BUFFER,
               DWORD AMOUNT, bool WRITING, std::optional<ULONGLONG> OFFSET) {
  const bool MESSAGES = (STREAM.PIPEFLAGS & PIPE_TYPE_MESSAGE) != 0;
  if (WRITING) {
    const DWORD COUNT = DONE.RESULT != FALSE ? std::min(AMOUNT, DONE.TAKES) : 0;
    EXPECT_FALSE(MESSAGES && COUNT != 0 && COUNT != AMOUNT)
        << "a message pipe takes a message whole or not at all";
    std::string& CONTENT = THESCRIPT.WRITTEN;
    const std::size_t AT =
        STREAM.APPENDONLY || OFFSET.value_or(ENDOFFILE) == ENDOFFILE
            ? CONTENT.size()
            : static_cast<std::size_t>(*OFFSET);
    CONTENT.resize(std::max(CONTENT.size(), AT + COUNT));
    CONTENT.replace(AT, COUNT, static_cast<const char*>(BUFFER), COUNT);
    if (!STREAM.OVERLAPPEDIO) {
      THESCRIPT.WRITEPOSITION = AT + COUNT;
    }
    return COUNT;
  }
  if (OFFSET.has_value()) {
    EXPECT_EQ(*OFFSET, STREAM.POSITION + THESCRIPT.READSOFAR)
        << "a read of the file starts where the last one ended";
  }
  EXPECT_LE(DONE.BYTES.size(), AMOUNT) << "the script delivers too much";
  if (DONE.RESULT == FALSE && DONE.LASTERROR == ERROR_MORE_DATA) {
    EXPECT_TRUE(MESSAGES && DONE.BYTES.size() == AMOUNT)
        << "ERROR_MORE_DATA ends only a message read that filled its buffer";
  }
  const auto COUNT =
      static_cast<DWORD>(std::min<std::size_t>(DONE.BYTES.size(), AMOUNT));
  std::copy_n(DONE.BYTES.begin(), COUNT, static_cast<char*>(BUFFER));
  THESCRIPT.READSOFAR += COUNT;
  return COUNT;
}

// The NTSTATUS that the system leaves in an OVERLAPPED's Internal for each
// Win32 error that the scripts give, as it converts them; 0 is
// STATUS_SUCCESS.
constexpr std::array<std::pair<DWORD, ULONG_PTR>, 8> STATUSES{{
    {ERROR_SUCCESS, 0x00000000},
    {ERROR_MORE_DATA, 0x80000005},           // STATUS_BUFFER_OVERFLOW
    {ERROR_HANDLE_EOF, 0xC0000011},          // STATUS_END_OF_FILE
    {ERROR_INVALID_HANDLE, 0xC0000008},      // STATUS_INVALID_HANDLE
    {ERROR_BROKEN_PIPE, 0xC000014B},         // STATUS_PIPE_BROKEN
    {ERROR_PIPE_NOT_CONNECTED, 0xC00000B0},  // STATUS_PIPE_DISCONNECTED
    {ERROR_NO_DATA, 0xC00000D9},             // STATUS_PIPE_EMPTY
    {ERROR_GEN_FAILURE, 0xC0000001},         // STATUS_UNSUCCESSFUL
}};

// The status of the step DONE; a failure without an error code is
// STATUS_UNSUCCESSFUL.
ULONG_PTR STATUSOF(const STEP& DONE) {
  if (DONE.RESULT != FALSE) {
    return 0;
  }
  const DWORD CODE = DONE.LASTERROR != 0 ? DONE.LASTERROR : ERROR_GEN_FAILURE;
  for (const auto& [ERRORCODE, STATUS] : STATUSES) {
    if (ERRORCODE == CODE) {
      return STATUS;
    }
  }
  ADD_FAILURE() << "no NTSTATUS for error " << CODE;
  return 0xC0000001;
}

// The Win32 error of STATUS, as GetOverlappedResult converts it.
DWORD ERROROF(ULONG_PTR STATUS) {
  for (const auto& [ERRORCODE, KNOWN] : STATUSES) {
    if (KNOWN == STATUS) {
      return ERRORCODE;
    }
  }
  ADD_FAILURE() << "no Win32 error for NTSTATUS " << STATUS;
  return ERROR_GEN_FAILURE;
}

// A read of AMOUNT bytes of a serial port: with the port's default
// time-outs it takes what arrives until it has them all, and what is left
// over stays queued for the next read.
void SERIALREAD(const FAKESTREAM& STREAM, STEP& NEXT, DWORD AMOUNT) {
  if (NEXT.BYTES.size() > AMOUNT) {
    STEP REST = NEXT;
    REST.BYTES.erase(0, AMOUNT);
    REST.ARRIVING = false;
    THESCRIPT.STEPS.push_front(REST);
    NEXT.BYTES.resize(AMOUNT);
  } else if (NEXT.BYTES.size() < AMOUNT && !STREAM.RETURNATONCE) {
    GIVEUP("a read of a serial port that waits for more than arrives\n",
           WAITSFOREVER);
  }
}

// An operation under way on a handle opened for overlapped I/O, which
// GetOverlappedResult finishes.
struct UNDERWAY {
  LPOVERLAPPED OPERATION = nullptr;
  STEP DONE{};
  void* BUFFER = nullptr;
  DWORD AMOUNT = 0;
  bool WRITING = false;
  std::optional<ULONGLONG> OFFSET{};
};

UNDERWAY PENDING;

BOOL FAKETRANSFER(HANDLE TARGET, void* BUFFER, DWORD AMOUNT, LPDWORD DONE,
                  LPOVERLAPPED OPERATION, bool WRITING) {
  const FAKESTREAM* STREAM = STREAMOF(TARGET);
  if (STREAM == nullptr) {
    return FALSE;
  }
  EXPECT_FALSE(STREAM->CONSOLE) << "ReadFile or WriteFile on a console";
  const bool HASPOSITION = POSITIONED(*STREAM);
  if (HASPOSITION && STREAM->OVERLAPPEDIO && OPERATION == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (STREAM->OVERLAPPEDIO && OPERATION == nullptr) {
    GIVEUP("no OVERLAPPED on a handle opened for overlapped I/O\n",
           WITHOUTOVERLAPPED);
  }
  if (HASPOSITION && !STREAM->OVERLAPPEDIO && !STREAM->MODEUNKNOWN) {
    EXPECT_EQ(OPERATION, nullptr)
        << "a handle opened for synchronous I/O, whose position other "
           "handles may share, is read and written at its own position";
  }
  std::optional<ULONGLONG> OFFSET;
  if (HASPOSITION) {
    // Without an OVERLAPPED, where the handle stands.
    OFFSET = OPERATION != nullptr
                 ? ULONGLONG{OPERATION->OffsetHigh} << 32U | OPERATION->Offset
             : WRITING ? THESCRIPT.WRITEPOSITION
                       : STREAM->POSITION + THESCRIPT.READSOFAR;
  }
  if (OPERATION != nullptr && !HASPOSITION) {
    EXPECT_EQ(OPERATION->Offset | OPERATION->OffsetHigh, 0U)
        << "the offset is 0 on what has no position";
  }
  if (OPERATION != nullptr) {
    // The end of the operation is told by an event of the console's own, and
    // no completion goes to a port that the parent may have associated with
    // the handle: the low bit of the event handle is set.
    const auto EVENT = reinterpret_cast<std::uintptr_t>(OPERATION->hEvent);
    EXPECT_EQ(EVENT & 1U, 1U) << "a completion would go to the parent's port";
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(EVENT & ~1U), 0),
              WAIT_TIMEOUT)
        << "the OVERLAPPED's event is no event, or already signalled";
  }
  STEP NEXT = NEXTSTEP(WRITING ? STEP::WRITEFILE : STEP::READFILE);
  if (STREAM->SERIALPORT && !WRITING) {
    SERIALREAD(*STREAM, NEXT, AMOUNT);
  }
  if (STREAM->OVERLAPPEDIO) {
    PENDING = {OPERATION, NEXT, BUFFER, AMOUNT, WRITING, OFFSET};
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
  }
  const DWORD COUNT = CARRYOUT(*STREAM, NEXT, BUFFER, AMOUNT, WRITING, OFFSET);
  if (DONE != nullptr) {
    *DONE = COUNT;
  }
  if (OPERATION != nullptr) {
    // Done at once: what it came to stands in the OVERLAPPED.
    OPERATION->Internal = STATUSOF(NEXT);
    OPERATION->InternalHigh = COUNT;
  }
  LEAVEERROR(NEXT);
  return NEXT.RESULT;
}

BOOL WINAPI FAKEREADFILE(HANDLE TARGET, LPVOID BUFFER, DWORD WANTED,
                         LPDWORD RECEIVED, LPOVERLAPPED OPERATION) {
  return FAKETRANSFER(TARGET, BUFFER, WANTED, RECEIVED, OPERATION, false);
}

BOOL WINAPI FAKEWRITEFILE(HANDLE TARGET, LPCVOID BYTES, DWORD AMOUNT,
                          LPDWORD WRITTEN, LPOVERLAPPED OPERATION) {
  if (!SCRIPTEDHANDLE(TARGET)) {
    return WriteFile(TARGET, BYTES, AMOUNT, WRITTEN, OPERATION);
  }
  // The bytes are only read.
  return FAKETRANSFER(TARGET, const_cast<void*>(BYTES), AMOUNT, WRITTEN,
                      OPERATION, true);
}

// A real event, which the OVERLAPPED's check above can wait on, unless the
// script has CreateEventW fail.
HANDLE WINAPI FAKECREATEEVENT(LPSECURITY_ATTRIBUTES SECURITY, BOOL MANUAL,
                              BOOL SIGNALLED, LPCWSTR NAME) {
  if (THESCRIPT.NOEVENT) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return CreateEventW(SECURITY, MANUAL, SIGNALLED, NAME);
}

BOOL WINAPI FAKEGETOVERLAPPEDRESULT(HANDLE TARGET, LPOVERLAPPED OPERATION,
                                    LPDWORD DONE, BOOL WAIT) {
  if (!SCRIPTEDHANDLE(TARGET)) {
    return GetOverlappedResult(TARGET, OPERATION, DONE, WAIT);
  }
  EXPECT_TRUE(WAIT) << "the console waits for the operation to finish";
  if (OPERATION != nullptr && OPERATION == PENDING.OPERATION) {
    const UNDERWAY FINISHED = PENDING;
    PENDING = {};
    const FAKESTREAM* STREAM = STREAMOF(TARGET);
    *DONE = CARRYOUT(*STREAM, FINISHED.DONE, FINISHED.BUFFER, FINISHED.AMOUNT,
                     FINISHED.WRITING, FINISHED.OFFSET);
    LEAVEERROR(FINISHED.DONE);
    return FINISHED.DONE.RESULT;
  }
  *DONE = static_cast<DWORD>(OPERATION->InternalHigh);
  if (OPERATION->Internal != 0) {
    SetLastError(ERROROF(OPERATION->Internal));
    return FALSE;
  }
  return TRUE;
}

// The position of a disk file of the script, which the console may only ask
// for.
BOOL WINAPI FAKESETFILEPOINTEREX(HANDLE TARGET, LARGE_INTEGER DISTANCE,
                                 PLARGE_INTEGER POSITION, DWORD METHOD) {
  const FAKESTREAM* STREAM = STREAMOF(TARGET);
  EXPECT_TRUE(STREAM != nullptr && STREAM->FILETYPE == FILE_TYPE_DISK)
      << "SetFilePointerEx on what is no file";
  EXPECT_TRUE(DISTANCE.QuadPart == 0 && METHOD == FILE_CURRENT)
      << "the console moves the file's position";
  if (STREAM == nullptr || STREAM->POSITIONERROR != 0) {
    SetLastError(STREAM != nullptr ? STREAM->POSITIONERROR
                                   : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (POSITION != nullptr) {
    POSITION->QuadPart = static_cast<LONGLONG>(STREAM->POSITION);
  }
  return TRUE;
}

// The conversion of the system, which does the best fit that Windows does,
// held to the flags that Windows documents: wine takes any for any code page.
int WINAPI FAKEWIDETOMULTIBYTE(UINT CODEPAGE, DWORD FLAGS, LPCWCH WIDE,
                               int WIDECOUNT, LPSTR BYTES, int BYTECOUNT,
                               LPCCH DEFAULTCHAR, LPBOOL USEDDEFAULT) {
  EXPECT_EQ(CODEPAGE, THESCRIPT.ACP)
      << "console input is converted into the ANSI code page";
  const bool UNICODEPAGE = CODEPAGE == CP_UTF8 || CODEPAGE == 54936;
  const bool NOFLAGSPAGE = CODEPAGE == 42 || CODEPAGE == CP_UTF7 ||
                           (CODEPAGE >= 50220 && CODEPAGE <= 50229) ||
                           (CODEPAGE >= 57002 && CODEPAGE <= 57011);
  if ((UNICODEPAGE && (FLAGS & ~DWORD{WC_ERR_INVALID_CHARS}) != 0) ||
      (NOFLAGSPAGE && FLAGS != 0)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return WideCharToMultiByte(CODEPAGE, FLAGS, WIDE, WIDECOUNT, BYTES, BYTECOUNT,
                             DEFAULTCHAR, USEDDEFAULT);
}

ULONGLONG WINAPI FAKEGETTICKCOUNT() { return THESCRIPT.CLOCK / 1000; }

// WANTED microseconds in whole ticks, at least one.
ULONGLONG INTICKS(ULONGLONG WANTED) {
  return std::max<ULONGLONG>(
      (WANTED + THESCRIPT.TICK - 1) / THESCRIPT.TICK * THESCRIPT.TICK,
      THESCRIPT.TICK);
}

// A pause lasts whole ticks, at least as long as it was asked to.
void WINAPI FAKESLEEP(DWORD MILLISECONDS) {
  ++THESCRIPT.PAUSES;
  THESCRIPT.CLOCK += INTICKS(ULONGLONG{MILLISECONDS} * 1000);
}

// The script's waitable timer, odd as the standard handles are.
HANDLE const FAKETIMER = reinterpret_cast<HANDLE>(0x100d);

HANDLE WINAPI FAKECREATEWAITABLETIMER(LPSECURITY_ATTRIBUTES SECURITY,
                                      LPCWSTR NAME, DWORD FLAGS, DWORD ACCESS) {
  EXPECT_TRUE(SECURITY == nullptr && NAME == nullptr)
      << "the pauses' timer is the console's own";
  EXPECT_EQ(ACCESS & (TIMER_MODIFY_STATE | SYNCHRONIZE),
            DWORD{TIMER_MODIFY_STATE | SYNCHRONIZE})
      << "the timer is set and waited for";
  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
  THESCRIPT.HIGHRESOLUTIONTIMER = (FLAGS & 0x00000002U) != 0;
  if (THESCRIPT.HIGHRESOLUTIONTIMER && THESCRIPT.NOHIGHRESOLUTION) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return FAKETIMER;
}

BOOL WINAPI FAKESETWAITABLETIMER(HANDLE TIMER, const LARGE_INTEGER* DUE,
                                 LONG PERIOD, PTIMERAPCROUTINE COMPLETION,
                                 LPVOID /*ARGUMENT*/, BOOL /*RESUME*/) {
  EXPECT_EQ(TIMER, FAKETIMER);
  EXPECT_LT(DUE->QuadPart, 0) << "a pause is set relative to now";
  EXPECT_TRUE(PERIOD == 0 && COMPLETION == nullptr) << "a pause expires once";
  THESCRIPT.DUE = static_cast<ULONGLONG>(-DUE->QuadPart) / 10;
  return TRUE;
}

// Waiting on the script's timer is a pause: to when it expires, in whole
// ticks unless it is of high resolution.
DWORD WINAPI FAKEWAITFORSINGLEOBJECT(HANDLE OBJECT, DWORD MILLISECONDS) {
  if (OBJECT != FAKETIMER) {
    return WaitForSingleObject(OBJECT, MILLISECONDS);
  }
  EXPECT_EQ(MILLISECONDS, INFINITE) << "a pause lasts until the timer expires";
  ++THESCRIPT.PAUSES;
  THESCRIPT.CLOCK +=
      THESCRIPT.HIGHRESOLUTIONTIMER ? THESCRIPT.DUE : INTICKS(THESCRIPT.DUE);
  return WAIT_OBJECT_0;
}

constexpr WIN32CALLS SCRIPTEDCALLS{
    .GETSTDHANDLE = &FAKEGETSTDHANDLE,
    .QUERYINFORMATIONFILE = &FAKEQUERYINFORMATIONFILE,
    .COMPAREOBJECTHANDLES = &FAKECOMPAREOBJECTHANDLES,
    .GETCONSOLEMODE = &FAKEGETCONSOLEMODE,
    .GETFILETYPE = &FAKEGETFILETYPE,
    .GETNAMEDPIPEINFO = &FAKEGETNAMEDPIPEINFO,
    .PEEKNAMEDPIPE = &FAKEPEEKNAMEDPIPE,
    .CLEARCOMMERROR = &FAKECLEARCOMMERROR,
    .GETACP = &FAKEGETACP,
    .READCONSOLE = &FAKEREADCONSOLE,
    .READFILE = &FAKEREADFILE,
    .WRITEFILE = &FAKEWRITEFILE,
    .CREATEEVENT = &FAKECREATEEVENT,
    .GETOVERLAPPEDRESULT = &FAKEGETOVERLAPPEDRESULT,
    .SETFILEPOINTEREX = &FAKESETFILEPOINTEREX,
    .WIDETOMULTIBYTE = &FAKEWIDETOMULTIBYTE,
    .GETTICKCOUNT = &FAKEGETTICKCOUNT,
    .SLEEP = &FAKESLEEP,
    .CREATEWAITABLETIMER = &FAKECREATEWAITABLETIMER,
    .SETWAITABLETIMER = &FAKESETWAITABLETIMER,
    .WAITFORSINGLEOBJECT = &FAKEWAITFORSINGLEOBJECT,
};

// Puts SCRIPT in the system's place, and has the console learn its standard
// handles afresh.
void FOLLOW(SCRIPT SCRIPTTOFOLLOW) {
  THESCRIPT = std::move(SCRIPTTOFOLLOW);
  THESCRIPT.WRITEPOSITION = THESCRIPT.WRITETO.POSITION;
  SYSTEMCALLS = SCRIPTEDCALLS;
  PREPARESTREAMS();
}

// Each test runs on a script of its own and leaves the system's own calls,
// and the real standard handles, in place.
class SCRIPTED : public testing::Test {
 protected:
  void TearDown() override {
    SYSTEMCALLS = SAVED;
    PREPARESTREAMS();
    EXPECT_TRUE(THESCRIPT.STEPS.empty()) << "the console stopped early";
  }

 private:
  WIN32CALLS SAVED = SYSTEMCALLS;
};

// The bytes of each READINPUT until the one that gives none, the end of
// input, or until PIECES have been read.
std::vector<std::string> READPIECES(std::size_t PIECES) {
  std::vector<std::string> GOT;
  std::array<char, INPUTBLOCK> BUFFER{};
  while (GOT.size() < PIECES) {
    const INPUTREAD READ = READINPUT(BUFFER);
    EXPECT_FALSE(READ.REJECTED) << "the read failed with " << READ.ERRORCODE;
    const std::size_t COUNT = READ.COUNT;
    GOT.emplace_back(BUFFER.data(), COUNT);
    if (COUNT == 0) {
      break;
    }
  }
  return GOT;
}

struct READCASE {
  const char* NAME;
  FAKESTREAM READFROM;
  // The ANSI code page.
  UINT ACP = 1252;
  std::vector<STEP> STEPS;
  // What each READINPUT gives; "" is the end of input.
  std::vector<std::string> PIECES;
  // How many times the reader pauses before it reads again.
  std::size_t PAUSES = 0;
};

class SCRIPTEDREADING : public SCRIPTED,
                        public testing::WithParamInterface<READCASE> {};

TEST_P(SCRIPTEDREADING, GivesTheBytesOfEachReadAndTheEndOfInput) {
  const READCASE& CASE = GetParam();
  FOLLOW({.READFROM = CASE.READFROM,
          .ACP = CASE.ACP,
          .STEPS = {CASE.STEPS.begin(), CASE.STEPS.end()}});
  EXPECT_EQ(READPIECES(CASE.PIECES.size()), CASE.PIECES);
  EXPECT_EQ(THESCRIPT.PAUSES, CASE.PAUSES);
}

INSTANTIATE_TEST_SUITE_P(
    WIN32CONSOLE, SCRIPTEDREADING,
    testing::Values(
        READCASE{.NAME = "PipeDataThenTheWriterGone",
                 .READFROM = ANONYMOUSREADEND,
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD("C\r\nA"),
                           READFAILS(ERROR_BROKEN_PIPE)},
                 .PIECES = {"D\r\n", "C\r\nA", ""}},
        READCASE{.NAME = "EmptyNonBlockingPipeIsWaitedOut",
                 .READFROM = ANONYMOUSREADEND,
                 .STEPS = {READFAILS(ERROR_NO_DATA), READFAILS(ERROR_NO_DATA),
                           BYTESREAD("D\r\n")},
                 .PIECES = {"D\r\n"},
                 .PAUSES = 2},
        // A message longer than the read fills it: the rest follows in later
        // reads.
        READCASE{.NAME = "MessageLongerThanTheRead",
                 .READFROM = MESSAGEPIPE,
                 .STEPS = {READFAILS(ERROR_MORE_DATA, FULLBLOCK),
                           BYTESREAD("\r\n"), READFAILS(ERROR_BROKEN_PIPE)},
                 .PIECES = {FULLBLOCK, "\r\n", ""}},
        // A read of 0 bytes on a pipe is a message, or a write, of none; the
        // end of a pipe is an error: the writer gone, or the
        // server end disconnected.
        READCASE{.NAME = "ZeroLengthMessagesBetweenLines",
                 .READFROM = MESSAGEPIPE,
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD(""), BYTESREAD(""),
                           BYTESREAD("C\r\n"), READFAILS(ERROR_BROKEN_PIPE)},
                 .PIECES = {"D\r\n", "C\r\n", ""}},
        READCASE{.NAME = "ZeroLengthWriteToAnAnonymousPipe",
                 .READFROM = ANONYMOUSREADEND,
                 .STEPS = {BYTESREAD(""), BYTESREAD("D\r\n")},
                 .PIECES = {"D\r\n"}},
        // A pipe handle that may not read the pipe's attributes is a pipe
        // all the same, not a socket whose 0 bytes would be the end.
        READCASE{.NAME = "ZeroLengthMessageOnAPipeThatCannotBeInspected",
                 .READFROM = UNINSPECTABLEPIPE,
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD(""),
                           BYTESREAD("C\r\n"), READFAILS(ERROR_BROKEN_PIPE)},
                 .PIECES = {"D\r\n", "C\r\n", ""}},
        // So is one whose writer has gone, with what it wrote left to read.
        READCASE{.NAME = "ZeroLengthMessageOnAPipeWithoutItsWriter",
                 .READFROM = {.NAMEDPIPE = true,
                              .UNINSPECTABLE = true,
                              .WRITERGONE = true,
                              .PIPEFLAGS = PIPE_TYPE_MESSAGE},
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD(""),
                           BYTESREAD("C\r\n"), READFAILS(ERROR_BROKEN_PIPE)},
                 .PIECES = {"D\r\n", "C\r\n", ""}},
        // A socket whose handle may not read its attributes is refused as
        // such a pipe is, and is still no pipe: 0 bytes read are its end.
        READCASE{.NAME = "SocketThatCannotBeInspectedToItsEnd",
                 .READFROM = {.UNINSPECTABLE = true},
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD("")},
                 .PIECES = {"D\r\n", ""}},
        READCASE{
            .NAME = "ServerEndDisconnected",
            .READFROM = MESSAGEPIPE,
            .STEPS = {BYTESREAD("D\r\n"), READFAILS(ERROR_PIPE_NOT_CONNECTED)},
            .PIECES = {"D\r\n", ""}},
        // GetFileType says "pipe" for a socket too.
        READCASE{.NAME = "SocketToItsEnd",
                 .READFROM = {.FILETYPE = FILE_TYPE_PIPE},
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD("")},
                 .PIECES = {"D\r\n", ""}},
        READCASE{
            .NAME = "OverlappedPipeToItsEnd",
            .READFROM = OVERLAPPEDPIPE,
            .STEPS = {BYTESREAD("D\r\n"), READFAILS(ERROR_MORE_DATA, FULLBLOCK),
                      BYTESREAD("\r\n"), READFAILS(ERROR_BROKEN_PIPE)},
            .PIECES = {"D\r\n", FULLBLOCK, "\r\n", ""}},
        READCASE{.NAME = "OverlappedSocketToItsEnd",
                 .READFROM = {.FILETYPE = FILE_TYPE_PIPE, .OVERLAPPEDIO = true},
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD("")},
                 .PIECES = {"D\r\n", ""}},
        READCASE{.NAME = "FileToItsEnd",
                 .READFROM = FILESTREAM,
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD("")},
                 .PIECES = {"D\r\n", ""}},
        // A file opened for overlapped I/O is read from the handle's
        // position at the start on, each read where the last one ended.
        READCASE{.NAME = "OverlappedFileFromItsPositionToItsEnd",
                 .READFROM = {.FILETYPE = FILE_TYPE_DISK,
                              .OVERLAPPEDIO = true,
                              .POSITION = 100},
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD("C\r\n"),
                           READFAILS(ERROR_HANDLE_EOF)},
                 .PIECES = {"D\r\n", "C\r\n", ""}},
        // A device with a position, opened for synchronous I/O, is read from
        // where its handle stands, each read where the last one ended.
        READCASE{
            .NAME = "DeviceWithAPositionReadFromItsPosition",
            .READFROM = {.FILETYPE = FILE_TYPE_UNKNOWN,
                         .POSITION = 100,
                         .DEVICEPOSITION = true},
            .STEPS = {BYTESREAD("D\r\n"), BYTESREAD("C\r\n"), BYTESREAD("")},
            .PIECES = {"D\r\n", "C\r\n", ""}},
        // A file whose mode cannot be learnt is read with an OVERLAPPED, as
        // it must be where it was opened for overlapped I/O, from its
        // position on.
        READCASE{.NAME = "FileOfAnUnknownModeReadFromItsPosition",
                 .READFROM = {.FILETYPE = FILE_TYPE_DISK,
                              .OVERLAPPEDIO = true,
                              .MODEUNKNOWN = true,
                              .POSITION = 100},
                 .STEPS = {BYTESREAD("D\r\n"), BYTESREAD("C\r\n"),
                           READFAILS(ERROR_HANDLE_EOF)},
                 .PIECES = {"D\r\n", "C\r\n", ""}},
        // A serial port is read for what it holds queued, and for one byte
        // when it holds none: with its default time-outs a larger read waits
        // until all of it has come.
        READCASE{.NAME = "SerialPortReadForWhatIsQueued",
                 .READFROM = SERIALPORT,
                 .STEPS = {BYTESREAD("D\r\n"), ARRIVES("C\r\n")},
                 .PIECES = {"D\r\n", "C", "\r\n"}},
        // With time-outs that return at once, or that have run out, a read
        // of 0 bytes is no end: the port is read again.
        READCASE{.NAME = "SerialPortThatReturnsAtOnceIsReadAgain",
                 .READFROM = {.FILETYPE = FILE_TYPE_CHAR,
                              .SERIALPORT = true,
                              .RETURNATONCE = true},
                 .STEPS = {BYTESREAD(""), BYTESREAD(""), BYTESREAD("D\r\n")},
                 .PIECES = {"D\r\n"},
                 .PAUSES = 2},
        // A character device that is no serial port, such as NUL.
        READCASE{.NAME = "CharacterDeviceToItsEnd",
                 .READFROM = {.FILETYPE = FILE_TYPE_CHAR},
                 .STEPS = {BYTESREAD("")},
                 .PIECES = {""}},
        READCASE{.NAME = "ConsoleLineConvertedIntoTheAnsiCodePage",
                 .READFROM = CONSOLESTREAM,
                 .STEPS = {TYPED(L"caf\u00e9\r\n")},
                 .PIECES = {"caf\xe9\r\n"}},
        READCASE{.NAME = "SurrogatePairSplitBetweenTwoConsoleReads",
                 .READFROM = CONSOLESTREAM,
                 .ACP = 65001,
                 .STEPS = {TYPED(L"x\xd83d"), TYPED(L"\xde00\r\n")},
                 .PIECES = {"x", "\xf0\x9f\x98\x80\r\n"}},
        // Every console is read as UTF-16 whatever its code page:
        // read raw with ReadFile, one in code page 65001 gives
        // NUL bytes for what is not ASCII (Windows 10).
        READCASE{.NAME = "Utf8ConsoleReadAsUtf16Too",
                 .READFROM = CONSOLESTREAM,
                 .ACP = 65001,
                 .STEPS = {TYPED(L"caf\u00e9\r\n")},
                 .PIECES = {"caf\xc3\xa9\r\n"}},
        READCASE{.NAME = "ControlZThenEnterReachesTheLineReader",
                 .READFROM = CONSOLESTREAM,
                 .STEPS = {TYPED(L"ab\x1a\r\n")},
                 .PIECES = {"ab\x1a\r\n"}},
        // No character becomes a byte that was never typed:
        // best fit would take each for an ASCII letter or
        // digit, or for a line's end or byte 26 (in code page
        // 874), or the whole line for several.
        READCASE{.NAME = "FullwidthLetterIsNoLetterD",
                 .READFROM = CONSOLESTREAM,
                 .STEPS = {TYPED(L"\uff24\r\n")},
                 .PIECES = {"?\r\n"}},
        READCASE{.NAME = "LetterWithCaronIsNoLetterD",
                 .READFROM = CONSOLESTREAM,
                 .STEPS = {TYPED(L"\u010e\r\n")},
                 .PIECES = {"?\r\n"}},
        READCASE{.NAME = "InfinityIsNoEight",
                 .READFROM = CONSOLESTREAM,
                 .STEPS = {TYPED(L"\u221e\r\n")},
                 .PIECES = {"?\r\n"}},
        READCASE{.NAME = "SymbolsAreNoLineEndsNorControlZ",
                 .READFROM = CONSOLESTREAM,
                 .ACP = 874,
                 .STEPS = {TYPED(L"D\u266a\u25d9\u2192C\r\n")},
                 .PIECES = {"D???C\r\n"}},
        READCASE{.NAME = "DoubleByteCodePageKeepsItsOwnCharacters",
                 .READFROM = CONSOLESTREAM,
                 .ACP = 932,
                 .STEPS = {TYPED(L"\uff24\r\n")},
                 .PIECES = {"\x82\x63\r\n"}},
        // UTF-8 takes no flags but 0, and needs no best fit.
        READCASE{.NAME = "Utf8AnsiCodePageTakesEveryCharacter",
                 .READFROM = CONSOLESTREAM,
                 .ACP = 65001,
                 .STEPS = {TYPED(L"\uff24\u221e\r\n")},
                 .PIECES = {"\xef\xbc\xa4\xe2\x88\x9e\r\n"}},
        // Ctrl+C or Ctrl+Break during a read: the default handler
        // ends the process on a thread of its own meanwhile, and a
        // process that ignores Ctrl+C reads on.
        READCASE{.NAME = "CtrlCInterruptsAConsoleRead",
                 .READFROM = CONSOLESTREAM,
                 .STEPS = {CTRLC(), TYPED(L"D\r\n")},
                 .PIECES = {"D\r\n"},
                 .PAUSES = 1},
        // Windows does not fail the read for Ctrl+C; should a console do
        // so, it is still no failure of the run.
        READCASE{
            .NAME = "CtrlCFailsAConsoleRead",
            .READFROM = CONSOLESTREAM,
            .STEPS = {CONSOLEFAILS(ERROR_OPERATION_ABORTED), TYPED(L"D\r\n")},
            .PIECES = {"D\r\n"},
            .PAUSES = 1},
        // A console's input ends with Ctrl+Z alone: a read of no
        // characters without an error, as wine's console makes for Ctrl+C,
        // is no end either.
        READCASE{.NAME = "ConsoleReadOfNoCharactersIsNoEnd",
                 .READFROM = CONSOLESTREAM,
                 .STEPS = {TYPED(L""), TYPED(L"D\r\n")},
                 .PIECES = {"D\r\n"},
                 .PAUSES = 1}),
    CASES::CASENAME<READCASE>);

// A console line longer than a read takes arrives whole and in order: each
// read asks for as many characters as the wide buffer holds, a third of the
// reader's block, and a high surrogate at the end of one waits for its
// partner at the start of the next.
TEST_F(SCRIPTED, ConsoleLineLongerThanAReadArrivesWholeInOrder) {
  const std::size_t HOLDS = INPUTBLOCK / 3;
  const std::wstring TYPEDLINE = std::wstring(HOLDS - 1, L'x') +
                                 L"\xd83d\xde00" + std::wstring(100, L'y') +
                                 L"\r\n";
  FOLLOW(
      {.READFROM = CONSOLESTREAM, .ACP = 65001, .STEPS = {TYPED(TYPEDLINE)}});
  EXPECT_EQ(READPIECES(2),
            (std::vector<std::string>{
                std::string(HOLDS - 1, 'x'),
                "\xf0\x9f\x98\x80" + std::string(100, 'y') + "\r\n"}));
  EXPECT_EQ(THESCRIPT.CHARACTERSASKED,
            (std::vector<DWORD>{static_cast<DWORD>(HOLDS),
                                static_cast<DWORD>(HOLDS - 1)}));
}

struct READFAILURECASE {
  const char* NAME;
  FAKESTREAM READFROM;
  std::vector<STEP> STEPS;
  // The system's error code that the read tells, 0 for none.
  DWORD ERRORCODE;
};

class SCRIPTEDREADFAILURE
    : public SCRIPTED,
      public testing::WithParamInterface<READFAILURECASE> {};

TEST_P(SCRIPTEDREADFAILURE, TellsTheFailureWithItsCodeAtOnce) {
  const READFAILURECASE& CASE = GetParam();
  FOLLOW({.READFROM = CASE.READFROM,
          .STEPS = {CASE.STEPS.begin(), CASE.STEPS.end()}});
  std::array<char, INPUTBLOCK> BUFFER{};
  const INPUTREAD READ = READINPUT(BUFFER);
  EXPECT_TRUE(READ.REJECTED);
  EXPECT_EQ(READ.COUNT, 0U);
  EXPECT_EQ(READ.ERRORCODE, CASE.ERRORCODE);
}

INSTANTIATE_TEST_SUITE_P(
    WIN32CONSOLE, SCRIPTEDREADFAILURE,
    testing::Values(
        READFAILURECASE{.NAME = "InvalidHandle",
                        .READFROM = ANONYMOUSREADEND,
                        .STEPS = {READFAILS(ERROR_INVALID_HANDLE)},
                        .ERRORCODE = ERROR_INVALID_HANDLE},
        READFAILURECASE{.NAME = "FailedConsoleRead",
                        .READFROM = CONSOLESTREAM,
                        .STEPS = {CONSOLEFAILS(ERROR_NOT_ENOUGH_MEMORY)},
                        .ERRORCODE = ERROR_NOT_ENOUGH_MEMORY},
        // A failure without an error code is still a failure, which the
        // console must not take for the end of input.
        READFAILURECASE{.NAME = "PipeReadFailedWithoutAnErrorCode",
                        .READFROM = ANONYMOUSREADEND,
                        .STEPS = {READFAILS(0)},
                        .ERRORCODE = 0},
        READFAILURECASE{.NAME = "ConsoleReadFailedWithoutAnErrorCode",
                        .READFROM = CONSOLESTREAM,
                        .STEPS = {CONSOLEFAILS(0)},
                        .ERRORCODE = 0},
        // Nor for Ctrl+C, when the error that it finds is the one that the
        // interrupted read before it left.
        READFAILURECASE{.NAME = "ConsoleReadSettingNoErrorAfterCtrlC",
                        .READFROM = CONSOLESTREAM,
                        .STEPS = {CTRLC(), CONSOLEFAILSSETTINGNOERROR()},
                        .ERRORCODE = 0},
        // An overlapped file whose position cannot be learnt is not read
        // from elsewhere.
        READFAILURECASE{.NAME = "OverlappedFileWithoutAPosition",
                        .READFROM = {.FILETYPE = FILE_TYPE_DISK,
                                     .OVERLAPPEDIO = true,
                                     .POSITIONERROR = ERROR_ACCESS_DENIED},
                        .STEPS = {},
                        .ERRORCODE = ERROR_ACCESS_DENIED}),
    CASES::CASENAME<READFAILURECASE>);

struct WRITECASE {
  const char* NAME;
  FAKESTREAM WRITETO;
  std::vector<STEP> STEPS;
  std::size_t PAUSES = 0;
  // How many times the line is written.
  std::size_t LINES = 1;
  // The system's timer tick, and whether Windows makes timers of high
  // resolution, as the script takes them.
  ULONGLONG TICK = 1000;
  bool NOHIGHRESOLUTION = false;
};

class SCRIPTEDWRITING : public SCRIPTED,
                        public testing::WithParamInterface<WRITECASE> {};

const std::string LINE = "What is a function (mod 6D)?\r\n";
const auto LINELENGTH = static_cast<DWORD>(LINE.size());

TEST_P(SCRIPTEDWRITING, DeliversEveryByteOfTheLine) {
  const WRITECASE& CASE = GetParam();
  FOLLOW({.WRITETO = CASE.WRITETO,
          .STEPS = {CASE.STEPS.begin(), CASE.STEPS.end()},
          .TICK = CASE.TICK,
          .NOHIGHRESOLUTION = CASE.NOHIGHRESOLUTION});
  std::string EXPECTED;
  for (std::size_t COUNT = 0; COUNT < CASE.LINES; ++COUNT) {
    EXPECT_TRUE(WRITEOUTPUT(LINE));
    EXPECTED += LINE;
  }
  EXPECT_EQ(THESCRIPT.WRITTEN, EXPECTED);
  EXPECT_EQ(THESCRIPT.PAUSES, CASE.PAUSES);
}

// The steps of COUNT writes that take nothing, and then of one that takes
// the rest.
std::vector<STEP> STALLINGWRITES(std::size_t COUNT, bool THENTAKEN) {
  std::vector<STEP> STEPS(COUNT, WRITETAKES(0));
  if (THENTAKEN) {
    STEPS.push_back(WRITETAKES(MAXDWORD));
  }
  return STEPS;
}

// The steps of writes that stall for 3 s, then take 5 bytes, then stall for
// 3 s more, then take the rest: 6 s in all, and never 5 without progress.
std::vector<STEP> STALLEDTWICE() {
  std::vector<STEP> STEPS = STALLINGWRITES(3000, false);
  STEPS.push_back(WRITETAKES(5));
  for (const STEP& NEXT : STALLINGWRITES(3000, true)) {
    STEPS.push_back(NEXT);
  }
  return STEPS;
}

// A message pipe at a client end whose server holds HOLDS bytes coming in,
// and one at the server end that holds HOLDS bytes going out.
constexpr FAKESTREAM CLIENTHOLDING(DWORD HOLDS) {
  return {.NAMEDPIPE = true,
          .PIPEFLAGS = PIPE_TYPE_MESSAGE,
          .OUTBUFFER = 65536,
          .INBUFFER = HOLDS};
}
constexpr FAKESTREAM SERVERHOLDING(DWORD HOLDS) {
  return {.NAMEDPIPE = true,
          .PIPEFLAGS = PIPE_TYPE_MESSAGE | PIPE_SERVER_END,
          .OUTBUFFER = HOLDS,
          .INBUFFER = 65536};
}

INSTANTIATE_TEST_SUITE_P(
    WIN32CONSOLE, SCRIPTEDWRITING,
    testing::Values(
        WRITECASE{.NAME = "InOneWrite",
                  .WRITETO = ANONYMOUSWRITEEND,
                  .STEPS = {WRITETAKES(100)}},
        WRITECASE{.NAME = "ToAFile",
                  .WRITETO = FILESTREAM,
                  .STEPS = {WRITETAKES(100)}},
        // A file opened for overlapped I/O keeps no position: each line goes
        // to its end.
        WRITECASE{.NAME = "LineAfterLineToAnOverlappedFile",
                  .WRITETO = OVERLAPPEDFILE,
                  .STEPS = {WRITETAKES(100), WRITETAKES(100)},
                  .LINES = 2},
        WRITECASE{.NAME = "ToAnOverlappedPipe",
                  .WRITETO = OVERLAPPEDPIPE,
                  .STEPS = {WRITETAKES(100)}},
        WRITECASE{.NAME = "PartialWritesToAnOverlappedBytePipeContinued",
                  .WRITETO = {.NAMEDPIPE = true, .OVERLAPPEDIO = true},
                  .STEPS = {WRITETAKES(5), WRITETAKES(100)}},
        WRITECASE{.NAME = "PartialWritesContinued",
                  .WRITETO = ANONYMOUSWRITEEND,
                  .STEPS = {WRITETAKES(5), WRITETAKES(7), WRITETAKES(100)}},
        // A message that fits the pipe's buffer is written once the reader
        // has made room; a byte pipe takes part.
        WRITECASE{.NAME = "FullNonBlockingPipeWaitedOut",
                  .WRITETO = MESSAGEPIPE,
                  .STEPS = {WRITETAKES(0), WRITETAKES(0), WRITETAKES(100)},
                  .PAUSES = 2},
        WRITECASE{
            .NAME = "FullNonBlockingBytePipeWaitedOut",
            .WRITETO = {.NAMEDPIPE = true, .OUTBUFFER = 16, .INBUFFER = 16},
            .STEPS = {WRITETAKES(0), WRITETAKES(16), WRITETAKES(0),
                      WRITETAKES(100)},
            .PAUSES = 2},
        // At a client end, the server's incoming buffer holds what it
        // writes.
        WRITECASE{.NAME = "MessageThatFitsTheServersBufferWaitedOut",
                  .WRITETO = {.NAMEDPIPE = true,
                              .PIPEFLAGS = PIPE_TYPE_MESSAGE,
                              .OUTBUFFER = 16,
                              .INBUFFER = 65536},
                  .STEPS = {WRITETAKES(0), WRITETAKES(100)},
                  .PAUSES = 1},
        // A buffer size of 0 grows as needed.
        WRITECASE{.NAME = "PipeWhoseBufferGrowsAsNeededWaitedOut",
                  .WRITETO = {.NAMEDPIPE = true,
                              .PIPEFLAGS = PIPE_TYPE_MESSAGE,
                              .OUTBUFFER = 0,
                              .INBUFFER = 0},
                  .STEPS = {WRITETAKES(0), WRITETAKES(100)},
                  .PAUSES = 1},
        // A reader that is still reading never fails the run: a byte pipe
        // takes what fits once its reader makes room, and a pipe whose
        // buffer grows as needed takes any line, however long the reader
        // takes nothing.
        WRITECASE{
            .NAME = "NonBlockingBytePipeWaitedOutPastFiveSeconds",
            .WRITETO = {.NAMEDPIPE = true, .OUTBUFFER = 16, .INBUFFER = 16},
            .STEPS = STALLINGWRITES(6000, true),
            .PAUSES = 6000},
        WRITECASE{
            .NAME = "PipeWhoseBufferGrowsAsNeededWaitedOutPastFiveSeconds",
            .WRITETO = {.NAMEDPIPE = true,
                        .PIPEFLAGS = PIPE_TYPE_MESSAGE,
                        .OUTBUFFER = 0,
                        .INBUFFER = 0},
            .STEPS = STALLINGWRITES(6000, true),
            .PAUSES = 6000},
        // A message of just the size that the pipe reports fits: it is
        // waited for however long it takes.
        WRITECASE{.NAME = "MessageOfTheReportedSizeWaitedOut",
                  .WRITETO = CLIENTHOLDING(LINELENGTH),
                  .STEPS = STALLINGWRITES(6000, true),
                  .PAUSES = 6000},
        WRITECASE{.NAME = "MessageOfTheServersReportedSizeWaitedOut",
                  .WRITETO = SERVERHOLDING(LINELENGTH),
                  .STEPS = STALLINGWRITES(6000, true),
                  .PAUSES = 6000},
        // The buffer sizes are advisory: a larger message fits once the
        // reader makes room for it, and is tried again for five seconds
        // without progress.
        WRITECASE{.NAME = "MessageLargerThanTheServersBufferTakenInTime",
                  .WRITETO = CLIENTHOLDING(16),
                  .STEPS = STALLINGWRITES(4999, true),
                  .PAUSES = 4999},
        WRITECASE{.NAME = "MessageLargerThanTheOutgoingBufferTakenInTime",
                  .WRITETO = SERVERHOLDING(16),
                  .STEPS = STALLINGWRITES(3, true),
                  .PAUSES = 3},
        // Where the buffer's size cannot be learnt, the writes are tried
        // again for five seconds without progress, and a line that the
        // pipe takes in that time is written.
        WRITECASE{.NAME = "PipeThatCannotBeInspectedWaitedOutForFiveSeconds",
                  .WRITETO = UNINSPECTABLEPIPE,
                  .STEPS = STALLINGWRITES(5000, true),
                  .PAUSES = 5000},
        // Where each pause lasts a timer tick, as without timers of high
        // resolution, 319 pauses are less than five seconds.
        WRITECASE{.NAME = "CoarsePausesShortOfFiveSecondsWaitedOut",
                  .WRITETO = UNINSPECTABLEPIPE,
                  .STEPS = STALLINGWRITES(319, true),
                  .PAUSES = 319,
                  .TICK = 15625,
                  .NOHIGHRESOLUTION = true},
        // The five seconds count from the last progress.
        WRITECASE{.NAME = "ProgressBetweenStallsStartsTheFiveSecondsAgain",
                  .WRITETO = UNINSPECTABLEBYTEPIPE,
                  .STEPS = STALLEDTWICE(),
                  .PAUSES = 6000}),
    CASES::CASENAME<WRITECASE>);

// A file, or a device with a position, that already holds CONTENT, written
// to with a line, then, with ERRORTOO, a notice on standard error as a second
// handle to the same object, then another line: it then holds EXPECTED.
struct FILECASE {
  const char* NAME;
  FAKESTREAM WRITETO;
  std::string CONTENT;
  bool ERRORTOO = false;
  std::string EXPECTED;
};

class SCRIPTEDFILEWRITING : public SCRIPTED,
                            public testing::WithParamInterface<FILECASE> {};

const std::string NOTICE = "Runtime error 101 at $0000000140001234\r\n";

TEST_P(SCRIPTEDFILEWRITING, WritesFromTheHandlesPositionOnAtTheStart) {
  const FILECASE& CASE = GetParam();
  FOLLOW({.WRITETO = CASE.WRITETO,
          .STEPS = {WRITETAKES(MAXDWORD), WRITETAKES(MAXDWORD)},
          .ERRORTOOUTPUT = CASE.ERRORTOO,
          .WRITTEN = CASE.CONTENT});
  EXPECT_TRUE(WRITEOUTPUT(LINE));
  if (CASE.ERRORTOO) {
    THESCRIPT.STEPS.push_back(WRITETAKES(MAXDWORD));
    WRITEERROR(NOTICE);
  }
  EXPECT_TRUE(WRITEOUTPUT(LINE));
  EXPECT_EQ(THESCRIPT.WRITTEN, CASE.EXPECTED);
}

// What a file held before the quiz wrote to it: longer than what the cases
// write.
const std::string EARLIER = std::string(200, '#') + "\r\n";
const std::string HEADER = "Answers of the 19th:\r\n";

// EARLIER with BYTES written over it from AT on.
std::string OVERWRITTEN(std::size_t AT, const std::string& BYTES) {
  return std::string(EARLIER).replace(AT, BYTES.size(), BYTES);
}

INSTANTIATE_TEST_SUITE_P(
    WIN32CONSOLE, SCRIPTEDFILEWRITING,
    testing::Values(
        // A file opened for overlapped I/O is written from the position that
        // its handle has at the start, as one opened for synchronous I/O is:
        // at its start, over what it held, or at its end, after it.
        FILECASE{.NAME = "OverlappedFileFromItsStart",
                 .WRITETO = OVERLAPPEDFILE,
                 .CONTENT = EARLIER,
                 .EXPECTED = OVERWRITTEN(0, LINE + LINE)},
        FILECASE{.NAME = "OverlappedFileFromItsEnd",
                 .WRITETO = {.FILETYPE = FILE_TYPE_DISK,
                             .OVERLAPPEDIO = true,
                             .POSITION = EARLIER.size()},
                 .CONTENT = EARLIER,
                 .EXPECTED = EARLIER + LINE + LINE},
        FILECASE{.NAME = "OverlappedFileAfterTheParentsHeader",
                 .WRITETO = {.FILETYPE = FILE_TYPE_DISK,
                             .OVERLAPPEDIO = true,
                             .POSITION = HEADER.size()},
                 .CONTENT = OVERWRITTEN(0, HEADER),
                 .EXPECTED = OVERWRITTEN(0, HEADER + LINE + LINE)},
        // A handle that may only append keeps appending.
        FILECASE{.NAME = "OverlappedFileThatMayOnlyBeAppendedTo",
                 .WRITETO = {.FILETYPE = FILE_TYPE_DISK,
                             .OVERLAPPEDIO = true,
                             .APPENDONLY = true},
                 .CONTENT = EARLIER,
                 .EXPECTED = EARLIER + LINE + LINE},
        // Output and error on one object share one position, and never
        // write over each other.
        FILECASE{.NAME = "OverlappedFileForOutputAndError",
                 .WRITETO = {.FILETYPE = FILE_TYPE_DISK,
                             .OVERLAPPEDIO = true,
                             .POSITION = HEADER.size()},
                 .CONTENT = OVERWRITTEN(0, HEADER),
                 .ERRORTOO = true,
                 .EXPECTED = OVERWRITTEN(0, HEADER + LINE + NOTICE + LINE)},
        // Opened for synchronous I/O, a file and a device with a position
        // are written where their handles stand, which the system keeps.
        FILECASE{
            .NAME = "SynchronousFileAfterTheParentsHeader",
            .WRITETO = {.FILETYPE = FILE_TYPE_DISK, .POSITION = HEADER.size()},
            .CONTENT = OVERWRITTEN(0, HEADER),
            .EXPECTED = OVERWRITTEN(0, HEADER + LINE + LINE)},
        FILECASE{.NAME = "DeviceWithAPosition",
                 .WRITETO = {.FILETYPE = FILE_TYPE_UNKNOWN,
                             .POSITION = HEADER.size(),
                             .DEVICEPOSITION = true},
                 .CONTENT = OVERWRITTEN(0, HEADER),
                 .EXPECTED = OVERWRITTEN(0, HEADER + LINE + LINE)},
        // A file whose mode cannot be learnt is written with an
        // OVERLAPPED, as it must be where it was opened for overlapped I/O,
        // from its position on.
        FILECASE{.NAME = "FileOfAnUnknownMode",
                 .WRITETO = {.FILETYPE = FILE_TYPE_DISK,
                             .OVERLAPPEDIO = true,
                             .MODEUNKNOWN = true,
                             .POSITION = HEADER.size()},
                 .CONTENT = OVERWRITTEN(0, HEADER),
                 .EXPECTED = OVERWRITTEN(0, HEADER + LINE + LINE)}),
    CASES::CASENAME<FILECASE>);

// A PIPE_NOWAIT message pipe whose buffer grows as needed takes a line only
// while its reader waits in a read, and a reader that passes each line on
// before it reads again has the next taken after a pause. At Windows'
// default timer tick a whole game, about 3,100 lines, then pauses about 49
// seconds in Sleep(1); it must not take longer than 2 ms a line, where the
// system has timers of high resolution, and must still be written where it
// has none.
struct LARGEGAMECASE {
  const char* NAME;
  bool NOHIGHRESOLUTION = false;
  // The most microseconds that the game may pause, 0 for no bound.
  ULONGLONG MOSTPAUSED = 0;
};

class SCRIPTEDLARGEGAME : public SCRIPTED,
                          public testing::WithParamInterface<LARGEGAMECASE> {};

constexpr std::size_t GAMELINES = 3100;

TEST_P(SCRIPTEDLARGEGAME, WritesAGameThroughAPipeThatTakesEachLineLate) {
  std::deque<STEP> STEPS;
  for (std::size_t COUNT = 0; COUNT < GAMELINES; ++COUNT) {
    STEPS.push_back(WRITETAKES(0));
    STEPS.push_back(WRITETAKES(MAXDWORD));
  }
  FOLLOW({.WRITETO = {.NAMEDPIPE = true,
                      .PIPEFLAGS = PIPE_TYPE_MESSAGE,
                      .OUTBUFFER = 0,
                      .INBUFFER = 0},
          .STEPS = STEPS,
          .TICK = 15625,
          .NOHIGHRESOLUTION = GetParam().NOHIGHRESOLUTION});
  std::string EXPECTED;
  for (std::size_t COUNT = 0; COUNT < GAMELINES; ++COUNT) {
    EXPECT_TRUE(WRITEOUTPUT(LINE));
    EXPECTED += LINE;
  }
  EXPECT_EQ(THESCRIPT.WRITTEN, EXPECTED);
  EXPECT_EQ(THESCRIPT.PAUSES, GAMELINES);
  if (GetParam().MOSTPAUSED != 0) {
    EXPECT_LE(THESCRIPT.CLOCK, GetParam().MOSTPAUSED);
  }
}

INSTANTIATE_TEST_SUITE_P(
    WIN32CONSOLE, SCRIPTEDLARGEGAME,
    testing::Values(LARGEGAMECASE{.NAME = "WithTimersOfHighResolution",
                                  .MOSTPAUSED = GAMELINES * 2000},
                    LARGEGAMECASE{.NAME = "WithoutTimersOfHighResolution",
                                  .NOHIGHRESOLUTION = true}),
    CASES::CASENAME<LARGEGAMECASE>);

struct WRITEFAILURECASE {
  const char* NAME;
  FAKESTREAM WRITETO;
  std::vector<STEP> STEPS;
  // CreateEventW fails.
  bool NOEVENT = false;
  // The system's timer tick, and whether Windows makes timers of high
  // resolution, as the script takes them.
  ULONGLONG TICK = 1000;
  bool NOHIGHRESOLUTION = false;
};

class SCRIPTEDWRITEFAILURE
    : public SCRIPTED,
      public testing::WithParamInterface<WRITEFAILURECASE> {};

TEST_P(SCRIPTEDWRITEFAILURE, TellsTheFailureAtOnce) {
  const WRITEFAILURECASE& CASE = GetParam();
  FOLLOW({.WRITETO = CASE.WRITETO,
          .STEPS = {CASE.STEPS.begin(), CASE.STEPS.end()},
          .NOEVENT = CASE.NOEVENT,
          .TICK = CASE.TICK,
          .NOHIGHRESOLUTION = CASE.NOHIGHRESOLUTION});
  EXPECT_FALSE(WRITEOUTPUT(LINE));
  // What the script held past the failure is never reached.
  THESCRIPT.STEPS.clear();
}

INSTANTIATE_TEST_SUITE_P(
    WIN32CONSOLE, SCRIPTEDWRITEFAILURE,
    testing::Values(
        WRITEFAILURECASE{.NAME = "RefusedWrite",
                         .WRITETO = ANONYMOUSWRITEEND,
                         .STEPS = {WRITEFAILS(ERROR_NO_DATA)}},
        // A message larger than the buffer that holds what this end writes
        // (at a client end the server's incoming buffer, at the server end
        // its outgoing one) that the reader makes no room for: five seconds
        // without progress end the tries.
        WRITEFAILURECASE{.NAME = "MessageLargerThanTheServersBufferStalled",
                         .WRITETO = CLIENTHOLDING(16),
                         .STEPS = STALLINGWRITES(5001, false)},
        WRITEFAILURECASE{.NAME = "MessageLargerThanTheOutgoingBufferStalled",
                         .WRITETO = SERVERHOLDING(16),
                         .STEPS = STALLINGWRITES(5001, false)},
        // The same where the buffer's size cannot be learnt.
        WRITEFAILURECASE{.NAME = "PipeThatCannotBeInspectedStalledFiveSeconds",
                         .WRITETO = UNINSPECTABLEPIPE,
                         .STEPS = STALLINGWRITES(5001, false)},
        // The five seconds are time, not a count of pauses: where each pause
        // lasts a timer tick, as without timers of high resolution, 320
        // pauses make them, and the line that would fit 330 pauses later is
        // never written.
        WRITEFAILURECASE{.NAME = "FiveSecondsOfCoarsePausesEndTheTries",
                         .WRITETO = UNINSPECTABLEPIPE,
                         .STEPS = STALLINGWRITES(330, true),
                         .TICK = 15625,
                         .NOHIGHRESOLUTION = true},
        // No write to a handle opened for overlapped I/O is made without
        // its event.
        WRITEFAILURECASE{.NAME = "NoEventForAnOverlappedWrite",
                         .WRITETO = {.NAMEDPIPE = true, .OVERLAPPEDIO = true},
                         .STEPS = {},
                         .NOEVENT = true}),
    CASES::CASENAME<WRITEFAILURECASE>);

// The flags of each conversion that the console asks for, in order.
std::vector<DWORD> FLAGSPASSED;

// Records the flags and converts the line's units, all ASCII, as every code
// page does: the real conversion, under wine, knows only some of the code
// pages below.
int WINAPI RECORDINGWIDETOMULTIBYTE(UINT CODEPAGE, DWORD FLAGS, LPCWCH WIDE,
                                    int WIDECOUNT, LPSTR BYTES, int BYTECOUNT,
                                    LPCCH /*DEFAULTCHAR*/,
                                    LPBOOL /*USEDDEFAULT*/) {
  EXPECT_EQ(CODEPAGE, THESCRIPT.ACP)
      << "console input is converted into the ANSI code page";
  FLAGSPASSED.push_back(FLAGS);
  const int COUNT = std::min(WIDECOUNT, BYTECOUNT);
  std::transform(WIDE, WIDE + COUNT, BYTES,
                 [](wchar_t UNIT) { return static_cast<char>(UNIT); });
  return COUNT;
}

// An ANSI code page and the flags that its conversion must be given.
struct CODEPAGECASE {
  std::string NAME;
  UINT CODEPAGE;
  DWORD FLAGS;
};

class SCRIPTEDCONVERSION : public SCRIPTED,
                           public testing::WithParamInterface<CODEPAGECASE> {};

TEST_P(SCRIPTEDCONVERSION, PassesTheFlagsThatTheCodePageTakes) {
  FOLLOW({.READFROM = CONSOLESTREAM,
          .ACP = GetParam().CODEPAGE,
          .STEPS = {TYPED(L"D\r\n")}});
  SYSTEMCALLS.WIDETOMULTIBYTE = &RECORDINGWIDETOMULTIBYTE;
  FLAGSPASSED.clear();
  EXPECT_EQ(READPIECES(1), std::vector<std::string>{"D\r\n"});
  EXPECT_EQ(FLAGSPASSED, std::vector<DWORD>{GetParam().FLAGS});
}

// The code pages that Windows documents as taking no flags but 0 (GB18030
// and UTF-8: or WC_ERR_INVALID_CHARS), each; and common code pages, the
// other Chinese ones among them, which take WC_NO_BEST_FIT_CHARS.
std::vector<CODEPAGECASE> CODEPAGES() {
  std::vector<std::pair<UINT, DWORD>> PAGES{
      {54936, 0}, {65001, 0}, {65000, 0}, {42, 0}};
  for (UINT CODEPAGE = 50220; CODEPAGE <= 50229; ++CODEPAGE) {
    PAGES.emplace_back(CODEPAGE, 0);
  }
  for (UINT CODEPAGE = 57002; CODEPAGE <= 57011; ++CODEPAGE) {
    PAGES.emplace_back(CODEPAGE, 0);
  }
  for (const UINT CODEPAGE :
       {437U, 874U, 932U, 936U, 949U, 950U, 1252U, 20127U, 28591U}) {
    PAGES.emplace_back(CODEPAGE, WC_NO_BEST_FIT_CHARS);
  }
  std::vector<CODEPAGECASE> FOUND;
  for (const auto& [CODEPAGE, FLAGS] : PAGES) {
    FOUND.push_back({"CodePage" + std::to_string(CODEPAGE), CODEPAGE, FLAGS});
  }
  return FOUND;
}

INSTANTIATE_TEST_SUITE_P(WIN32CONSOLE, SCRIPTEDCONVERSION,
                         testing::ValuesIn(CODEPAGES()),
                         CASES::CASENAME<CODEPAGECASE>);

}  // namespace
