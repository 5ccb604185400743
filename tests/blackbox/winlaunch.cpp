// Starts a Windows program with standard handles that a test cannot make
// from outside wine: named pipes in message mode, in PIPE_NOWAIT mode or
// opened for overlapped I/O. Built with the Windows tests only.
//
//   winlaunch MODE PROGRAM
//
// The launcher's own standard input, read to its end first, is the
// program's input, one line (with its line feed) a message; its standard
// output and error are the program's unless MODE says otherwise. It exits
// with the program's exit status. MODE is one of:
//
//   messages        a message-mode pipe, read in message mode
//   empty-messages  the same, with a message of no bytes before each line
//   disconnect      the same, and once the program has read every message
//                   the server end disconnects instead of closing
//   read-data-only  the same as empty-messages, but the program's end may
//                   only read data, not the pipe's attributes
//   overlapped      input and output are pipes whose ends that the program
//                   gets were opened for overlapped I/O
//   completion-port the same, with both ends associated with an I/O
//                   completion port of the launcher's: the launcher exits
//                   with 121 if any completion of the program's reached it
//   nowait-output   output is a message-mode pipe in PIPE_NOWAIT mode whose
//                   buffer is smaller than any line, read only once the
//                   program has ended
//   nowait-output-read
//                   the same, read all the while, each read of 64 KiB
//   nowait-byte-output-slow-reader
//                   output is a byte pipe in PIPE_NOWAIT mode whose buffer
//                   is smaller than any line, which the launcher reads once,
//                   then not at all for six seconds, then all the while
//   nowait-growing-output-slow-reader
//                   the same, but a message-mode pipe whose buffer size is
//                   0: it grows as needed
//   write-data-only-nowait-output
//                   the same, but the program's end may only write data,
//                   not read the pipe's attributes
//   overlapped-file-input
//                   input is a file on the disk, opened for overlapped I/O,
//                   that holds a line ahead of the input; the handle's
//                   position is past it
//   overlapped-file-output
//                   output is a new file on the disk, opened for overlapped
//                   I/O, which the launcher writes to its own output once
//                   the program has ended
//   overlapped-file-output-at-start
//                   the same, but the file already holds 16,384 bytes "#",
//                   and the handle's position is at its start
//   overlapped-file-output-at-end
//                   the same, with the handle's position at the file's end
//   overlapped-file-output-after-header
//                   the same, but the launcher first writes "Answers:" and a
//                   line break over the file's start through the handle,
//                   then sets the handle's position past them
//   overlapped-file-output-appending
//                   the same as overlapped-file-output-at-start, but the
//                   handle may only append to the file
//   overlapped-file-output-and-error
//                   the same as overlapped-file-output-after-header, and the
//                   program's error is a second handle to the same file
//                   object; its input is a handle that cannot be read
//   console-probe   no program: shows the ANSI code page and the UTF-16
//                   units of one line read from the console
//   console-ansi    sets the console's input code page to the ANSI code
//                   page, then runs the program on the console
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Ends the launcher with a message when a call that it needs fails.
[[noreturn]] void GIVEUP(const char* WHAT) {
  std::fprintf(stderr, "winlaunch: %s failed with error %lu\n", WHAT,
               GetLastError());
  std::fflush(stderr);
  ExitProcess(120);
}

// A copy of HANDLE that the program inherits.
HANDLE INHERITABLE(HANDLE ORIGINAL) {
  HANDLE COPY = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), ORIGINAL, GetCurrentProcess(), &COPY,
                      0, TRUE, DUPLICATE_SAME_ACCESS) == FALSE) {
    GIVEUP("DuplicateHandle");
  }
  return COPY;
}

// The launcher's standard input, whole.
std::string READSTANDARDINPUT() {
  std::string READ;
  std::vector<char> BLOCK(65536);
  HANDLE SOURCE = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    DWORD COUNT = 0;
    if (ReadFile(SOURCE, BLOCK.data(), static_cast<DWORD>(BLOCK.size()), &COUNT,
                 nullptr) == FALSE ||
        COUNT == 0) {
      return READ;
    }
    READ.append(BLOCK.data(), COUNT);
  }
}

