// The thread engine: worker threads doing the tasks of the run's batches, finds
// handed on in ascending order by the calling thread.
#include "search/window_engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "search/deep_sieve_timing.h"
#include "search/ordered_finds.h"
#include "search/search_tuning.h"
#include "search/thread_team.h"
#include "search/window_hits.h"
#include "search/window_worker.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

// What the threads of one search share, guarded by `mutex` (but for `halt`).
struct WindowEngine::Run {
  Run(const RunRequest& request, const std::atomic<bool>& stop, BatchPlanner& planner, int workers,
      bool record_tests)
      : stop(stop),
        tasks(planner, request.first_window, request.end_window, workers, request.finished_ahead),
        order(request.first_window),
        end_window(request.end_window),
        record_tests(record_tests),
        workers_left(workers) {}

  bool going() const { return !halt.load(std::memory_order_relaxed) && !stop.load(std::memory_order_relaxed); }

  const std::atomic<bool>& stop;
  Clock::time_point started;  // the run's: the engine's first search
  std::mutex mutex;
  std::condition_variable changed;
  TaskQueue tasks;
  OrderedFinds order;
  const int64_t end_window;  // 0: no end
  const bool record_tests;   // the Fermat tests of each window go with it (WindowHandlers::tests)
  int workers_left;
  bool failed = false;
  std::atomic<bool> halt{false};  // the search is over: workers leave at their next check
};

WindowEngine::WindowEngine(const PrimeTable& table, const mp_int& origin, int threads)
    : table_(table),
      origin_(origin),
      threads_(std::max(threads, 1)),
      workers_(static_cast<size_t>(threads_)),
      planner_(threads_),
      deep_(origin),
      scratch_(static_cast<size_t>(threads_)) {}

WindowEngine::~WindowEngine() = default;

SearchCounts WindowEngine::counts() const {
  std::lock_guard<std::mutex> lock(counts_mutex_);
  return counts_;
}

void WindowEngine::add_counts(const SearchCounts& counts) {
  std::lock_guard<std::mutex> lock(counts_mutex_);
  counts_ += counts;
}

void WindowEngine::search(const RunRequest& request, const std::atomic<bool>& stop, const WindowHandlers& handlers) {
  if (!(request.divisors == divisors_) || request.window_sieve != window_sieve_) {
    for (std::unique_ptr<WindowWorker>& worker : workers_) worker.reset();
    divisors_ = request.divisors;
    window_sieve_ = request.window_sieve;
  }
  {
    std::lock_guard<std::mutex> lock(counts_mutex_);
    counts_ = {};
  }
  planner_.configure(deep_.configure(request.sieve, request.divisors, threads_), request.divisors);
  if (first_search_ == Clock::time_point{}) first_search_ = Clock::now();
  Run run(request, stop, planner_, threads_, static_cast<bool>(handlers.tests));
  run.started = first_search_;
  run.order.restore(request.finished_ahead);

  auto abandon = [&] {
    run.halt = true;
    run.changed.notify_all();
  };
  run_team(threads_ + 1, [&](int t) {
    if (t == 0) {
      // However the coordinator leaves, the workers leave too.
      struct Halt {
        Run& run;
        ~Halt() {
          run.halt = true;
          run.changed.notify_all();
        }
      } halt{run};
      coordinate(run, handlers);
      return;
    }
    std::unique_ptr<WindowWorker>& kept = workers_[static_cast<size_t>(t - 1)];
    try {
      if (!kept) kept = std::make_unique<WindowWorker>(table_, origin_, divisors_, window_sieve_);
      work(run, *kept, scratch_[static_cast<size_t>(t - 1)]);
    } catch (...) {
      std::lock_guard<std::mutex> lock(run.mutex);
      run.failed = true;
      run.halt = true;
      --run.workers_left;
      run.changed.notify_all();
      throw;
    }
    std::lock_guard<std::mutex> lock(run.mutex);
    --run.workers_left;
    run.changed.notify_all();
  }, abandon);
}

int64_t WindowEngine::next_deep_batch_windows() const {
  if (first_search_ == Clock::time_point{}) return 0;
  BatchPlanner planner = planner_;  // planning counts a batch as handed out: a copy plans it
  const BatchPlan plan = planner.next_batch(seconds_since(first_search_), INT64_MAX);
  return plan.depth > 0 ? plan.windows : 0;
}

