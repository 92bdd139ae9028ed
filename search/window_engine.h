// The thread engine of a run. Windows are searched in batches of consecutive
// windows: the worker threads first count a batch's windows (in runs of consecutive
// windows, so that each sieve carries on), then member-test its windows in
// ascending order, a window at a time, while the calling thread hands the finds and
// finished windows on strictly in ascending order, so that the output is the
// single-threaded run's whatever the number of threads. Once every window of a
// batch is being tested, the next batch is counted.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "search/chunk_policy.h"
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

 private:
  struct Run;
  void work(Run& run, WindowWorker& worker);
  void coordinate(Run& run, const WindowHandlers& handlers);
  void add_counts(const SearchCounts& counts);

  const PrimeTable& table_;
  const mp_int& origin_;
  int threads_;
  // One worker per thread, kept from one search to the next (a cluster worker
  // searches chunk after chunk): its sieve then carries on or is placed, never
  // built again. Made anew when the divisors change.
  std::vector<std::unique_ptr<WindowWorker>> workers_;
  DivisorRange divisors_;
  // The batch sizes, from the time per window measured over every search so far.
  ChunkPolicy batches_;
  mutable std::mutex counts_mutex_;
  SearchCounts counts_;  // of the current or last search
};
