// How the windows of a run get searched: on the calling thread, one window after
// another (CallingThreadExecutor, the window's run), on worker threads of this
// process (WindowEngine) or on other processes (the cluster coordinator of
// norvane-mpi). Every way hands the finds back strictly in ascending order, so that
// the output is that of the run on one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "search/finished_ranges.h"
#include "search/found_quadruplet.h"
#include "search/run_request.h"
#include "search/search_counts.h"
#include "search/search_events.h"

struct WindowHandlers {
  // The next find in order; answers whether the run goes on.
  std::function<bool(const FoundQuadruplet&)> find;
  // The next window finished in order, with the work of the windows it ends (a
  // range finished as a whole is counted with its last window, the others with
  // none); answers whether the run goes on.
  std::function<bool(int64_t window, const SearchCounts& counts)> window_finished;
  // Called about every PUMP_INTERVAL_SECONDS while the run waits, and between the
  // member tests of the run on the calling thread.
  std::function<void()> pump;
  // Scan steps passed by the run on the calling thread (the others pass none).
  std::function<void(const ScanSteps& steps)> scanned;
  // When set, the Fermat tests of the next window finished in order, just before
  // its window_finished (RunRequest::fermat_tests); executors that cannot record
  // them leave it uncalled.
  std::function<void(int64_t window, const FermatRecords& tests)> tests;
};

class WindowExecutor {
 public:
  virtual ~WindowExecutor() = default;

  // Searches the windows request.first_window, .. (below request.end_window when
  // that is set) until a handler answers false, `stop` is set or the windows run
  // out; the handlers run on the calling thread. Returns once all its work has
  // ended; the first error of any part is raised then, and nothing is handed on
  // after it.
  virtual void search(const RunRequest& request, const std::atomic<bool>& stop, const WindowHandlers& handlers) = 0;
  // The work of the current or last search so far, finished in order or not.
  virtual SearchCounts counts() const = 0;
  // The largest prime the hits are sieved with now (0: the table's).
  virtual uint64_t sieve_depth() const { return 0; }
  // In a handler, or once search has returned: the windows finished from the
  // lowest one not yet handed on, with their work and finds (finished_ranges.h).
  // An executor whose windows finish close to the order keeps none.
  virtual FinishedRanges finished_ahead() const { return {}; }
};
