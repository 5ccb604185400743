// Redirection of the test process's own standard streams, so that the
// console operations can be run on real files and pipes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "cases.h"
#include "console.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// The error code of a read from a standard input that has been closed.
#ifdef _WIN32
inline constexpr int CLOSEDINPUTERROR = 6;  // ERROR_INVALID_HANDLE
#else
inline constexpr int CLOSEDINPUTERROR = EBADF;
#endif

// RESULT, the outcome of the descriptor call CALL; a call that failed ends
// the test program, whose own streams may then be anywhere.
inline int CHECKED(int RESULT, const char* CALL) {
  if (RESULT < 0) {
    std::perror(CALL);
    std::abort();
  }
  return RESULT;
}

// Makes TARGET refer to what FROM refers to and gives up FROM. (A test run
// whose standard streams were closed may get them back as new descriptors.)
// The console then learns the standard streams anew, as it does at the start
// of main.
inline void MOVEDESCRIPTOR(int FROM, int TARGET) {
  CHECKED(FROM, "open");
  if (FROM != TARGET) {
    CHECKED(dup2(FROM, TARGET), "dup2");
    CHECKED(close(FROM), "close");
  }
  PREPARECONSOLE();
}

// Closes standard input; the console then finds it closed.
inline void CLOSEINPUT() {
  close(0);
  PREPARECONSOLE();
}

// While it lives, the standard descriptor STANDARD refers to what DESCRIPTOR
// refers to; then to what it referred to before, however the scope is left.
// The console learns the standard streams anew at both ends.
class REDIRECTION {
 public:
  REDIRECTION(int DESCRIPTOR, int STANDARD)
      : TARGET(STANDARD), SAVED(CHECKED(dup(STANDARD), "dup")) {
    CHECKED(dup2(DESCRIPTOR, STANDARD), "dup2");
    PREPARECONSOLE();
  }
  ~REDIRECTION() {
    CHECKED(dup2(SAVED, TARGET), "dup2");
    CHECKED(close(SAVED), "close");
    PREPARECONSOLE();
  }
  REDIRECTION(const REDIRECTION&) = delete;
  REDIRECTION& operator=(const REDIRECTION&) = delete;
  REDIRECTION(REDIRECTION&&) = delete;
  REDIRECTION& operator=(REDIRECTION&&) = delete;

 private:
  int TARGET;
  int SAVED;
};

// Runs WRITES with standard output going to a fresh temporary file and
// returns every byte that they wrote.
inline std::string CAPTUREOUTPUT(const std::function<void()>& WRITES) {
  std::fflush(stdout);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> CAPTURE(std::tmpfile(),
                                                                std::fclose);
  if (CAPTURE == nullptr) {
    std::perror("tmpfile");
    std::abort();
  }
  {
    const REDIRECTION TOCAPTURE(fileno(CAPTURE.get()), 1);
    WRITES();
  }
  std::string WRITTEN;
  std::rewind(CAPTURE.get());
  for (int CHARACTER = std::fgetc(CAPTURE.get()); CHARACTER != EOF;
       CHARACTER = std::fgetc(CAPTURE.get())) {
    WRITTEN.push_back(static_cast<char>(CHARACTER));
  }
  return WRITTEN;
}

// Makes standard input a pipe holding BYTES; its writing end stays open when
// KEEPOPEN is set, so that the input does not end after them.
inline void FEEDINPUT(const std::string& BYTES, bool KEEPOPEN = false) {
  int ENDS[2];
#ifdef _WIN32
  ASSERT_EQ(_pipe(ENDS, 65536, O_BINARY), 0);
#else
  ASSERT_EQ(pipe(ENDS), 0);
#endif
  ASSERT_EQ(write(ENDS[1], BYTES.data(), static_cast<unsigned>(BYTES.size())),
            static_cast<int>(BYTES.size()));
  if (!KEEPOPEN) {
    close(ENDS[1]);
  }
  MOVEDESCRIPTOR(ENDS[0], 0);
}

// Makes standard output the null device opened for reading only, so that
// every write to it is refused.
inline void SENDOUTPUTNOWHERE() {
#ifdef _WIN32
  MOVEDESCRIPTOR(open("NUL", O_RDONLY), 1);
#else
  MOVEDESCRIPTOR(open("/dev/null", O_RDONLY), 1);
#endif
}

// A way for the console to fail: what the test sets up, the operation that
// then fails, and the code that the run must end with and report.
struct FAILURECASE {
  const char* NAME;
  std::function<void()> SETUP;
  std::function<void()> OPERATION;
  int CODE;
};

using CASES::PrintTo;

// The failures of the console, each in a process of its own; the cases are
// instantiated by the files of the platforms that have them.
class FAILUREDeathTest : public testing::TestWithParam<FAILURECASE> {};
