// The console on POSIX systems: devices, signals and limits that only they
// have.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "console/console.h"
#include "streams.h"

namespace {

using testing::ExitedWithCode;
using testing::StartsWith;

// Limits the address space of the process to BYTES.
void LIMITMEMORY(rlim_t BYTES) {
  const rlimit LIMIT{.rlim_cur = BYTES, .rlim_max = BYTES};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &LIMIT), 0);
}

// Under AddressSanitizer an allocation that cannot be had ends the process
// in the sanitizer instead of throwing, and the sanitizer's shadow memory
// does not fit under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEMORYLIMITED = false;
#else
constexpr bool MEMORYLIMITED = true;
#endif

TEST(POSIXCONSOLEDEATH, WriteToAFullDeviceEndsTheRunWithCode101) {
  EXPECT_EXIT(
      {
        MOVEDESCRIPTOR(open("/dev/full", O_WRONLY), STDOUT_FILENO);
        WRITELINE("lost");
      },
      ExitedWithCode(101), StartsWith("Runtime error 101 at $"));
}

TEST(POSIXCONSOLEDEATH, WriteToAClosedOutputEndsTheRunWithCode101) {
  EXPECT_EXIT(
      {
        close(STDOUT_FILENO);
        CLEARSCREEN();
      },
      ExitedWithCode(101), StartsWith("Runtime error 101 at $"));
}

TEST(POSIXCONSOLEDEATH, AnswersALineEndedByCarriageReturnWhileInputStaysOpen) {
  EXPECT_EXIT(
      {
        FEEDINPUT("b\r", true);
        alarm(5);  // a reader waiting for a line feed is ended by the alarm
        READANSWER();
        std::_Exit(ANSWER == "b" ? 0 : 1);
      },
      ExitedWithCode(0), "");
}

TEST(POSIXCONSOLEDEATH, LineThatOutgrowsMemoryEndsTheRunWithCode203) {
  if (!MEMORYLIMITED) {
    GTEST_SKIP() << "memory cannot be limited under AddressSanitizer";
  }
  EXPECT_EXIT(
      {
        LIMITMEMORY(512U << 20U);
        MOVEDESCRIPTOR(open("/dev/zero", O_RDONLY), STDIN_FILENO);
        READANSWER();
      },
      ExitedWithCode(203), StartsWith("Runtime error 203 at $"));
}

}  // namespace
