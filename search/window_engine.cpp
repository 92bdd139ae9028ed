// The thread engine: batches of windows counted, deep-sieved and tested by worker
// threads; finds handed on in ascending order by the calling thread.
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

// Consecutive windows first .. end - 1: counted first, then sieved to `depth` (when
// it lies beyond the table), then tested.
struct Batch {
  enum class Stage { counting, sieving, testing };

  Batch(int64_t first, int64_t end, int threads, uint64_t depth)
      : first(first),
        end(end),
        depth(depth),
        windows(static_cast<size_t>(end - first)),
        next_to_count(first),
        next_to_test(first),
        // A run of consecutive windows per counting task: a few per thread, so that
        // the threads end their counting about together.
        count_run(std::max<int64_t>(1, (end - first) / (BATCH_COUNT_RUNS_PER_THREAD * threads))) {}

  WindowHits& hits(int64_t window) { return windows[static_cast<size_t>(window - first)]; }

  const int64_t first;
  const int64_t end;
  const uint64_t depth;  // 0: the table's primes only
  std::vector<WindowHits> windows;
  Stage stage = Stage::counting;
  int64_t next_to_count;
  int64_t windows_counted = 0;
  int sieving_threads = 0;
  bool slices_taken = false;  // every slice of deep primes is taken: no thread joins the sieving
  double sieve_seconds = 0;   // the threads' time of its sieving
  int64_t next_to_test;
  const int64_t count_run;
};

// What a worker does next.
struct Task {
  enum class Kind { none, count, sieve, test } kind = Kind::none;
  std::shared_ptr<Batch> batch;
  int64_t first = 0;  // windows first .. end - 1
  int64_t end = 0;
};

}  // namespace

// What the threads of one search share, guarded by `mutex` (but for `halt`).
struct WindowEngine::Run {
  Run(const RunRequest& request, const std::atomic<bool>& stop, int workers)
      : stop(stop), order(request.first_window), next_window(request.first_window),
        end_window(request.end_window), workers_left(workers) {}

  bool going() const { return !halt.load(std::memory_order_relaxed) && !stop.load(std::memory_order_relaxed); }

  const std::atomic<bool>& stop;
  const Clock::time_point started = Clock::now();
  bool calibrating = false;  // a worker measures the deep sieve's figures
  std::mutex mutex;
  std::condition_variable changed;
  OrderedFinds order;
  std::shared_ptr<Batch> batch;  // the batch being counted or tested; none once the windows run out
  int64_t next_window;           // the first window of the batch after it
  int64_t end_window;            // 0: no end
  int workers_left;
  bool failed = false;
  std::atomic<bool> halt{false};  // the search is over: workers leave at their next check
};

WindowEngine::WindowEngine(const PrimeTable& table, const mp_int& origin, int threads)
    : table_(table),
      origin_(origin),
      threads_(std::max(threads, 1)),
      workers_(static_cast<size_t>(threads_)),
      batches_({BATCH_SHARE_OF_RUN, MIN_BATCH_SECONDS, MAX_BATCH_SECONDS, FIRST_BATCH_WINDOWS, MAX_BATCH_WINDOWS}),
      deep_batches_({DEEP_BATCH_SHARE_OF_RUN, DEEP_MIN_BATCH_SECONDS, DEEP_MAX_BATCH_SECONDS, 1,
                     DEEP_MAX_BATCH_WINDOWS, DEEP_BATCH_GROWTH}),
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
  if (!(request.divisors == divisors_)) {
    for (std::unique_ptr<WindowWorker>& worker : workers_) worker.reset();
    divisors_ = request.divisors;
  }
  {
    std::lock_guard<std::mutex> lock(counts_mutex_);
    counts_ = {};
  }
  deep_.configure(request.sieve, request.divisors, threads_);
  Run run(request, stop, threads_);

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
      if (!kept) kept = std::make_unique<WindowWorker>(table_, origin_, divisors_);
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

