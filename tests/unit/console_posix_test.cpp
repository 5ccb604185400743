// The console on POSIX systems: devices, signals and limits that only they
// have.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <vector>

#include "console/console.h"
#include "streams.h"

namespace {

using testing::ExitedWithCode;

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

// The failures that these devices and limits bring about. Under
// AddressSanitizer an allocation that cannot be had ends the process in the
// sanitizer instead of throwing, and the sanitizer's shadow memory does not
// fit under an address-space limit, so memory running out is left out.
std::vector<FAILURECASE> POSIXFAILURES() {
  std::vector<FAILURECASE> CASES{
      {"WriteToAFullDevice",
       [] { MOVEDESCRIPTOR(open("/dev/full", O_WRONLY), STDOUT_FILENO); },
       [] { WRITELINE("lost"); }, 101},
      {"WriteToAClosedOutput", [] { close(STDOUT_FILENO); }, CLEARSCREEN, 101},
  };
  if (!UNDERADDRESSSANITIZER) {
    CASES.push_back(
        {"LineThatOutgrowsMemory",
         [] {
           // An address space of 512 MiB, and a line without end.
           const rlimit LIMIT{.rlim_cur = 512U << 20U, .rlim_max = 512U << 20U};
           ASSERT_EQ(setrlimit(RLIMIT_AS, &LIMIT), 0);
           MOVEDESCRIPTOR(open("/dev/zero", O_RDONLY), STDIN_FILENO);
         },
         READANSWER, 203});
  }
  return CASES;
}

INSTANTIATE_TEST_SUITE_P(POSIX, FAILUREDeathTest,
                         testing::ValuesIn(POSIXFAILURES()),
                         [](const testing::TestParamInfo<FAILURECASE>& INFO) {
                           return INFO.param.NAME;
                         });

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
