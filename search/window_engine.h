// The thread engine of a run. Windows are searched in batches of consecutive
// windows: the worker threads first count a batch's windows (in runs of consecutive
// windows, so that each sieve carries on), then, when the run asks for it, sieve
// the batch's hits deeper together (DeepSieveStage), then member-test its windows
// in ascending order, a window at a time, while the calling thread hands the finds
// and finished windows on strictly in ascending order, so that the output is the
// single-threaded run's whatever the number of threads. Once every window of a
// batch is being tested, the next batch is counted.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "search/chunk_policy.h"
#include "search/deep_sieve_stage.h"
#include "search/prime_table.h"
#include "search/window_executor.h"

class WindowWorker;

class WindowEngine : public WindowExecutor {
 public:
  // The run's table (built) and first origin, and the worker threads to use.
  WindowEngine(const PrimeTable& table, const mp_int& origin, int threads);
  ~WindowEngine() override;

  void search(const RunRequest& request, const std::atomic<bool>& stop, const WindowHandlers& handlers) override;
  SearchCounts counts() const override;
  uint64_t sieve_depth() const override { return depth_.load(std::memory_order_relaxed); }

 private:
  struct Run;
  void work(Run& run, WindowWorker& worker, DeepSieveScratch& scratch);
  void coordinate(Run& run, const WindowHandlers& handlers);
  void add_counts(const SearchCounts& counts);
  int64_t deep_batch_windows(double run_seconds, int64_t table_windows);

  const PrimeTable& table_;
  const mp_int& origin_;
  int threads_;
  // One worker per thread, kept from one search to the next (a cluster worker
  // searches chunk after chunk): its sieve then carries on or is placed, never
  // built again. Made anew when the divisors change.
  std::vector<std::unique_ptr<WindowWorker>> workers_;
  DivisorRange divisors_;
  // The batch sizes, from the time per window measured over every search so far: of
  // batches at table depth, and of deep-sieved ones.
  ChunkPolicy batches_;
  ChunkPolicy deep_batches_;
  DeepSieveStage deep_;
  std::vector<DeepSieveScratch> scratch_;  // one per worker
  std::atomic<uint64_t> depth_{0};         // of the batch being tested
  double batch_sieve_seconds_ = 0;         // the threads' time of the last batch's sieving
  mutable std::mutex counts_mutex_;
  SearchCounts counts_;  // of the current or last search
};
