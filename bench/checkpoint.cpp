// The cost of a checkpoint: writing one atomically (temporary file, sync, rename,
// directory sync) for a run with 100 quadruplets of 2000 digits found, and that
// cost as a share of the default interval of 60 s (counter share_of_interval).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "cli/checkpoint.h"

namespace {

void BM_write_checkpoint(benchmark::State& state) {
  char dir[] = "/tmp/norvane-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const std::string path = std::string(dir) + "/run.checkpoint";
  Checkpoint checkpoint;
  checkpoint.arguments.start = std::string(1999, '1') + "0";
  checkpoint.arguments.count = 100;
  checkpoint.arguments.output = std::string(dir) + "/results.txt";
  checkpoint.totals.windows = 123456789;
  checkpoint.finds.assign(100, std::string(1999, '1') + "1");
  checkpoint.totals.found = 100;
  checkpoint.totals.seconds = 86400;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) write_checkpoint(path, checkpoint);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["share_of_interval"] = seconds / static_cast<double>(state.iterations()) / 60;
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace

BENCHMARK(BM_write_checkpoint)->Name("checkpoint/write_100_finds_of_2000_digits")->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
