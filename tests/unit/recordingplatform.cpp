// The recording platform layer: standard output is a list of writes, input
// is always at its end, and a failure ends the process with its code.
#include "recordingplatform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/platform.h"

std::vector<std::string> RECORDEDWRITES;
std::vector<std::uintptr_t> RECORDEDCHAIN;
std::vector<std::string> RECORDEDSOURCEPATHS;

const std::string_view LINEBREAKBYTES = "\n";

void PREPARESTREAMS() noexcept {}

void PREPARECALLCHAIN() noexcept {}

void WRITEOUTPUT(std::string_view BYTES, const void* /*PLACE*/) {
  RECORDEDWRITES.emplace_back(BYTES);
}

std::size_t READINPUT(std::span<char> /*BUFFER*/, const void* /*PLACE*/) {
  return 0;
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
