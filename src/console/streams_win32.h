// The Win32 functions through which the standard streams reach the system on
// Windows, gathered in one table: the console makes these calls through
// SYSTEMCALLS alone, so that a test can stand a script of the results that
// Windows documents in for the system. Windows only.
#pragma once

#include <windows.h>

// One entry for each Win32 function that the console's reading and writing
// call, of that function's own type.
struct WIN32CALLS {
  decltype(&::GetStdHandle) GETSTDHANDLE;
  decltype(&::GetConsoleMode) GETCONSOLEMODE;
  decltype(&::GetNamedPipeInfo) GETNAMEDPIPEINFO;
  decltype(&::GetFileType) GETFILETYPE;
  decltype(&::GetACP) GETACP;
  decltype(&::ReadConsoleW) READCONSOLE;
  decltype(&::ReadFile) READFILE;
  decltype(&::WriteFile) WRITEFILE;
  decltype(&::GetOverlappedResult) GETOVERLAPPEDRESULT;
  decltype(&::WideCharToMultiByte) WIDETOMULTIBYTE;
  decltype(&::Sleep) SLEEP;
};

// The functions that the console calls: the system's own unless a test has
// replaced them. What the console learns of a standard handle it keeps only
// while GETSTDHANDLE gives that same handle.
extern WIN32CALLS SYSTEMCALLS;