// A copy of HANDLE, which the program inherits, that has ACCESS alone; the
// original is closed.
HANDLE RESTRICTED(HANDLE ORIGINAL, DWORD ACCESS) {
  HANDLE COPY = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), ORIGINAL, GetCurrentProcess(), &COPY,
                      ACCESS, TRUE, DUPLICATE_CLOSE_SOURCE) == FALSE) {
    GIVEUP("DuplicateHandle");
  }
  return COPY;
}

// The lines of CONTENT, each with its line feed; a last line without one as
// it is.
std::vector<std::string> SPLITLINES(const std::string& CONTENT) {
  std::vector<std::string> LINES;
  std::size_t FROM = 0;
  while (FROM < CONTENT.size()) {
    const std::size_t NEWLINE = CONTENT.find('\n', FROM);
    const std::size_t STOP =
        NEWLINE == std::string::npos ? CONTENT.size() : NEWLINE + 1;
    LINES.push_back(CONTENT.substr(FROM, STOP - FROM));
    FROM = STOP;
  }
  return LINES;
}

// A named pipe of this launcher's own; its server end is the launcher's,
// the client end, inheritable, the program's.
struct PIPEENDS {
  HANDLE SERVER = nullptr;
  HANDLE CLIENT = nullptr;
};

PIPEENDS MAKEPIPE(const wchar_t* PURPOSE, DWORD SERVERACCESS, DWORD PIPEMODE,
                  DWORD OUTBUFFER, DWORD INBUFFER, DWORD CLIENTACCESS,
                  DWORD CLIENTFLAGS) {
  const std::wstring NAME = L"\\\\.\\pipe\\winlaunch-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            PURPOSE;
  PIPEENDS ENDS;
  ENDS.SERVER = CreateNamedPipeW(NAME.c_str(), SERVERACCESS, PIPEMODE, 1,
                                 OUTBUFFER, INBUFFER, 0, nullptr);
  if (ENDS.SERVER == INVALID_HANDLE_VALUE) {
    GIVEUP("CreateNamedPipeW");
  }
  SECURITY_ATTRIBUTES INHERITED{.nLength = sizeof(SECURITY_ATTRIBUTES),
                                .lpSecurityDescriptor = nullptr,
                                .bInheritHandle = TRUE};
  ENDS.CLIENT = CreateFileW(NAME.c_str(), CLIENTACCESS, 0, &INHERITED,
                            OPEN_EXISTING, CLIENTFLAGS, nullptr);
  if (ENDS.CLIENT == INVALID_HANDLE_VALUE) {
    GIVEUP("CreateFileW");
  }
  return ENDS;
}

// The program's input as a message-mode pipe: the server end sends, the
// client end, in message read mode, receives.
PIPEENDS MESSAGEINPUT(DWORD CLIENTFLAGS) {
  const PIPEENDS ENDS =
      MAKEPIPE(L"input", PIPE_ACCESS_OUTBOUND, PIPE_TYPE_MESSAGE | PIPE_WAIT,
               65536, 0, GENERIC_READ | FILE_WRITE_ATTRIBUTES, CLIENTFLAGS);
  DWORD READMODE = PIPE_READMODE_MESSAGE;
  if (SetNamedPipeHandleState(ENDS.CLIENT, &READMODE, nullptr, nullptr) ==
      FALSE) {
    GIVEUP("SetNamedPipeHandleState");
  }
  return ENDS;
}

// What the feeding of the program's input needs.
struct FEEDING {
  HANDLE SERVER = nullptr;
  std::vector<std::string> LINES;
  bool EMPTYMESSAGES = false;
  bool DISCONNECT = false;
};

// Sends each line as a message, then ends the input: the server end closes,
// or, once the program has read everything, disconnects.
DWORD WINAPI FEED(void* STATE) {
  const auto& FED = *static_cast<const FEEDING*>(STATE);
  for (const std::string& LINE : FED.LINES) {
    DWORD WRITTEN = 0;
    if ((FED.EMPTYMESSAGES &&
         WriteFile(FED.SERVER, "", 0, &WRITTEN, nullptr) == FALSE) ||
        WriteFile(FED.SERVER, LINE.data(), static_cast<DWORD>(LINE.size()),
                  &WRITTEN, nullptr) == FALSE) {
      break;  // the program has gone
    }
  }
  if (FED.DISCONNECT) {
    // Disconnecting drops what the client has not read yet.
    FlushFileBuffers(FED.SERVER);
    DisconnectNamedPipe(FED.SERVER);
  }
  CloseHandle(FED.SERVER);
  return 0;
}

