// The run controller: a run request in, the run's events out.
#include "search/quadruplet_search.h"

#include <exception>

#include "mp/mp_base.h"
#include "search/prime_table.h"
#include "search/run_origin.h"
#include "search/window_engine.h"
#include "search/window_worker.h"

QuadrupletSearch::QuadrupletSearch() = default;
QuadrupletSearch::~QuadrupletSearch() = default;

void QuadrupletSearch::run(const RunRequest& request, SearchEvents& events) {
  stopped_ = false;
  active_ = true;
  progress_ = {};
  windows_work_ = {};
  progress_.windows = request.first_window;
  progress_.found = request.found_before;
  events.started();
  RunEnd how = RunEnd::error;
  try {
    how = search(request, events);
  } catch (const std::exception& e) {
    engine_.reset();  // its workers may have been left anywhere
    events.error(e.what());
  }
  stopped_ = true;
  active_ = false;
  events.ended(how, progress_);
}

bool QuadrupletSearch::prepare(const RunRequest& request, SearchEvents& events) {
  stopped_ = false;
  mp_number origin;
  read_run_origin(request.start, origin);
  const bool built = prepare_table(origin, request, events);
  stopped_ = true;
  return built;
}

// The whole run; how it ended, unless an error ends it.
RunEnd QuadrupletSearch::search(const RunRequest& request, SearchEvents& events) {
  mp_number origin;  // the origin of the first window: the start moved up to a multiple of 10
  read_run_origin(request.start, origin);
  if (request.executor) {
    search_with(*request.executor, request, events);
  } else if (prepare_table(origin, request, events)) {
    progress_.table_built = true;
    if (request.on_calling_thread) {
      search_here(request, events);
    } else {
      if (!engine_ || engine_threads_ != request.threads) {
        engine_ = std::make_unique<WindowEngine>(*table_, table_origin_, request.threads);
        engine_threads_ = request.threads;
      }
      search_with(*engine_, request, events);
    }
  }
  if (progress_.found >= request.wanted) return RunEnd::found;
  if (request.end_window > 0 && progress_.windows >= request.end_window) return RunEnd::window_limit;
  return RunEnd::stopped;
}

// Builds the table for `origin`, unless the request keeps the last run's table and
// that was built for the same origin. False when the build was stopped.
bool QuadrupletSearch::prepare_table(const mp_int& origin, const RunRequest& request, SearchEvents& events) {
  if (request.keep_tables && table_ && table_->built() && mp_cmp(origin, table_origin_) == 0) return true;
  engine_.reset();
  if (!table_) table_ = std::make_unique<PrimeTable>();
  mp_copy(origin, table_origin_);
  const int threads = request.on_calling_thread ? 1 : request.threads;
  return table_->build_prime_table(origin, threads, [&] {
    events.progress(progress_);
    return !stopped_;
  });
}

bool QuadrupletSearch::windows_remain(const RunRequest& request) const {
  return progress_.found < request.wanted && !stopped_ &&
         (request.end_window == 0 || progress_.windows < request.end_window);
}

void QuadrupletSearch::add_find(const FoundQuadruplet& quadruplet, SearchEvents& events) {
  ++progress_.found;
  progress_.finished = windows_work_;
  progress_.finished += quadruplet.work_in_window;
  events.find(quadruplet, progress_);
}

void QuadrupletSearch::finish_window(const SearchCounts& work, SearchEvents& events) {
  windows_work_ += work;
  progress_.finished = windows_work_;
  ++progress_.windows;
  events.window_finished(progress_);
}

// The window's run: every window on this thread, its scan steps reported after each
// hit's member test and at the window's end (the window refreshes and pumps its
// events there), and progress between member tests.
void QuadrupletSearch::search_here(const RunRequest& request, SearchEvents& events) {
  WindowWorker worker(*table_, table_origin_, request.divisors);
  WindowHits window;
  FoundQuadruplet found;
  SearchCounts counts;  // the work of the window being searched, so far
  const std::function<bool()> keep_going = [&] {
    progress_.all = windows_work_;
    progress_.all += counts;
    events.progress(progress_);
    return !stopped_;
  };
  for (; windows_remain(request); events.progress(progress_)) {
    worker.count_window(progress_.windows, window);
    worker.start_window(window);
    counts = {};
    ScanSteps scan{window.window, 1, 0, 0};
    auto pass_steps = [&](int32_t to_step) {
      scan.to_step = to_step;
      if (scan.from_step < to_step) events.scanned(scan);
      scan.from_step = to_step;
    };
    bool left = false;  // the scan was left before the window's end
    for (const Hit& hit : window.hits) {
      pass_steps((hit.position - 1) / 10);
      if (stopped_) {
        left = true;
        break;
      }
      ++scan.hit_counter;
      const MemberTest::Outcome outcome = worker.test(hit, keep_going, found, counts);
      progress_.all = windows_work_;
      progress_.all += counts;
      if (outcome == MemberTest::Outcome::passed) add_find(found, events);
      pass_steps(scan.from_step + 1);  // the hit's own step
      if (outcome == MemberTest::Outcome::stopped || progress_.found >= request.wanted || stopped_) {
        left = outcome == MemberTest::Outcome::stopped || scan.from_step < SCAN_STEPS;
        break;
      }
    }
    if (left) break;
    pass_steps(SCAN_STEPS);
    if (stopped_) break;
    finish_window(counts, events);
  }
}

// The run on worker threads or other processes: the same windows, finds and lines
// as the run on this thread, handed on in ascending order.
void QuadrupletSearch::search_with(WindowExecutor& executor, const RunRequest& request, SearchEvents& events) {
  auto take_counts = [&] {
    progress_.all = executor.counts();
    progress_.sieve_depth = executor.sieve_depth();
  };
  WindowHandlers handlers;
  handlers.find = [&](const FoundQuadruplet& quadruplet) {
    add_find(quadruplet, events);
    return progress_.found < request.wanted;
  };
  handlers.window_finished = [&](int64_t, const SearchCounts& counts) {
    take_counts();
    finish_window(counts, events);
    return windows_remain(request);
  };
  handlers.pump = [&] {
    take_counts();
    events.progress(progress_);
  };
  RunRequest windows = request;
  windows.first_window = progress_.windows;
  executor.search(windows, stopped_, handlers);
  take_counts();
}