void WindowEngine::work(Run& run, WindowWorker& worker, DeepSieveScratch& scratch) {
  const std::function<bool()> keep_going = [&run] { return run.going(); };
  FoundQuadruplet found;

  // A new batch after the last one: deep-sieved once the stage is ready (for an
  // automatic depth, once its figures are measured, which one worker does while the
  // others wait).
  auto start_batch = [&](std::unique_lock<std::mutex>& lock) {
    const double elapsed = seconds_since(run.started);
    if (deep_.wants_calibration(elapsed)) {
      if (run.calibrating) return run.changed.wait(lock);
      run.calibrating = true;
      lock.unlock();
      deep_.calibrate();
      lock.lock();
      run.calibrating = false;
      return run.changed.notify_all();
    }
    const int64_t left = run.end_window > 0 ? run.end_window - run.next_window : INT64_MAX;
    int64_t size = std::min(batches_.next_windows(elapsed, threads_), left);
    uint64_t depth = 0;
    if (deep_.ready()) {
      const int64_t deep_size = std::min(deep_batch_windows(elapsed, size), left);
      depth = deep_.depth_for(deep_size);
      if (depth > 0) size = deep_size;
    }
    run.batch = std::make_shared<Batch>(run.next_window, run.next_window + size, threads_, depth);
    run.next_window += size;
  };

  // The next task, waiting while others finish the batch's counting or sieving; the
  // next batch begins once every window of the last one is taken for its test.
  auto take_task = [&](std::unique_lock<std::mutex>& lock) {
    for (;;) {
      if (!run.going()) return Task{};
      if (!run.batch) {
        if (run.end_window > 0 && run.next_window >= run.end_window) return Task{};
        start_batch(lock);
        continue;
      }
      Batch& batch = *run.batch;
      if (batch.stage == Batch::Stage::counting && batch.next_to_count < batch.end) {
        const int64_t first = batch.next_to_count;
        batch.next_to_count = std::min(first + batch.count_run, batch.end);
        return Task{Task::Kind::count, run.batch, first, batch.next_to_count};
      }
      if (batch.stage == Batch::Stage::sieving && !batch.slices_taken) {
        ++batch.sieving_threads;
        return Task{Task::Kind::sieve, run.batch};
      }
      if (batch.stage == Batch::Stage::testing) {
        Task task{Task::Kind::test, run.batch, batch.next_to_test, batch.next_to_test + 1};
        if (++batch.next_to_test == batch.end) run.batch.reset();
        return task;
      }
      run.changed.wait(lock);
    }
  };

  std::unique_lock<std::mutex> lock(run.mutex);
  for (Task task; (task = take_task(lock)).kind != Task::Kind::none;) {
    lock.unlock();
    Batch& batch = *task.batch;
    const Clock::time_point start = Clock::now();
    const double thread_start = thread_cpu_seconds();
    switch (task.kind) {
      case Task::Kind::count: {
        for (int64_t window = task.first; window < task.end; ++window) {
          if (!run.going()) return;
          worker.count_window(window, batch.hits(window));
        }
        const double per_window = (thread_cpu_seconds() - thread_start) / static_cast<double>(task.end - task.first);
        for (int64_t window = task.first; window < task.end; ++window) {
          batch.hits(window).count_seconds = per_window;
          batch.hits(window).screen_first = deep_.enabled();  // a deep-sieving run screens all four members first
        }
        lock.lock();
        (batch.depth > 0 ? deep_batches_ : batches_).record(0, seconds_since(start));
        batch.windows_counted += task.end - task.first;
        if (batch.windows_counted == batch.end - batch.first) {
          if (batch.depth > 0) {
            deep_.start(batch.first, batch.windows, batch.depth);
            batch.stage = Batch::Stage::sieving;
          } else {
            batch.stage = Batch::Stage::testing;
          }
          run.changed.notify_all();
        }
        break;
      }
      case Task::Kind::sieve: {
        const bool sieved = deep_.sieve(scratch, keep_going);
        lock.lock();
        deep_batches_.record(0, seconds_since(start));
        batch.sieve_seconds += seconds_since(start);
        --batch.sieving_threads;
        if (!sieved) return;
        batch.slices_taken = true;
        if (batch.sieving_threads == 0 && batch.stage == Batch::Stage::sieving) {
          batch_sieve_seconds_ = batch.sieve_seconds;
          deep_.finish(batch.windows);
          batch.stage = Batch::Stage::testing;
          run.changed.notify_all();
        }
        break;
      }
      case Task::Kind::test: {
        WindowHits& window = batch.hits(task.first);
        depth_.store(batch.depth, std::memory_order_relaxed);
        SearchCounts counts;  // the window's work so far
        worker.start_window(window);
        for (const Hit& hit : window.hits) {
          const SearchCounts before = counts;
          const MemberTest::Outcome outcome = worker.test(hit, keep_going, found, counts);
          add_counts(counts - before);
          if (outcome == MemberTest::Outcome::stopped) return;
          if (outcome == MemberTest::Outcome::passed) {
            std::lock_guard<std::mutex> guard(run.mutex);
            run.order.add_find(std::move(found));
            run.changed.notify_all();
          }
        }
        window.hits = {};  // the batch may live on for a while; its tested windows need no memory
        const double seconds = thread_cpu_seconds() - thread_start;
        lock.lock();
        (batch.depth > 0 ? deep_batches_ : batches_).record(1, seconds_since(start));
        if (batch.depth == 0) deep_.record_table_windows(1, counts, window.count_seconds + seconds);
        run.order.finish_windows(task.first, task.end, counts);
        run.changed.notify_all();
        break;
      }
      case Task::Kind::none:
        break;
    }
  }
}

