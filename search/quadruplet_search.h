// The run controller of the quadruplet search: the core's one interface to its
// front ends. A front end hands it a run request and receives the run's typed
// events (search_events.h). A run reads its start and has its windows searched by a
// window executor: on the calling thread (CallingThreadExecutor, the window's run)
// or on worker threads (WindowEngine), over the shared prime table it builds, or on
// other processes (an executor of the request's, which build their own). Every way
// gives the same finds in the same order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "mp/mp_number.h"
#include "search/run_request.h"
#include "search/search_events.h"
#include "search/window_executor.h"

class PrimeTable;
class WindowEngine;

class QuadrupletSearch {
 public:
  QuadrupletSearch();
  ~QuadrupletSearch();
  QuadrupletSearch(const QuadrupletSearch&) = delete;
  QuadrupletSearch& operator=(const QuadrupletSearch&) = delete;

  // Runs the search of `request` to its end, telling `events` on this thread. Any
  // error, of the search or of an event handler, ends the run with an error event;
  // only what events.ended throws (which it must not) reaches the caller.
  void run(const RunRequest& request, SearchEvents& events);
  // Builds the table a run of `request` needs, ahead of the run (which then keeps
  // it when the request says so): a cluster worker does so when it is set up, so
  // that its chunks are timed without the build. The build polls events.progress
  // between its blocks and ends early, answering false, when stop() is called in
  // there. Errors are thrown.
  bool prepare(const RunRequest& request, SearchEvents& events);
  // Ends the active run at its next check (without effect while none is active).
  // Safe to call from a signal handler and from any thread.
  void stop() { stopped_.store(true); }
  bool running() const { return active_.load(); }
  // The progress of the active run (or the last one); read it on the thread that
  // runs it, between events.
  const SearchProgress& progress() const { return progress_; }
  // A run is active and asked to stop.
  bool stop_requested() const { return active_.load() && stopped_.load(); }
  // Once a run on worker threads has ended: the windows a deep batch begun now
  // would hold (WindowEngine::next_deep_batch_windows; 0 otherwise).
  int64_t next_deep_batch_windows() const;

 private:
  RunEnd search(const RunRequest& request, SearchEvents& events);
  bool prepare_table(const mp_int& origin, const RunRequest& request, SearchEvents& events);
  void search_with(WindowExecutor& executor, const RunRequest& request, SearchEvents& events);
  bool windows_remain(const RunRequest& request) const;
  void add_find(const FoundQuadruplet& quadruplet, SearchEvents& events);
  void finish_window(const SearchCounts& work, SearchEvents& events);

  std::atomic<bool> stopped_{true};  // no run, or the stop request of the active run
  std::atomic<bool> active_{false};  // a run is in progress
  SearchProgress progress_;          // of the active run
  SearchCounts windows_work_;        // the work of its windows finished in order
  // The table of the last run, built for table_origin_ (allocated by the first run
  // that needs one), and the thread engine over it.
  std::unique_ptr<PrimeTable> table_;
  mp_number table_origin_;
  std::unique_ptr<WindowEngine> engine_;
  int engine_threads_ = 0;
};