// How long, in milliseconds, a slow reader takes nothing: longer than a
// writer to a pipe that might never take a line waits.
constexpr DWORD SLOWREADERPAUSE = 6000;

// Copies what the program writes to the server end SOURCE to the launcher's
// own standard output, to the pipe's end; after the first read, with
// PAUSING, it reads nothing for SLOWREADERPAUSE.
DWORD COPYOUT(HANDLE SOURCE, bool PAUSING) {
  std::vector<char> BLOCK(65536);
  HANDLE TARGET = GetStdHandle(STD_OUTPUT_HANDLE);
  for (bool FIRST = true;; FIRST = false) {
    if (PAUSING && !FIRST) {
      Sleep(SLOWREADERPAUSE);
      PAUSING = false;
    }
    DWORD COUNT = 0;
    if (ReadFile(SOURCE, BLOCK.data(), static_cast<DWORD>(BLOCK.size()), &COUNT,
                 nullptr) == FALSE &&
        GetLastError() != ERROR_MORE_DATA) {
      return 0;
    }
    DWORD WRITTEN = 0;
    if (COUNT != 0 &&
        WriteFile(TARGET, BLOCK.data(), COUNT, &WRITTEN, nullptr) == FALSE) {
      return 0;
    }
  }
}

DWORD WINAPI PASSON(void* SOURCE) { return COPYOUT(SOURCE, false); }

DWORD WINAPI PASSONSLOWLY(void* SOURCE) { return COPYOUT(SOURCE, true); }

// Starts COMMAND with the three standard handles; returns its process.
HANDLE LAUNCH(const std::wstring& COMMAND, HANDLE STDIN, HANDLE STDOUT,
              HANDLE STDERR) {
  STARTUPINFOW STARTUP{};
  STARTUP.cb = sizeof STARTUP;
  STARTUP.dwFlags = STARTF_USESTDHANDLES;
  STARTUP.hStdInput = STDIN;
  STARTUP.hStdOutput = STDOUT;
  STARTUP.hStdError = STDERR;
  PROCESS_INFORMATION STARTED{};
  std::wstring LINE = COMMAND;
  if (CreateProcessW(nullptr, LINE.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &STARTUP, &STARTED) == FALSE) {
    GIVEUP("CreateProcessW");
  }
  CloseHandle(STARTED.hThread);
  return STARTED.hProcess;
}

// Waits for PROCESS to end; returns its exit status.
DWORD FINISH(HANDLE PROCESS) {
  WaitForSingleObject(PROCESS, INFINITE);
  DWORD STATUS = 0;
  GetExitCodeProcess(PROCESS, &STATUS);
  CloseHandle(PROCESS);
  return STATUS;
}

void JOIN(HANDLE THREAD) {
  WaitForSingleObject(THREAD, INFINITE);
  CloseHandle(THREAD);
}

HANDLE RUNTHREAD(LPTHREAD_START_ROUTINE ROUTINE, void* STATE) {
  HANDLE THREAD = CreateThread(nullptr, 0, ROUTINE, STATE, 0, nullptr);
  if (THREAD == nullptr) {
    GIVEUP("CreateThread");
  }
  return THREAD;
}

