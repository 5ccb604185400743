// The console operations on the process's real standard streams.
#include "console/console.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

std::string ANSWER;

namespace {

using testing::ExitedWithCode;
using testing::StartsWith;

// Makes TARGET refer to what FROM refers to and gives up FROM; a run whose
// standard streams were closed may get them back as new descriptors.
void MOVEDESCRIPTOR(int FROM, int TARGET) {
  if (FROM != TARGET) {
    dup2(FROM, TARGET);
    close(FROM);
  }
}

// Runs WRITES with standard output going to a fresh temporary file and
// returns every byte that they wrote.
std::string CAPTUREOUTPUT(const std::function<void()>& WRITES) {
  std::fflush(stdout);
  std::FILE* FILE = std::tmpfile();
  const int SAVED = dup(STDOUT_FILENO);
  dup2(fileno(FILE), STDOUT_FILENO);
  WRITES();
  dup2(SAVED, STDOUT_FILENO);
  close(SAVED);
  std::string WRITTEN;
  std::rewind(FILE);
  for (int BYTE = std::fgetc(FILE); BYTE != EOF; BYTE = std::fgetc(FILE)) {
    WRITTEN.push_back(static_cast<char>(BYTE));
  }
  std::fclose(FILE);
  return WRITTEN;
}

// Makes standard input a pipe holding BYTES; its writing end stays open when
// KEEPOPEN is set, so that the input does not end after them.
void FEEDINPUT(const std::string& BYTES, bool KEEPOPEN = false) {
  int ENDS[2];
  ASSERT_EQ(pipe(ENDS), 0);
  ASSERT_EQ(write(ENDS[1], BYTES.data(), BYTES.size()),
            static_cast<ssize_t>(BYTES.size()));
  if (!KEEPOPEN) {
    close(ENDS[1]);
  }
  MOVEDESCRIPTOR(ENDS[0], STDIN_FILENO);
}

// Makes standard output the file at PATH.
void SENDOUTPUTTO(const char* PATH) {
  MOVEDESCRIPTOR(open(PATH, O_WRONLY), STDOUT_FILENO);
}

// Limits the address space of the process to BYTES.
void LIMITMEMORY(rlim_t BYTES) {
  const rlimit LIMIT{.rlim_cur = BYTES, .rlim_max = BYTES};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &LIMIT), 0);
}

struct WRITECASE {
  const char* NAME;
  std::function<void()> WRITES;
  std::string EXPECTED;
};

void PrintTo(const WRITECASE& CASE, std::ostream* OUT) { *OUT << CASE.NAME; }

class WRITING : public testing::TestWithParam<WRITECASE> {};

TEST_P(WRITING, WritesExactlyTheBytesOfItsParts) {
  EXPECT_EQ(CAPTUREOUTPUT(GetParam().WRITES), GetParam().EXPECTED);
}

INSTANTIATE_TEST_SUITE_P(
    CONSOLE, WRITING,
    testing::Values(
        WRITECASE{"EmptyLine", [] { WRITELINE(); }, "\n"},
        WRITECASE{"Text", [] { WRITELINE("correct"); }, "correct\n"},
        WRITECASE{"TextKeptByteForByte", [] { WRITELINE("D. CASE OF "); },
                  "D. CASE OF \n"},
        WRITECASE{"ScoreLine",
                  [] { WRITELINE("Congrats you have ", 27, " out of 30"); },
                  "Congrats you have 27 out of 30\n"},
        WRITECASE{"Zero", [] { WRITELINE(0); }, "0\n"},
        WRITECASE{"Negative", [] { WRITELINE(-1); }, "-1\n"},
        WRITECASE{"SmallestInteger", [] { WRITELINE(INT32_MIN); },
                  "-2147483648\n"},
        WRITECASE{"LargestInteger", [] { WRITELINE(INT32_MAX); },
                  "2147483647\n"},
        WRITECASE{"TextLongerThanALine",
                  [] { WRITELINE("<", std::string(10000, 'x'), ">"); },
                  "<" + std::string(10000, 'x') + ">\n"},
        WRITECASE{"PromptWithoutLineBreak",
                  [] { WRITEPROMPT("Would you like to play again, yes/no?"); },
                  "Would you like to play again, yes/no?"},
        WRITECASE{"ClearScreen", [] { CLEARSCREEN(); },
                  std::string(300, '\n')}),
    [](const testing::TestParamInfo<WRITECASE>& INFO) {
      return INFO.param.NAME;
    });

TEST(CONSOLEDEATH, WriteToAFullDeviceEndsTheRunWithCode101) {
  EXPECT_EXIT(
      {
        SENDOUTPUTTO("/dev/full");
        WRITELINE("lost");
      },
      ExitedWithCode(101), StartsWith("Runtime error 101 at $"));
}

TEST(CONSOLEDEATH, WriteToAClosedOutputEndsTheRunWithCode101) {
  EXPECT_EXIT(
      {
        close(STDOUT_FILENO);
        CLEARSCREEN();
      },
      ExitedWithCode(101), StartsWith("Runtime error 101 at $"));
}

TEST(CONSOLEDEATH, ReadsLinesDeliveredTogetherOnePerCallThenEndsQuietly) {
  EXPECT_EXIT(
      {
        FEEDINPUT("one\ntwo\r\nthree\rlast");
        for (const char* EXPECTED : {"one", "two", "three", "last"}) {
          READANSWER();
          if (ANSWER != EXPECTED) {
            std::_Exit(1);
          }
        }
        READANSWER();
        std::_Exit(2);
      },
      ExitedWithCode(0), "^$");
}

TEST(CONSOLEDEATH, AnswersALineEndedByCarriageReturnWhileTheInputStaysOpen) {
  EXPECT_EXIT(
      {
        FEEDINPUT("b\r", true);
        alarm(5);
        READANSWER();
        std::_Exit(ANSWER == "b" ? 0 : 1);
      },
      ExitedWithCode(0), "");
}

TEST(CONSOLEDEATH, ControlZEndsTheInputAfterTheTextBeforeIt) {
  EXPECT_EXIT(
      {
        FEEDINPUT(
            "ab\x1a"
            "cd\n");
        READANSWER();
        if (ANSWER != "ab") {
          std::_Exit(1);
        }
        READANSWER();
        std::_Exit(2);
      },
      ExitedWithCode(0), "^$");
}

TEST(CONSOLEDEATH, RejectedReadEndsTheRunWithTheSystemsErrorNumber) {
  EXPECT_EXIT(
      {
        close(STDIN_FILENO);
        READANSWER();
      },
      ExitedWithCode(EBADF), StartsWith("Runtime error 9 at $"));
}

TEST(CONSOLEDEATH, LineThatOutgrowsMemoryEndsTheRunWithCode203) {
  EXPECT_EXIT(
      {
        LIMITMEMORY(512U << 20U);
        MOVEDESCRIPTOR(open("/dev/zero", O_RDONLY), STDIN_FILENO);
        READANSWER();
      },
      ExitedWithCode(203), StartsWith("Runtime error 203 at $"));
}

}  // namespace
