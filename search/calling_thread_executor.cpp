// The window's run: every window on the calling thread, with its scan steps.
#include "search/calling_thread_executor.h"

#include "search/search_limits.h"
#include "search/window_worker.h"

SearchCounts CallingThreadExecutor::counts() const {
  SearchCounts all = finished_;
  all += window_;
  return all;
}

void CallingThreadExecutor::search(const RunRequest& request, const std::atomic<bool>& stop,
                                   const WindowHandlers& handlers) {
  WindowWorker worker(table_, origin_, request.divisors, request.window_sieve);
  finished_ = {};
  window_ = {};
  const std::function<bool()> keep_going = [&] {
    handlers.pump();
    return !stop;
  };
  WindowHits hits;
  FermatRecords tests;  // of the window being tested, when they are recorded
  for (int64_t window = request.first_window; request.end_window == 0 || window < request.end_window; ++window) {
    if (stop) return;
    worker.count_window(window, hits);
    ScanSteps scan{window, 1, 0, 0};
    auto pass_steps = [&](int32_t to_step) {
      scan.to_step = to_step;
      if (scan.from_step < to_step) handlers.scanned(scan);
      scan.from_step = to_step;
    };
    // The scan is left before the window's end by a stop, or by the find that ends
    // the run unless it lies on the window's last step.
    bool left = false;
    HitHandlers on_hit;
    on_hit.before = [&](const Hit& hit) {
      pass_steps((hit.position - 1) / 10);
      if (stop) {
        left = true;
        return false;
      }
      ++scan.hit_counter;
      return true;
    };
    on_hit.after = [&](const Hit&, MemberCheck::Outcome outcome, FoundQuadruplet& found, const SearchCounts&) {
      const bool go_on = outcome != MemberCheck::Outcome::passed || handlers.find(found);
      pass_steps(scan.from_step + 1);  // the hit's own step
      if (outcome != MemberCheck::Outcome::stopped && go_on && !stop) return true;
      left = outcome == MemberCheck::Outcome::stopped || scan.from_step < SCAN_STEPS;
      return false;
    };
    worker.test_window(hits, keep_going, window_, on_hit, handlers.tests ? &tests : nullptr);
    if (left) return;
    pass_steps(SCAN_STEPS);
    if (stop) return;
    const SearchCounts work = window_;
    finished_ += work;
    window_ = {};
    if (handlers.tests) handlers.tests(window, tests);
    tests.clear();
    const bool go_on = handlers.window_finished(window, work);
    handlers.pump();
    if (!go_on) return;
  }
}