// A MODE of the command line: the procedure that starts the program so, and
// how.
struct LAUNCHMODE {
  std::string_view NAME;
  DWORD (*RUN)(const std::wstring& COMMAND, const LAUNCHMODE& MODE);
  // A message of no bytes goes before each line of input.
  bool EMPTYMESSAGES = false;
  // Once the program has read every message, the server end of its input
  // disconnects instead of closing.
  bool DISCONNECT = false;
  // The program's end of its pipe may only read, or write, data: not the
  // pipe's attributes.
  bool DATAONLY = false;
  // The ends of the overlapped pipes are associated with a completion port.
  bool WATCHPORT = false;
  // The launcher reads the program's output all the while it runs; with
  // SLOWREADER, it reads once, then nothing for SLOWREADERPAUSE, then on.
  bool READING = false;
  bool SLOWREADER = false;
  // The PIPE_NOWAIT output pipe is a byte pipe, not a message pipe; its
  // buffer holds OUTPUTBUFFER bytes, 0 one that grows as needed.
  bool BYTEPIPE = false;
  DWORD OUTPUTBUFFER = 16;
  // The output file holds EARLIERSIZE bytes EARLIERBYTE at the start.
  bool EARLIER = false;
  // The launcher writes HEADER over the output file's start, and the
  // handle's position is past it, AFTERHEADER; or at the file's end, ATEND.
  bool AFTERHEADER = false;
  bool ATEND = false;
  // The program's handle to its output file may only append.
  bool APPENDONLY = false;
  // The program's error is a second handle to the object of its output
  // file, and its input a handle that it cannot read.
  bool ERRORTOO = false;
};

// The program on a message-mode pipe as its input, with the launcher's
// output and error.
DWORD RUNONMESSAGES(const std::wstring& COMMAND, const LAUNCHMODE& MODE) {
  PIPEENDS INPUTPIPE = MESSAGEINPUT(0);
  if (MODE.DATAONLY) {
    INPUTPIPE.CLIENT =
        RESTRICTED(INPUTPIPE.CLIENT, FILE_READ_DATA | SYNCHRONIZE);
  }
  FEEDING FED{.SERVER = INPUTPIPE.SERVER,
              .LINES = SPLITLINES(READSTANDARDINPUT()),
              .EMPTYMESSAGES = MODE.EMPTYMESSAGES,
              .DISCONNECT = MODE.DISCONNECT};
  HANDLE PROCESS = LAUNCH(COMMAND, INPUTPIPE.CLIENT,
                          INHERITABLE(GetStdHandle(STD_OUTPUT_HANDLE)),
                          INHERITABLE(GetStdHandle(STD_ERROR_HANDLE)));
  CloseHandle(INPUTPIPE.CLIENT);
  HANDLE FEEDER = RUNTHREAD(FEED, &FED);
  const DWORD STATUS = FINISH(PROCESS);
  JOIN(FEEDER);
  return STATUS;
}

// The exit status of a launcher whose completion port received a completion
// of the program's.
constexpr DWORD COMPLETIONQUEUED = 121;

// The program with the client ends of two pipes, opened for overlapped I/O,
// as its input and output; with WATCHPORT, both ends are associated with a
// completion port, which must receive nothing.
DWORD RUNOVERLAPPED(const std::wstring& COMMAND, const LAUNCHMODE& MODE) {
  const PIPEENDS INPUTPIPE = MESSAGEINPUT(FILE_FLAG_OVERLAPPED);
  const PIPEENDS OUTPUTPIPE = MAKEPIPE(
      L"output", PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 0, 65536,
      GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_FLAG_OVERLAPPED);
  HANDLE PORT = nullptr;
  if (MODE.WATCHPORT) {
    PORT = CreateIoCompletionPort(INPUTPIPE.CLIENT, nullptr, 1, 0);
    if (PORT == nullptr ||
        CreateIoCompletionPort(OUTPUTPIPE.CLIENT, PORT, 2, 0) == nullptr) {
      GIVEUP("CreateIoCompletionPort");
    }
  }
  FEEDING FED{.SERVER = INPUTPIPE.SERVER,
              .LINES = SPLITLINES(READSTANDARDINPUT()),
              .EMPTYMESSAGES = false,
              .DISCONNECT = false};
  HANDLE PROCESS = LAUNCH(COMMAND, INPUTPIPE.CLIENT, OUTPUTPIPE.CLIENT,
                          INHERITABLE(GetStdHandle(STD_ERROR_HANDLE)));
  CloseHandle(INPUTPIPE.CLIENT);
  CloseHandle(OUTPUTPIPE.CLIENT);
  HANDLE FEEDER = RUNTHREAD(FEED, &FED);
  HANDLE PASSER = RUNTHREAD(PASSON, OUTPUTPIPE.SERVER);
  const DWORD STATUS = FINISH(PROCESS);
  JOIN(FEEDER);
  JOIN(PASSER);
  CloseHandle(OUTPUTPIPE.SERVER);
  if (PORT != nullptr) {
    DWORD COUNT = 0;
    ULONG_PTR KEY = 0;
    OVERLAPPED* DONE = nullptr;
    if (GetQueuedCompletionStatus(PORT, &COUNT, &KEY, &DONE, 0) != FALSE ||
        DONE != nullptr) {
      return COMPLETIONQUEUED;
    }
  }
  return STATUS;
}

