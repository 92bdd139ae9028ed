// The thread engine: batches of windows counted, then tested, by worker threads;
// finds handed on in ascending order by the calling thread.
#include "search/window_engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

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

// Consecutive windows first .. end - 1: counted first, then tested.
struct Batch {
  Batch(int64_t first, int64_t end, int threads)
      : first(first),
        end(end),
        windows(static_cast<size_t>(end - first)),
        next_to_count(first),
        next_to_test(first),
        // A run of consecutive windows per counting task: a few per thread, so that
        // the threads end their counting about together.
        count_run(std::max<int64_t>(1, (end - first) / (BATCH_COUNT_RUNS_PER_THREAD * threads))) {}

  WindowHits& hits(int64_t window) { return windows[static_cast<size_t>(window - first)]; }

  const int64_t first;
  const int64_t end;
  std::vector<WindowHits> windows;
  bool counted = false;  // every window is counted: the tests may begin
  int64_t next_to_count;
  int64_t windows_counted = 0;
  int64_t next_to_test;
  const int64_t count_run;
};

// What a worker does next.
struct Task {
  enum class Kind { none, count, test } kind = Kind::none;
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
      batches_({BATCH_SHARE_OF_RUN, MIN_BATCH_SECONDS, MAX_BATCH_SECONDS, FIRST_BATCH_WINDOWS, MAX_BATCH_WINDOWS}) {}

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
      work(run, *kept);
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

void WindowEngine::work(Run& run, WindowWorker& worker) {
  const std::function<bool()> keep_going = [&run] { return run.going(); };
  FoundQuadruplet found;

  // The next task, waiting while the batch's counting is being finished by others;
  // the next batch begins once every window of the last one is taken for its test.
  auto take_task = [&](std::unique_lock<std::mutex>& lock) {
    for (;;) {
      if (!run.going()) return Task{};
      if (!run.batch) {
        if (run.end_window > 0 && run.next_window >= run.end_window) return Task{};
        int64_t size = batches_.next_windows(seconds_since(run.started), threads_);
        if (run.end_window > 0) size = std::min(size, run.end_window - run.next_window);
        run.batch = std::make_shared<Batch>(run.next_window, run.next_window + size, threads_);
        run.next_window += size;
      }
      Batch& batch = *run.batch;
      if (!batch.counted && batch.next_to_count < batch.end) {
        const int64_t first = batch.next_to_count;
        batch.next_to_count = std::min(first + batch.count_run, batch.end);
        return Task{Task::Kind::count, run.batch, first, batch.next_to_count};
      }
      if (batch.counted) {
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
    if (task.kind == Task::Kind::count) {
      for (int64_t window = task.first; window < task.end; ++window) {
        if (!run.going()) return;
        worker.count_window(window, batch.hits(window));
      }
      lock.lock();
      batches_.record(0, seconds_since(start));
      batch.windows_counted += task.end - task.first;
      if (batch.windows_counted == batch.end - batch.first) {
        batch.counted = true;
        run.changed.notify_all();
      }
      continue;
    }

    WindowHits& window = batch.hits(task.first);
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
    lock.lock();
    batches_.record(1, seconds_since(start));
    run.order.finish_windows(task.first, task.end, counts);
    run.changed.notify_all();
  }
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
