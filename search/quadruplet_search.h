// The run controller of the quadruplet search: the search button, the texts of a
// run, its refresh rule and errors, and the output of finds in ascending order. A
// run reads its inputs from the front end, builds the shared prime table and then
// searches window after window, on the calling thread (the window's run, which
// pumps the front end's events) or on worker threads (WindowEngine).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "mp/mp_types.h"
#include "search/member_test.h"
#include "search/prime_table.h"
#include "search/search_front_end.h"
#include "search/window_executor.h"

class QuadrupletSearch {
 public:
  explicit QuadrupletSearch(SearchFrontEnd& front_end);
  QuadrupletSearch(const QuadrupletSearch&) = delete;
  QuadrupletSearch& operator=(const QuadrupletSearch&) = delete;

  // The search button: starts a whole run (returning when it ends), or, when a run
  // is active, requests its abort and returns at once.
  void Button1Click();
  // Sets the stop flag: idle when no run is active, an abort request during a run.
  // Safe to call from a signal handler and from any thread.
  void stop() { stopped_.store(true); }
  bool running() const { return active_; }
  const SearchProgress& progress() const { return progress_; }

  // Worker threads of the following runs; 1 (the default) searches on the calling
  // thread, as the window does.
  void set_threads(int threads) { threads_ = threads < 1 ? 1 : threads; }
  // Runs end once this many windows are finished (0: no limit).
  void set_window_limit(int64_t windows) { window_limit_ = windows; }
  // The next run continues an earlier one: it starts at window first_window (with
  // the same start), counts the `found` quadruplets written before towards the
  // wanted ones, and its time includes seconds_before.
  void set_resume(int64_t first_window, int32_t found, double seconds_before) {
    resume_window_ = first_window;
    resume_found_ = found;
    resume_seconds_ = seconds_before;
  }

  // Runs search their windows through this executor (owned by the caller, which
  // sees to its tables) instead of this process's table and threads; nullptr:
  // their own.
  void set_executor(WindowExecutor* executor) { executor_ = executor; }

  const PrimeTable& prime_table() const { return table_; }

 private:
  void run();
  bool windows_remain() const;
  void search_here(const mp_int& origin);
  bool refresh_steps(int32_t hit_counter, int32_t from_step, int32_t to_step);
  void search_with(WindowExecutor& executor, const std::string& start);
  void write_quadruplet(const FoundQuadruplet& quadruplet);
  void finish_window();
  void take_counts(const MemberTest::Counts& counts);
  void refresh_progress();
  bool poll();
  std::string elapsed_text() const;

  SearchFrontEnd& front_end_;
  PrimeTable table_;
  std::atomic<bool> stopped_{true};  // idle, or the abort request of the active run
  bool active_ = false;              // a run is in progress
  int threads_ = 1;
  WindowExecutor* executor_ = nullptr;
  int64_t window_limit_ = 0;
  int64_t resume_window_ = 0;
  int32_t resume_found_ = 0;
  double resume_seconds_ = 0;

  // Values of the active run.
  DivisorRange divisors_;
  int32_t wanted_ = 0;
  int64_t frequency_ = 1;
  int64_t start_counter_ = 0;
  int64_t last_pump_ = 0;  // counter value of the last event pump
  SearchProgress progress_;
};