// The program with the launcher's input and, as its output, a PIPE_NOWAIT
// pipe, which nothing reads while it runs unless READING is set.
DWORD RUNNOWAITOUTPUT(const std::wstring& COMMAND, const LAUNCHMODE& MODE) {
  PIPEENDS OUTPUTPIPE =
      MAKEPIPE(L"output", PIPE_ACCESS_INBOUND,
               (MODE.BYTEPIPE ? PIPE_TYPE_BYTE : PIPE_TYPE_MESSAGE) | PIPE_WAIT,
               0, MODE.OUTPUTBUFFER, GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0);
  DWORD WAITMODE = PIPE_NOWAIT;
  if (SetNamedPipeHandleState(OUTPUTPIPE.CLIENT, &WAITMODE, nullptr, nullptr) ==
      FALSE) {
    GIVEUP("SetNamedPipeHandleState");
  }
  if (MODE.DATAONLY) {
    OUTPUTPIPE.CLIENT =
        RESTRICTED(OUTPUTPIPE.CLIENT, FILE_WRITE_DATA | SYNCHRONIZE);
  }
  HANDLE PROCESS =
      LAUNCH(COMMAND, INHERITABLE(GetStdHandle(STD_INPUT_HANDLE)),
             OUTPUTPIPE.CLIENT, INHERITABLE(GetStdHandle(STD_ERROR_HANDLE)));
  CloseHandle(OUTPUTPIPE.CLIENT);
  HANDLE PASSER = MODE.READING
                      ? RUNTHREAD(MODE.SLOWREADER ? PASSONSLOWLY : PASSON,
                                  OUTPUTPIPE.SERVER)
                      : INVALID_HANDLE_VALUE;
  const DWORD STATUS = FINISH(PROCESS);
  if (MODE.READING) {
    JOIN(PASSER);
  } else {
    PASSON(OUTPUTPIPE.SERVER);
  }
  CloseHandle(OUTPUTPIPE.SERVER);
  return STATUS;
}

// Writes WORDS to the launcher's standard output.
void SHOW(std::string_view WORDS) {
  DWORD WRITTEN = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), WORDS.data(),
            static_cast<DWORD>(WORDS.size()), &WRITTEN, nullptr);
}

// A file of the launcher's own in the temporary folder, named for PURPOSE.
std::wstring TEMPORARYFILE(const wchar_t* PURPOSE) {
  std::vector<wchar_t> FOLDER(MAX_PATH + 1);
  const DWORD LENGTH =
      GetTempPathW(static_cast<DWORD>(FOLDER.size()), FOLDER.data());
  if (LENGTH == 0 || LENGTH > FOLDER.size()) {
    GIVEUP("GetTempPathW");
  }
  return std::wstring(FOLDER.data(), LENGTH) + L"winlaunch-" +
         std::to_wstring(GetCurrentProcessId()) + L"-" + PURPOSE;
}

