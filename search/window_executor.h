// How the windows of a run get searched apart from the run controller's own thread:
// on worker threads of this process (WindowEngine) or on other processes (the
// cluster coordinator of norvane-mpi). Either way the finds come back strictly in
// ascending order, so that the output is that of the run on one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "search/member_test.h"

// What a run asks of an executor.
struct WindowRun {
  std::string start;  // the start text as the run reads it (a short one already replaced)
  DivisorRange divisors;
  int64_t first_window = 0;
  int64_t end_window = 0;  // 0: no end
};

struct WindowHandlers {
  // The next find in order; answers whether the run goes on.
  std::function<bool(const FoundQuadruplet&)> find;
  // The next window finished in order; answers whether the run goes on.
  std::function<bool(int64_t window)> window_finished;
  // Called about every PUMP_INTERVAL_SECONDS while the run waits.
  std::function<void()> pump;
};

class WindowExecutor {
 public:
  virtual ~WindowExecutor() = default;

  // Searches the windows of `run` until a handler answers false, `stop` is set or
  // the windows run out; the handlers run on the calling thread. Returns once all
  // its work has ended; the first error of any part is raised then, and nothing is
  // handed on after it.
  virtual void search(const WindowRun& run, const std::atomic<bool>& stop, const WindowHandlers& handlers) = 0;
  // Counters of all work so far.
  virtual MemberTest::Counts counts() const = 0;
};