// The windows of a deep-sieved batch, `run_seconds` into the search, where a batch
// at table depth would take `table_windows`. The cost of a deep prime is paid once
// per batch, so deep-sieved batches are long, a share of the run's time that grows
// with it, and at least DEEP_LONG_BATCH_SECONDS of the threads' work. But a run that
// ends at a find inside a batch has counted and sieved the rest of it for nothing:
// where finds are frequent, a batch holds at most DEEP_FINDS_PER_BATCH of them
// expected (or what the table's batch would hold), unless a fixed depth needs more.
int64_t WindowEngine::deep_batch_windows(double run_seconds, int64_t table_windows) {
  if (deep_batches_.seconds_per_window() == 0) deep_batches_.record(1, batches_.seconds_per_window());
  const double per_window = deep_batches_.seconds_per_window();
  const double long_batch = DEEP_LONG_BATCH_SECONDS * threads_ / per_window;
  const double by_time = std::max(static_cast<double>(deep_batches_.next_windows(run_seconds, threads_)), long_batch);
  const double finds = deep_.finds_per_window();
  const double by_finds = finds > 0 ? DEEP_FINDS_PER_BATCH / finds : by_time;
  // A depth chosen for the batch pays for itself; a fixed one, at least so many
  // windows that the batch's sieving is at most DEEP_FIXED_SIEVE_SHARE of its work.
  const double paying = deep_.fixed_depth() ? batch_sieve_seconds_ / DEEP_FIXED_SIEVE_SHARE /
                                                  std::max(batches_.seconds_per_window(), 1e-9)
                                            : 0;
  const double windows =
      std::min(by_time, std::max({by_finds, static_cast<double>(table_windows), paying}));
  return std::clamp<int64_t>(static_cast<int64_t>(windows), 1, deep_.max_batch_windows());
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
      go_on = event.kind == OrderedFinds::Event::Kind::find ? handlers.find(event.quadruplet)
                                                            : handlers.window_finished(event.window, event.counts);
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
