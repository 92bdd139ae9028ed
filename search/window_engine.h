// The thread engine of a run: worker threads take chunks of consecutive windows
// from a shared counter in ascending order, count and test them, and the calling
// thread hands their finds on strictly in ascending order, so that the output is
// the single-threaded run's, whatever the number of threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "search/member_test.h"

class WindowEngine {
 public:
  struct Handlers {
    // The next find in order; answers whether the run goes on.
    std::function<bool(const FoundQuadruplet&)> find;
    // The next window finished in order; answers whether the run goes on.
    std::function<bool(int64_t window)> window_finished;
    // Called about every PUMP_INTERVAL_SECONDS while the run waits.
    std::function<void()> pump;
  };

  // stop: the run's abort flag, read by every thread; the engine never sets it.
  WindowEngine(const PrimeTable& table, const mp_int& origin, DivisorRange divisors, int threads,
               const std::atomic<bool>& stop);

  // Runs windows first_window, first_window + 1, .. (below end_window when it is
  // above 0) until a handler answers false, the stop flag is set or the windows
  // run out; the handlers run on the calling thread. Returns once every worker
  // thread has ended; the first error of any worker is rethrown then, and nothing
  // is handed on after it.
  void run(int64_t first_window, int64_t end_window, const Handlers& handlers);

  // Counters of all workers so far: hits, and the member tests' counts.
  int64_t hits() const { return hits_.load(std::memory_order_relaxed); }
  MemberTest::Counts counts() const;

 private:
  const PrimeTable& table_;
  const mp_int& origin_;
  DivisorRange divisors_;
  int threads_;
  const std::atomic<bool>& stop_;
  std::atomic<int64_t> hits_{0};
  std::atomic<int64_t> tested_{0};
  std::atomic<int64_t> fermat_tests_{0};
  std::atomic<int64_t> fermat_passes_{0};
};