// A worker: takes a task under the run's lock, does it without the lock, and hands
// it back under the lock; leaves once no task is left or the search is over.
void WindowEngine::work(Run& run, WindowWorker& worker, DeepSieveScratch& scratch) {
  for (;;) {
    Task task;
    {
      std::unique_lock<std::mutex> lock(run.mutex);
      run.changed.wait(lock, [&] {
        task = run.going() ? run.tasks.take(seconds_since(run.started)) : Task{};
        return task.kind != Task::Kind::wait;
      });
    }
    if (task.kind == Task::Kind::none) return;
    TaskResult result;
    if (!perform(run, worker, scratch, task, result)) return;
    std::lock_guard<std::mutex> lock(run.mutex);
    run.tasks.done(task, result);
    if (task.kind == Task::Kind::test)
      run.order.finish_windows(task.first, task.end, result.work, std::move(result.tests));
    run.changed.notify_all();
  }
}

// Does a task on this worker's thread, without the run's lock (but for handing on
// a find); false when the search ended inside it.
bool WindowEngine::perform(Run& run, WindowWorker& worker, DeepSieveScratch& scratch, const Task& task,
                           TaskResult& result) {
  const std::function<bool()> keep_going = [&run] { return run.going(); };
  const Clock::time_point start = Clock::now();
  const double thread_start = thread_cpu_seconds();
  Batch* batch = task.batch.get();
  switch (task.kind) {
    case Task::Kind::measure:
      result.figures = deep_.measure_figures();
      break;
    case Task::Kind::count: {
      for (int64_t window = task.first; window < task.end; ++window) {
        if (!run.going()) return false;
        worker.count_window(window, batch->hits(window));
      }
      const double per_window = (thread_cpu_seconds() - thread_start) / static_cast<double>(task.end - task.first);
      for (int64_t window = task.first; window < task.end; ++window) {
        batch->hits(window).count_seconds = per_window;
        batch->hits(window).screen_first = deep_.enabled();  // a deep-sieving run screens all four members first
      }
      break;
    }
    case Task::Kind::start_sieve:
      deep_.start(batch->first, batch->windows, batch->plan.depth);
      break;
    case Task::Kind::sieve:
      if (!deep_.sieve(scratch, keep_going)) return false;
      break;
    case Task::Kind::finish_sieve:
      deep_.finish(batch->windows);
      break;
    case Task::Kind::test: {
      WindowHits& window = batch->hits(task.first);
      depth_.store(batch->plan.depth, std::memory_order_relaxed);
      SearchCounts reported;  // the window's work added to the engine's counts
      HitHandlers on_hit;
      on_hit.before = [](const Hit&) { return true; };
      on_hit.after = [&](const Hit&, MemberCheck::Outcome outcome, FoundQuadruplet& found, const SearchCounts& counts) {
        add_counts(counts - reported);
        reported = counts;
        if (outcome == MemberCheck::Outcome::passed) {
          std::lock_guard<std::mutex> lock(run.mutex);
          run.order.add_find(std::move(found));
          run.changed.notify_all();
        }
        return true;
      };
      if (!worker.test_window(window, keep_going, result.work, on_hit, run.record_tests ? &result.tests : nullptr))
        return false;
      result.thread_seconds = window.count_seconds + (thread_cpu_seconds() - thread_start);
      window.hits = {};  // the batch may live on for a while; its tested windows need no memory
      break;
    }
    case Task::Kind::none:
    case Task::Kind::wait:
      break;
  }
  result.seconds = seconds_since(start);
  return true;
}

// On the calling thread: hands on what is ready in order, pumps while it waits.
void WindowEngine::coordinate(Run& run, const WindowHandlers& handlers) {
  std::unique_lock<std::mutex> lock(run.mutex);
  OrderedFinds::Event event;
  Clock::time_point last_pump = Clock::now();
  const auto pump_interval = std::chrono::duration<double>(PUMP_INTERVAL_SECONDS);
  for (;;) {
    bool go_on = true;
    while (go_on && !run.failed && run.order.next(event)) {
      lock.unlock();
      if (event.kind == OrderedFinds::Event::Kind::find) {
        go_on = handlers.find(event.quadruplet);
      } else {
        if (handlers.tests) handlers.tests(event.window, event.tests);
        go_on = handlers.window_finished(event.window, event.counts);
      }
      lock.lock();
    }
    if (!go_on || run.failed || run.workers_left == 0 || run.stop.load()) return;
    if (run.end_window > 0 && run.order.next_window() >= run.end_window) return;
    run.changed.wait_for(lock, pump_interval);
    if (Clock::now() - last_pump >= pump_interval) {
      lock.unlock();
      handlers.pump();
      lock.lock();
      last_pump = Clock::now();
    }
  }
}
