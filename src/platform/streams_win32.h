// The Win32 functions through which the standard streams reach the system on
// Windows, gathered in one table: streams_win32.cpp makes these calls through
// SYSTEMCALLS alone, so that a test can stand a script of the results that
// Windows documents in for the system. Windows only.
#pragma once

#include <windows.h>
#include <winternl.h>

// One entry for each function of the system that the console's reading and
// writing call, Win32's and ntdll's, of that function's own type.
struct WIN32CALLS {
  decltype(&::GetStdHandle) GETSTDHANDLE;
  decltype(&::NtQueryInformationFile) QUERYINFORMATIONFILE;
  // CompareObjectHandles, which no import library of mingw-w64's links: the
  // system's is found while the program runs.
  BOOL(WINAPI* COMPAREOBJECTHANDLES)(HANDLE, HANDLE);
  decltype(&::GetConsoleMode) GETCONSOLEMODE;
  decltype(&::GetFileType) GETFILETYPE;
  decltype(&::GetNamedPipeInfo) GETNAMEDPIPEINFO;
  decltype(&::PeekNamedPipe) PEEKNAMEDPIPE;
  decltype(&::ClearCommError) CLEARCOMMERROR;
  decltype(&::GetACP) GETACP;
  decltype(&::ReadConsoleW) READCONSOLE;
  decltype(&::ReadFile) READFILE;
  decltype(&::WriteFile) WRITEFILE;
  decltype(&::CreateEventW) CREATEEVENT;
  decltype(&::GetOverlappedResult) GETOVERLAPPEDRESULT;
  decltype(&::SetFilePointerEx) SETFILEPOINTEREX;
  decltype(&::WideCharToMultiByte) WIDETOMULTIBYTE;
  decltype(&::GetTickCount64) GETTICKCOUNT;
  decltype(&::Sleep) SLEEP;
  decltype(&::CreateWaitableTimerExW) CREATEWAITABLETIMER;
  decltype(&::SetWaitableTimer) SETWAITABLETIMER;
  decltype(&::WaitForSingleObject) WAITFORSINGLEOBJECT;
};

// The functions that the console calls: the system's own unless a test has
// replaced them. PREPARESTREAMS asks them what each standard handle is; a
// test that replaces them calls PREPARESTREAMS again, which learns the
// handles afresh and drops any console input carried over from an earlier
// read, and the timer of earlier pauses.
extern WIN32CALLS SYSTEMCALLS;