// Makes the file NAME anew, holding CONTENT.
void MAKEFILE(const std::wstring& NAME, std::string_view CONTENT) {
  HANDLE WRITER = CreateFileW(NAME.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD WRITTEN = 0;
  if (WRITER == INVALID_HANDLE_VALUE ||
      WriteFile(WRITER, CONTENT.data(), static_cast<DWORD>(CONTENT.size()),
                &WRITTEN, nullptr) == FALSE ||
      WRITTEN != CONTENT.size()) {
    GIVEUP("making a file");
  }
  CloseHandle(WRITER);
}

// Opens the file NAME with ACCESS for overlapped I/O, as CREATION says; the
// program inherits the handle.
HANDLE OPENOVERLAPPED(const std::wstring& NAME, DWORD ACCESS, DWORD CREATION) {
  SECURITY_ATTRIBUTES INHERITED{.nLength = sizeof(SECURITY_ATTRIBUTES),
                                .lpSecurityDescriptor = nullptr,
                                .bInheritHandle = TRUE};
  HANDLE OPENED =
      CreateFileW(NAME.c_str(), ACCESS, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &INHERITED, CREATION, FILE_FLAG_OVERLAPPED, nullptr);
  if (OPENED == INVALID_HANDLE_VALUE) {
    GIVEUP("CreateFileW");
  }
  return OPENED;
}

// The line ahead of the input in the file of overlapped-file-input, which
// the program must not read: an answer of its own.
constexpr std::string_view SKIPPEDLINE = "x\n";

// The program with a disk file opened for overlapped I/O as its input: the
// launcher's input after SKIPPEDLINE, and the handle's position past that.
DWORD RUNONOVERLAPPEDFILEINPUT(const std::wstring& COMMAND,
                               const LAUNCHMODE& /*MODE*/) {
  const std::wstring NAME = TEMPORARYFILE(L"input");
  MAKEFILE(NAME, std::string(SKIPPEDLINE) + READSTANDARDINPUT());
  HANDLE INPUTFILE = OPENOVERLAPPED(NAME, GENERIC_READ, OPEN_EXISTING);
  const LARGE_INTEGER PAST{.QuadPart = SKIPPEDLINE.size()};
  if (SetFilePointerEx(INPUTFILE, PAST, nullptr, FILE_BEGIN) == FALSE) {
    GIVEUP("SetFilePointerEx");
  }
  const DWORD STATUS = FINISH(
      LAUNCH(COMMAND, INPUTFILE, INHERITABLE(GetStdHandle(STD_OUTPUT_HANDLE)),
             INHERITABLE(GetStdHandle(STD_ERROR_HANDLE))));
  CloseHandle(INPUTFILE);
  DeleteFileW(NAME.c_str());
  return STATUS;
}

// What the output file of some modes holds before the program starts.
constexpr std::size_t EARLIERSIZE = 16384;
constexpr char EARLIERBYTE = '#';

// What the launcher writes over the output file's start in the modes with a
// header.
constexpr std::string_view HEADER = "Answers:\r\n";

// Writes BYTES to the file OUTPUTFILE, opened for overlapped I/O, at its
// start, and waits until they are written.
void WRITEATSTART(HANDLE OUTPUTFILE, std::string_view BYTES) {
  OVERLAPPED OPERATION{};
  OPERATION.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD WRITTEN = 0;
  if (OPERATION.hEvent == nullptr ||
      (WriteFile(OUTPUTFILE, BYTES.data(), static_cast<DWORD>(BYTES.size()),
                 nullptr, &OPERATION) == FALSE &&
       GetLastError() != ERROR_IO_PENDING) ||
      GetOverlappedResult(OUTPUTFILE, &OPERATION, &WRITTEN, TRUE) == FALSE ||
      WRITTEN != BYTES.size()) {
    GIVEUP("writing the header");
  }
  CloseHandle(OPERATION.hEvent);
}

// The program with a disk file opened for overlapped I/O as its output, new
// or holding what MODE says; what it holds then goes to the launcher's own
// output.
DWORD RUNONOVERLAPPEDFILEOUTPUT(const std::wstring& COMMAND,
                                const LAUNCHMODE& MODE) {
  const std::wstring NAME = TEMPORARYFILE(L"output");
  if (MODE.EARLIER) {
    MAKEFILE(NAME, std::string(EARLIERSIZE, EARLIERBYTE));
  }
  HANDLE OUTPUTFILE = OPENOVERLAPPED(
      NAME,
      MODE.APPENDONLY ? FILE_APPEND_DATA | SYNCHRONIZE : DWORD{GENERIC_WRITE},
      MODE.EARLIER ? OPEN_EXISTING : CREATE_ALWAYS);
  if (MODE.AFTERHEADER) {
    WRITEATSTART(OUTPUTFILE, HEADER);
  }
  const LARGE_INTEGER PAST{
      .QuadPart = static_cast<LONGLONG>(MODE.AFTERHEADER ? HEADER.size() : 0)};
  if (SetFilePointerEx(OUTPUTFILE, PAST, nullptr,
                       MODE.ATEND ? FILE_END : FILE_BEGIN) == FALSE) {
    GIVEUP("SetFilePointerEx");
  }
  HANDLE INPUTHANDLE = nullptr;
  HANDLE ERRORS = nullptr;
  HANDLE UNREAD = nullptr;
  if (MODE.ERRORTOO) {
    // The write end of a pipe, which refuses to be read.
    SECURITY_ATTRIBUTES INHERITED{.nLength = sizeof(SECURITY_ATTRIBUTES),
                                  .lpSecurityDescriptor = nullptr,
                                  .bInheritHandle = TRUE};
    if (CreatePipe(&UNREAD, &INPUTHANDLE, &INHERITED, 0) == FALSE) {
      GIVEUP("CreatePipe");
    }
    ERRORS = INHERITABLE(OUTPUTFILE);
  } else {
    INPUTHANDLE = INHERITABLE(GetStdHandle(STD_INPUT_HANDLE));
    ERRORS = INHERITABLE(GetStdHandle(STD_ERROR_HANDLE));
  }
  const DWORD STATUS = FINISH(LAUNCH(COMMAND, INPUTHANDLE, OUTPUTFILE, ERRORS));
  CloseHandle(OUTPUTFILE);
  CloseHandle(ERRORS);
  CloseHandle(INPUTHANDLE);
  if (UNREAD != nullptr) {
    CloseHandle(UNREAD);
  }
  HANDLE READER = CreateFileW(NAME.c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (READER == INVALID_HANDLE_VALUE) {
    GIVEUP("CreateFileW");
  }
  std::vector<char> BLOCK(65536);
  DWORD COUNT = 0;
  while (ReadFile(READER, BLOCK.data(), static_cast<DWORD>(BLOCK.size()),
                  &COUNT, nullptr) != FALSE &&
         COUNT != 0) {
    SHOW(std::string_view(BLOCK.data(), COUNT));
  }
  CloseHandle(READER);
  DeleteFileW(NAME.c_str());
  return STATUS;
}

// Shows the ANSI code page, then the UTF-16 units of the console's next
// line in hexadecimal: what a test at wine's console can count on.
DWORD PROBECONSOLE() {
  SHOW("ACP " + std::to_string(GetACP()) + "\r\n");
  std::vector<wchar_t> UNITS(4096);
  DWORD COUNT = 0;
  if (ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), UNITS.data(),
                   static_cast<DWORD>(UNITS.size()), &COUNT,
                   nullptr) == FALSE) {
    GIVEUP("ReadConsoleW");
  }
  std::string SHOWN = "UNITS";
  for (DWORD INDEX = 0; INDEX < COUNT; ++INDEX) {
    char HEX[8];
    std::snprintf(HEX, sizeof HEX, " %04X",
                  static_cast<unsigned>(UNITS[INDEX]));
    SHOWN += HEX;
  }
  SHOW(SHOWN + "\r\n");
  return 0;
}

