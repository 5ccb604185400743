// The console on POSIX systems: devices, signals and limits that only they
// have.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "cases.h"
#include "console.h"
#include "streams.h"

namespace {

using testing::ExitedWithCode;
using testing::StartsWith;

// Whether the tests run under AddressSanitizer, as GCC and as clang tell it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UNDERADDRESSSANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UNDERADDRESSSANITIZER = true;
#else
constexpr bool UNDERADDRESSSANITIZER = false;
#endif
#else
constexpr bool UNDERADDRESSSANITIZER = false;
#endif

// The failures that these devices bring about.
std::vector<FAILURECASE> POSIXFAILURES() {
  return {
      {"WriteToAFullDevice",
       [] { MOVEDESCRIPTOR(open("/dev/full", O_WRONLY), STDOUT_FILENO); },
       [] { WRITELINE("lost"); }, 101},
      {"WriteToAClosedOutput", [] { close(STDOUT_FILENO); }, CLEARSCREEN, 101},
  };
}

// Whether a limit that the process sets on its own address space holds. Under
// qemu-user it does not: the emulator takes the call as done but leaves the
// limit unset, since it would bind the emulator's own memory as well.
bool ADDRESSLIMITHOLDS() {
  rlimit OLD{};
  if (getrlimit(RLIMIT_AS, &OLD) != 0) {
    return false;
  }
  // A limit that binds nothing, as large as rlim_t holds on 32-bit systems
  // too, but not the one in force.
  rlimit PROBE = OLD;
  PROBE.rlim_cur = std::min<rlim_t>(OLD.rlim_max, RLIM_INFINITY - 1);
  if (PROBE.rlim_cur == OLD.rlim_cur) {
    --PROBE.rlim_cur;
  }
  rlimit SET{};
  const bool HOLDS = setrlimit(RLIMIT_AS, &PROBE) == 0 &&
                     getrlimit(RLIMIT_AS, &SET) == 0 &&
                     SET.rlim_cur == PROBE.rlim_cur;
  static_cast<void>(setrlimit(RLIMIT_AS, &OLD));
  return HOLDS;
}

INSTANTIATE_TEST_SUITE_P(POSIX, FAILUREDeathTest,
                         testing::ValuesIn(POSIXFAILURES()),
                         CASES::CASENAME<FAILURECASE>);

TEST(MEMORYDeathTest, ALineThatOutgrowsMemoryEndsTheRunWith203) {
  if (UNDERADDRESSSANITIZER) {
    GTEST_SKIP() << "AddressSanitizer ends the process itself when an "
                    "allocation cannot be had, and its shadow memory does not "
                    "fit under an address-space limit";
  }
  if (!ADDRESSLIMITHOLDS()) {
    GTEST_SKIP() << "the process's own limit on its address space does not "
                    "hold here: qemu-user ignores a program's RLIMIT_AS (the "
                    "black-box test of memory running out sets the "
                    "emulator's own limit instead)";
  }
  // An address space of 512 MiB, and a line without end.
  const rlimit LIMIT{.rlim_cur = 512U << 20U, .rlim_max = 512U << 20U};
  EXPECT_EXIT(
      {
        ASSERT_EQ(setrlimit(RLIMIT_AS, &LIMIT), 0);
        MOVEDESCRIPTOR(open("/dev/zero", O_RDONLY), STDIN_FILENO);
        READANSWER();
      },
      ExitedWithCode(203), StartsWith("Runtime error 203 at $"));
}

TEST(READANSWERDeathTest,
     AnswersALineEndedByCarriageReturnWhileInputStaysOpen) {
  EXPECT_EXIT(
      {
        FEEDINPUT("b\r", true);
        alarm(5);  // a reader waiting for a line feed is ended by the alarm
        READANSWER();
        if (ANSWER != "b") {
          std::cerr << "the answer is " << testing::PrintToString(ANSWER)
                    << "\n";
        }
        std::_Exit(ANSWER == "b" ? 0 : 1);
      },
      ExitedWithCode(0), "^$");
}

}  // namespace
