// The recording platform layer: standard output is a list of writes, input
// gives what the test chose, and a failure ends the process with its code.
#include "recordingplatform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

std::vector<std::string> RECORDEDWRITES;
std::vector<std::uintptr_t> RECORDEDCHAIN;
std::vector<std::string> RECORDEDSOURCEPATHS;
INPUTREAD RECORDEDREAD;

const std::string_view LINEBREAKBYTES = "\n";
// Unlike any code that a test chooses for a read.
const std::uint32_t READFAULTCODE = 77;

void PREPARESTREAMS() noexcept {}

void PREPAREFILEADDRESSES() noexcept {}

void PREPARECALLCHAIN() noexcept {}

bool WRITEOUTPUT(std::string_view BYTES) noexcept {
  RECORDEDWRITES.emplace_back(BYTES);
  return true;
}

INPUTREAD READINPUT(std::span<char> /*BUFFER*/) noexcept {
  return RECORDEDREAD;
}

void WRITEERROR(std::string_view BYTES) noexcept {
  static_cast<void>(std::fwrite(BYTES.data(), 1, BYTES.size(), stderr));
  static_cast<void>(std::fflush(stderr));
}

std::uintptr_t CODEADDRESS(std::uintptr_t ADDRESS) noexcept { return ADDRESS; }

std::size_t CALLCHAIN(std::uintptr_t /*PLACE*/,
                      std::span<std::uintptr_t> FRAMES) noexcept {
  const std::size_t COUNT = std::min(RECORDEDCHAIN.size(), FRAMES.size());
  std::copy_n(RECORDEDCHAIN.begin(), COUNT, FRAMES.begin());
  return COUNT;
}

std::uintptr_t FILEADDRESS(std::uintptr_t RUNNINGADDRESS) noexcept {
  return RUNNINGADDRESS;
}

void FINDSOURCELINES(std::span<const std::uintptr_t> /*RETURNADDRESSES*/,
                     std::span<SOURCELINE> LINES) noexcept {
  for (std::size_t FRAME = 0;
       FRAME < std::min(LINES.size(), RECORDEDSOURCEPATHS.size()); ++FRAME) {
    if (!RECORDEDSOURCEPATHS[FRAME].empty()) {
      LINES[FRAME] = {.PATH = RECORDEDSOURCEPATHS[FRAME], .NUMBER = 7};
    }
  }
}

void ENDPROCESS(std::uint32_t CODE) noexcept {
  std::_Exit(static_cast<int>(CODE));
}