// The program on the console, whose input code page is now the ANSI code
// page.
DWORD RUNONANSICONSOLE(const std::wstring& COMMAND,
                       const LAUNCHMODE& /*MODE*/) {
  if (SetConsoleCP(GetACP()) == FALSE) {
    GIVEUP("SetConsoleCP");
  }
  SHOW("CP " + std::to_string(GetConsoleCP()) + "\r\n");
  return FINISH(LAUNCH(COMMAND, INHERITABLE(GetStdHandle(STD_INPUT_HANDLE)),
                       INHERITABLE(GetStdHandle(STD_OUTPUT_HANDLE)),
                       INHERITABLE(GetStdHandle(STD_ERROR_HANDLE))));
}

// Every MODE but console-probe.
const std::array MODES{
    LAUNCHMODE{.NAME = "messages", .RUN = &RUNONMESSAGES},
    LAUNCHMODE{
        .NAME = "empty-messages", .RUN = &RUNONMESSAGES, .EMPTYMESSAGES = true},
    LAUNCHMODE{.NAME = "disconnect", .RUN = &RUNONMESSAGES, .DISCONNECT = true},
    LAUNCHMODE{.NAME = "read-data-only",
               .RUN = &RUNONMESSAGES,
               .EMPTYMESSAGES = true,
               .DATAONLY = true},
    LAUNCHMODE{.NAME = "overlapped", .RUN = &RUNOVERLAPPED},
    LAUNCHMODE{
        .NAME = "completion-port", .RUN = &RUNOVERLAPPED, .WATCHPORT = true},
    LAUNCHMODE{.NAME = "nowait-output", .RUN = &RUNNOWAITOUTPUT},
    LAUNCHMODE{
        .NAME = "nowait-output-read", .RUN = &RUNNOWAITOUTPUT, .READING = true},
    LAUNCHMODE{.NAME = "nowait-byte-output-slow-reader",
               .RUN = &RUNNOWAITOUTPUT,
               .READING = true,
               .SLOWREADER = true,
               .BYTEPIPE = true},
    LAUNCHMODE{.NAME = "nowait-growing-output-slow-reader",
               .RUN = &RUNNOWAITOUTPUT,
               .READING = true,
               .SLOWREADER = true,
               .OUTPUTBUFFER = 0},
    LAUNCHMODE{.NAME = "write-data-only-nowait-output",
               .RUN = &RUNNOWAITOUTPUT,
               .DATAONLY = true},
    LAUNCHMODE{.NAME = "overlapped-file-input",
               .RUN = &RUNONOVERLAPPEDFILEINPUT},
    LAUNCHMODE{.NAME = "overlapped-file-output",
               .RUN = &RUNONOVERLAPPEDFILEOUTPUT},
    LAUNCHMODE{.NAME = "overlapped-file-output-at-start",
               .RUN = &RUNONOVERLAPPEDFILEOUTPUT,
               .EARLIER = true},
    LAUNCHMODE{.NAME = "overlapped-file-output-at-end",
               .RUN = &RUNONOVERLAPPEDFILEOUTPUT,
               .EARLIER = true,
               .ATEND = true},
    LAUNCHMODE{.NAME = "overlapped-file-output-after-header",
               .RUN = &RUNONOVERLAPPEDFILEOUTPUT,
               .EARLIER = true,
               .AFTERHEADER = true},
    LAUNCHMODE{.NAME = "overlapped-file-output-appending",
               .RUN = &RUNONOVERLAPPEDFILEOUTPUT,
               .EARLIER = true,
               .APPENDONLY = true},
    LAUNCHMODE{.NAME = "overlapped-file-output-and-error",
               .RUN = &RUNONOVERLAPPEDFILEOUTPUT,
               .EARLIER = true,
               .AFTERHEADER = true,
               .ERRORTOO = true},
    LAUNCHMODE{.NAME = "console-ansi", .RUN = &RUNONANSICONSOLE},
};

}  // namespace

int main(int ARGC, char** ARGV) {
  const std::string_view BEHAVIOUR = ARGC > 1 ? ARGV[1] : "";
  if (BEHAVIOUR == "console-probe") {
    ExitProcess(PROBECONSOLE());
  }
  if (ARGC != 3) {
    std::fprintf(stderr, "usage: winlaunch MODE PROGRAM\n");
    return 2;
  }
  // The program's name is ASCII.
  const std::string_view PROGRAM = ARGV[2];
  const std::wstring COMMAND =
      L"\"" + std::wstring(PROGRAM.begin(), PROGRAM.end()) + L"\"";
  for (const LAUNCHMODE& MODE : MODES) {
    if (MODE.NAME == BEHAVIOUR) {
      ExitProcess(MODE.RUN(COMMAND, MODE));
    }
  }
  std::fprintf(stderr, "winlaunch: no mode %s\n", ARGV[1]);
  return 2;
}
