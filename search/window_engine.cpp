#include "search/window_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "search/ordered_finds.h"
#include "search/search_tuning.h"
#include "search/thread_team.h"
#include "search/window_worker.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the threads of one run share, guarded by `mutex` (but for `halt`).
struct SharedRun {
  SharedRun(int64_t first_window, int64_t end, int workers)
      : order(first_window),
        first_window(first_window),
        next_window(first_window),
        end_window(end),
        workers(workers),
        workers_left(workers) {}

  // The next chunk [first, first + count) of windows, or count 0 when none is left.
  // Chunks grow with the windows handed out so far towards the size the
  // measurements call for, so that the last chunk of a short run, which the others
  // wait for, stays a small share of it.
  void take_chunk(int64_t& first, int64_t& count) {
    first = next_window;
    const int64_t grown = (next_window - first_window) / (CHUNK_GROWTH * workers);
    count = std::min<int64_t>(std::max<int64_t>(grown, FIRST_CHUNK_WINDOWS), target_chunk_windows);
    if (end_window > 0) count = std::max<int64_t>(std::min(count, end_window - first), 0);
    next_window += count;
  }

  // Running means of the work of one window and of one placement, and the chunk
  // size they call for.
  void record_window(double work_seconds, double placing_seconds) {
    window_seconds = window_seconds == 0 ? work_seconds : 0.8 * window_seconds + 0.2 * work_seconds;
    if (placing_seconds > 0)
      placement_seconds = placement_seconds == 0 ? placing_seconds : 0.8 * placement_seconds + 0.2 * placing_seconds;
    if (window_seconds > 0 && placement_seconds > 0) {
      const double wanted = std::ceil(placement_seconds / (CHUNK_PLACEMENT_SHARE * window_seconds));
      target_chunk_windows = static_cast<int32_t>(std::clamp(wanted, 1.0, double{MAX_CHUNK_WINDOWS}));
    }
  }

  std::mutex mutex;
  std::condition_variable changed;
  OrderedFinds order;
  int64_t first_window;
  int64_t next_window;  // the first window no worker has taken
  int64_t end_window;   // 0: no end
  int32_t target_chunk_windows = MAX_CHUNK_WINDOWS;
  double window_seconds = 0;
  double placement_seconds = 0;
  int workers;
  int workers_left;
  bool failed = false;
  std::atomic<bool> halt{false};  // the run is over: workers leave at their next check
};

}  // namespace

MemberTest::Counts WindowEngine::counts() const {
  MemberTest::Counts c;
  c.hits = hits_.load(std::memory_order_relaxed);
  c.tested = tested_.load(std::memory_order_relaxed);
  c.fermat_tests = fermat_tests_.load(std::memory_order_relaxed);
  c.fermat_passes = fermat_passes_.load(std::memory_order_relaxed);
  return c;
}

WindowEngine::WindowEngine(const PrimeTable& table, const mp_int& origin, int threads)
    : table_(table), origin_(origin), threads_(std::max(threads, 1)), workers_(static_cast<size_t>(threads_)) {}

WindowEngine::~WindowEngine() = default;

void WindowEngine::search(const WindowRun& run, const std::atomic<bool>& stop, const WindowHandlers& handlers) {
  const int64_t end_window = run.end_window;
  SharedRun shared(run.first_window, end_window, threads_);
  auto keep_going = [&] {
    return !shared.halt.load(std::memory_order_relaxed) && !stop.load(std::memory_order_relaxed);
  };

  if (run.divisors.min_divisor != divisors_.min_divisor || run.divisors.max_divisor != divisors_.max_divisor) {
    for (std::unique_ptr<WindowWorker>& worker : workers_) worker.reset();
    divisors_ = run.divisors;
  }
  auto work = [&](int index) {
    std::unique_ptr<WindowWorker>& kept = workers_[static_cast<size_t>(index)];
    if (!kept) kept = std::make_unique<WindowWorker>(table_, origin_, divisors_);
    WindowWorker& worker = *kept;
    FoundQuadruplet found;
    for (;;) {
      int64_t first = 0;
      int64_t count = 0;
      {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (!keep_going()) return;
        shared.take_chunk(first, count);
      }
      if (count == 0) return;
      for (int64_t window = first; window < first + count; ++window) {
        if (!keep_going()) return;
        const Clock::time_point start = Clock::now();
        const double placing = worker.count_window(window);
        for (int32_t position : worker.hits()) {
          const MemberTest::Counts before = worker.counts();
          const MemberTest::Outcome outcome = worker.test(position, keep_going, found);
          const MemberTest::Counts& after = worker.counts();
          hits_.fetch_add(after.hits - before.hits, std::memory_order_relaxed);
          tested_.fetch_add(after.tested - before.tested, std::memory_order_relaxed);
          fermat_tests_.fetch_add(after.fermat_tests - before.fermat_tests, std::memory_order_relaxed);
          fermat_passes_.fetch_add(after.fermat_passes - before.fermat_passes, std::memory_order_relaxed);
          if (outcome == MemberTest::Outcome::stopped) return;
          if (outcome == MemberTest::Outcome::passed) {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.order.add_find(std::move(found));
            shared.changed.notify_all();
          }
        }
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.order.finish_windows(window, window + 1);
        shared.record_window(seconds_since(start) - placing, placing);
        shared.changed.notify_all();
      }
    }
  };

  // On the calling thread: hands on what is ready in order, pumps while it waits.
  auto coordinate = [&] {
    std::unique_lock<std::mutex> lock(shared.mutex);
    OrderedFinds::Event event;
    Clock::time_point last_pump = Clock::now();
    const auto pump_interval = std::chrono::duration<double>(PUMP_INTERVAL_SECONDS);
    for (;;) {
      bool go_on = true;
      while (go_on && !shared.failed && shared.order.next(event)) {
        lock.unlock();
        go_on = event.kind == OrderedFinds::Event::Kind::find ? handlers.find(event.quadruplet)
                                                              : handlers.window_finished(event.window);
        lock.lock();
      }
      if (!go_on || shared.failed || shared.workers_left == 0 || stop.load()) return;
      if (end_window > 0 && shared.order.next_window() >= end_window) return;
      shared.changed.wait_for(lock, pump_interval);
      if (Clock::now() - last_pump >= pump_interval) {
        lock.unlock();
        handlers.pump();
        lock.lock();
        last_pump = Clock::now();
      }
    }
  };

  auto abandon = [&] {
    shared.halt = true;
    shared.changed.notify_all();
  };
  run_team(threads_ + 1, [&](int t) {
    if (t == 0) {
      // However the coordinator leaves, the workers leave too.
      struct Halt {
        SharedRun& shared;
        ~Halt() {
          shared.halt = true;
          shared.changed.notify_all();
        }
      } halt{shared};
      coordinate();
      return;
    }
    try {
      work(t - 1);
    } catch (...) {
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.failed = true;
      shared.halt = true;
      --shared.workers_left;
      shared.changed.notify_all();
      throw;
    }
    std::lock_guard<std::mutex> lock(shared.mutex);
    --shared.workers_left;
    shared.changed.notify_all();
  }, abandon);
}
