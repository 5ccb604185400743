// Fuzzes the line reader: any input bytes, delivered in any pieces, must give
// the lines that the reading rules give when applied to the whole stream at
// once.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "linereader.h"

namespace {

// The reading rules, over a whole stream: LF, CR LF or a lone CR ends a line,
// byte 26 ends the input, and a last line without an ending counts unless it
// is empty.
std::vector<std::string> MODELLINES(std::string_view STREAM) {
  std::vector<std::string> LINES;
  std::string LINE;
  for (std::size_t POSITION = 0; POSITION < STREAM.size(); ++POSITION) {
    const char CHARACTER = STREAM[POSITION];
    if (CHARACTER == '\x1a') {
      break;
    }
    if (CHARACTER != '\n' && CHARACTER != '\r') {
      LINE += CHARACTER;
      continue;
    }
    LINES.push_back(LINE);
    LINE.clear();
    if (CHARACTER == '\r' && POSITION + 1 < STREAM.size() &&
        STREAM[POSITION + 1] == '\n') {
      ++POSITION;
    }
  }
  if (!LINE.empty()) {
    LINES.push_back(LINE);
  }
  return LINES;
}

// Hands out the stream in pieces of the given sizes, in turn, then the end
// of input; traps when it is asked for more after that.
struct PIECEWISEINPUT {
  std::string_view STREAM;
  std::vector<std::size_t> PIECES;
  std::size_t NEXTPIECE = 0;
  bool ENDED = false;

  std::size_t operator()(std::span<char> BLOCK) {
    if (ENDED) {
      __builtin_trap();  // read again after the end of input
    }
    if (STREAM.empty()) {
      ENDED = true;
      return 0;
    }
    std::size_t TAKEN = STREAM.size();
    if (!PIECES.empty()) {
      TAKEN = std::min(TAKEN, PIECES[NEXTPIECE++ % PIECES.size()]);
    }
    TAKEN = std::min(TAKEN, BLOCK.size());
    STREAM.copy(BLOCK.data(), TAKEN);
    STREAM.remove_prefix(TAKEN);
    return TAKEN;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* DATA,
                                      std::size_t LENGTH) {
  FuzzedDataProvider PROVIDER(DATA, LENGTH);
  PIECEWISEINPUT SOURCE;
  const auto PIECECOUNT = PROVIDER.ConsumeIntegralInRange<std::size_t>(0, 8);
  for (std::size_t PIECE = 0; PIECE < PIECECOUNT; ++PIECE) {
    SOURCE.PIECES.push_back(
        PROVIDER.ConsumeIntegralInRange<std::size_t>(1, 64));
  }
  const std::string STREAM = PROVIDER.ConsumeRemainingBytesAsString();
  SOURCE.STREAM = STREAM;

  const auto READER = std::make_unique<LINEREADER>();
  std::vector<std::string> LINES;
  std::string LINE;
  while (READLINE(*READER, LINE, SOURCE)) {
    if (LINE.find_first_of(std::string_view("\n\r\x1a", 3)) !=
        std::string::npos) {
      __builtin_trap();  // a line ending inside a line
    }
    LINES.push_back(LINE);
  }
  if (!LINE.empty() || LINES != MODELLINES(STREAM)) {
    __builtin_trap();  // a line lost, invented or changed
  }
  return 0;
}
