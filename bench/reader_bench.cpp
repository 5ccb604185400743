// Throughput of the line reader on one very long line and on many short ones,
// fed from memory in the blocks that standard input would deliver.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "linereader.h"

namespace {

// Hands out STREAM block by block, like a file on standard input.
struct MEMORYINPUT {
  std::string_view STREAM;

  std::size_t operator()(std::span<char> BLOCK) {
    const std::size_t TAKEN = std::min(STREAM.size(), BLOCK.size());
    STREAM.copy(BLOCK.data(), TAKEN);
    STREAM.remove_prefix(TAKEN);
    return TAKEN;
  }
};

void READALL(benchmark::State& STATE, const std::string& STREAM) {
  std::string LINE;
  std::size_t LINES = 0;
  for (auto _ : STATE) {
    const auto READER = std::make_unique<LINEREADER>();
    MEMORYINPUT SOURCE{STREAM};
    while (READLINE(*READER, LINE, SOURCE)) {
      ++LINES;
    }
    benchmark::DoNotOptimize(LINE.data());
  }
  STATE.SetBytesProcessed(static_cast<std::int64_t>(STATE.iterations()) *
                          static_cast<std::int64_t>(STREAM.size()));
  STATE.counters["lines"] = benchmark::Counter(static_cast<double>(LINES),
                                               benchmark::Counter::kIsRate);
}

void LONGANSWER(benchmark::State& STATE) {
  const std::string STREAM = std::string(64U << 20U, 'x') + "\n";
  READALL(STATE, STREAM);
}

void SHORTLINES(benchmark::State& STATE) {
  std::string STREAM;
  for (int LINE = 0; LINE < 1'000'000; ++LINE) {
    STREAM += (LINE % 3 == 0) ? "D\r\n" : "for to do\n";
  }
  READALL(STATE, STREAM);
}

}  // namespace

BENCHMARK(LONGANSWER)->Unit(benchmark::kMillisecond);
BENCHMARK(SHORTLINES)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
