// Fill rate of each random-fill path the CPU runs, next to memset of the same
// buffer, which is as fast as any fill can be.
#include "random_fill.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Registers a benchmark for each fill path that setRandomFillPath accepts, plus a memset baseline,
// each at 10 MiB and 4096 bytes. The selected path is shared state: main's probing changes it, so
// fillWithPath selects its own again before timing.
constexpr std::size_t blockBytes = 10 * 1024 * 1024;

void fillWithPath(benchmark::State& state, const char* path) {
  const auto n = static_cast<std::size_t>(state.range(0));
  if (!setRandomFillPath(path)) {
    state.SkipWithError("CPU lacks this path");
    return;
  }
  std::vector<std::uint8_t> buf(n);
  seedRandom(1);
  fillRandom(buf.data(), n);  // fault the pages in before timing
  for (auto _ : state) {
    fillRandom(buf.data(), n);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void fillWithMemset(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  // Writing 1 to each byte touches the pages before timing, as the untimed fill does in
  // fillWithPath.
  std::vector<std::uint8_t> buf(n, 1);
  int value = 0;
  for (auto _ : state) {
    std::memset(buf.data(), ++value & 0xff, n);
    // Makes the buffer count as used, so the compiler cannot drop the memset as a dead store.
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

}  // namespace

int main(int argc, char** argv) {
  // Copied before the loop below switches paths, so that the starting choice can be put back.
  const std::string best = randomFillPath();
  std::printf("default random fill path: %s\n", best.c_str());
  for (const char* path : {"avx512", "avx2", "portable"}) {
    if (!setRandomFillPath(path)) continue;
    benchmark::RegisterBenchmark((std::string("fillRandom/") + path).c_str(), fillWithPath, path)
        ->Arg(blockBytes)
        ->Arg(4096);
  }
  benchmark::RegisterBenchmark("memset", fillWithMemset)->Arg(blockBytes)->Arg(4096);
  setRandomFillPath(best.c_str());

  // Takes the library's own flags out of argv; whatever remains ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
