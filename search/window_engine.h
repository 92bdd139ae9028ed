// The thread engine of a run: worker threads take the tasks of the run's batches
// (task_queue.h: counting, deep sieving, member tests; batch_planner.h sizes them)
// while the calling thread hands the finds and finished windows on strictly in
// ascending order, so that the output is the single-threaded run's whatever the
// number of threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "search/batch_planner.h"
#include "search/deep_sieve_stage.h"
#include "search/prime_table.h"
#include "search/task_queue.h"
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
  // Between searches: the windows the planner would give a deep batch begun now, at
  // the run's age and with all it has measured (0 when it would begin a batch at
  // table depth). A cluster worker asks for its next chunk this long.
  int64_t next_deep_batch_windows() const;

 private:
  struct Run;
  void work(Run& run, WindowWorker& worker, DeepSieveScratch& scratch);
  bool perform(Run& run, WindowWorker& worker, DeepSieveScratch& scratch, const Task& task, TaskResult& result);
  void coordinate(Run& run, const WindowHandlers& handlers);
  void add_counts(const SearchCounts& counts);

  const PrimeTable& table_;
  const mp_int& origin_;
  int threads_;
  // One worker per thread, kept from one search to the next (a cluster worker
  // searches chunk after chunk): its sieve then carries on or is placed, never
  // built again. Made anew when the divisors or the kind of sieve change.
  std::vector<std::unique_ptr<WindowWorker>> workers_;
  DivisorRange divisors_;
  WindowSieveKind window_sieve_ = WindowSieveKind::class_sieve;
  // Kept over every search: what the planner measured, and the deep sieve's store.
  BatchPlanner planner_;
  DeepSieveStage deep_;
  std::vector<DeepSieveScratch> scratch_;  // one per worker
  std::atomic<uint64_t> depth_{0};         // of the batch being tested
  // The run's age is counted from the engine's first search, so that a run split
  // into searches (a cluster worker's chunks) plans its batches as one run would.
  std::chrono::steady_clock::time_point first_search_{};
  mutable std::mutex counts_mutex_;
  SearchCounts counts_;  // of the current or last search
};
