// The thread engine of a run: worker threads take chunks of consecutive windows
// from a shared counter in ascending order, count and test them, and the calling
// thread hands their finds on strictly in ascending order, so that the output is
// the single-threaded run's, whatever the number of threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "search/window_executor.h"

class WindowWorker;

class WindowEngine : public WindowExecutor {
 public:
  // The run's table (built) and first origin, and the worker threads to use.
  WindowEngine(const PrimeTable& table, const mp_int& origin, int threads);
  ~WindowEngine() override;

  void search(const WindowRun& run, const std::atomic<bool>& stop, const WindowHandlers& handlers) override;
  MemberTest::Counts counts() const override;

 private:
  const PrimeTable& table_;
  const mp_int& origin_;
  int threads_;
  // One worker per thread, kept from one search to the next (a cluster worker
  // searches chunk after chunk): its sieve then carries on or is placed, never
  // built again. Made anew when the divisors change.
  std::vector<std::unique_ptr<WindowWorker>> workers_;
  DivisorRange divisors_;
  std::atomic<int64_t> hits_{0};
  std::atomic<int64_t> tested_{0};
  std::atomic<int64_t> fermat_tests_{0};
  std::atomic<int64_t> fermat_passes_{0};
};
