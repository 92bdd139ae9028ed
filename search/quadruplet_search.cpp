// The run controller: a run request in, the run's events out.
#include "search/quadruplet_search.h"

#include <exception>
#include <new>

#include "mp/mp_base.h"
#include "search/calling_thread_executor.h"
#include "search/prime_table.h"
#include "search/run_origin.h"
#include "search/window_engine.h"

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
  } catch (const MPXMemory& e) {
    engine_.reset();  // its workers may have been left anywhere
    events.out_of_memory(e.what());
  } catch (const std::bad_alloc& e) {
    engine_.reset();
    events.out_of_memory(e.what());
  } catch (const std::exception& e) {
    engine_.reset();
    events.error(e.what());
  }
  stopped_ = true;
  active_ = false;
  events.ended(how, progress_);
}

int64_t QuadrupletSearch::next_deep_batch_windows() const {
  return engine_ ? engine_->next_deep_batch_windows() : 0;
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
      CallingThreadExecutor here(*table_, table_origin_);
      search_with(here, request, events);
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

// The windows of the run, searched by `executor`: every way gives the same finds
// and lines, handed on in ascending order.
void QuadrupletSearch::search_with(WindowExecutor& executor, const RunRequest& request, SearchEvents& events) {
  if (!windows_remain(request)) return;
  auto take_counts = [&] {
    progress_.all = executor.counts();
    progress_.sieve_depth = executor.sieve_depth();
  };
  WindowHandlers handlers;
  handlers.find = [&](const FoundQuadruplet& quadruplet) {
    take_counts();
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
  handlers.scanned = [&](const ScanSteps& steps) { events.scanned(steps); };
  handlers.tests = request.fermat_tests;
  RunRequest windows = request;
  windows.first_window = progress_.windows;
  executor.search(windows, stopped_, handlers);
  take_counts();
}
