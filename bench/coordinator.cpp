// The cluster coordinator at scale, in simulation: the real ClusterCoordinator (its
// chunk scheduler, its readers of every report against its chunk, its ordered
// output) drives simulated workers through a transport whose other ranks and clock
// are simulated. The workers do no arithmetic: each sends, at the simulated moment
// a real worker would, the report a real worker would send, written by the real
// writer. The coordinator's own work is timed for real (its thread's CPU time) and
// advances the simulated clock, so a coordinator that cannot keep up delays
// everything after it.
//
// Runs:
// - table/<workers>/<minutes>: a run at table depth, whose windows take times drawn
//   from those of the 200-digit search measured at the start (on one thread), one
//   in a thousand holding a find, chunks sized by the coordinator;
// - deep/<workers>/<minutes>: part of a day-old 1000-digit run on one-thread workers,
//   each chunk one deep batch as large as a day-long run's (the 1 GB budget's
//   33,190 windows), 0.108 s a window (the day-long sample's, with the same spread
//   as the 200-digit windows), of which DEEP_PRELUDE_SHARE (counting and deep
//   sieving) is paid before the batch's first test; one window in 788,000 holds a
//   find. Each worker's first batch is a random part of one, so that the workers'
//   batches end at random moments, as they do a day into a run.
//
// Counters: busy (share of the run the coordinator spent on messages), delay_mean_s
// and delay_max_s (from the report of a window finished, or of a find, to its
// handing on in order), lost_share and lost_s (the work that a job killed at a
// random moment loses, with checkpoints every CHECKPOINT_SECONDS of the windows
// handed on in order and those finished ahead of them: as a share of the work done,
// and in seconds of each worker), lost_in_order_share (the same were the checkpoint
// to keep the windows in order alone), workers_kept_busy (the workers over the busy
// share: how many such workers one coordinator could serve).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "bench/peer_operands.h"
#include "cluster/cluster_coordinator.h"
#include "cluster/report_json.h"
#include "mp/mp_base.h"
#include "numth/mp_numth.h"
#include "search/quadruplet_search.h"
#include "search/run_origin.h"
#include "search/search_limits.h"

namespace {

using RealClock = std::chrono::steady_clock;

double seconds_since(RealClock::time_point start) {
  return std::chrono::duration<double>(RealClock::now() - start).count();
}

// The CPU seconds of the calling thread: the coordinator's work, as the machine's
// other load leaves it.
double thread_seconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Window times of a real search: the 200-digit start on one thread.
const std::vector<double>& measured_window_seconds() {
  static const std::vector<double> seconds = [] {
    struct WindowTimer : SearchEvents {
      std::vector<double> seconds;
      RealClock::time_point last{};
      void window_finished(const SearchProgress&) override {
        if (last != RealClock::time_point{}) seconds.push_back(seconds_since(last));
        last = RealClock::now();
      }
    } timer;
    RunRequest request;
    request.start = std::string(199, '1') + "0";
    request.wanted = 100;
    request.end_window = 200;
    request.on_calling_thread = true;
    QuadrupletSearch search;
    search.run(request, timer);
    return timer.seconds;
  }();
  return seconds;
}

constexpr double CHECKPOINT_SECONDS = 60;
constexpr double DEEP_WINDOW_SECONDS = 0.108;
constexpr int64_t DEEP_BATCH_WINDOWS = 33190;
constexpr double DEEP_PRELUDE_SHARE = 0.1;

// How the simulated workers search.
struct WorkerModel {
  std::string start;
  double mean_window_seconds = 0;  // the measured window times, scaled to this mean
  double prelude_share = 0;        // of a chunk's work, paid before its first test
  int64_t batch_windows = 0;       // what a worker asks for (0: the coordinator's choice)
  int64_t windows_per_find = 0;
};

// The counters of a window's work as the simulated workers report them: a hit in
// five tested, and a window with a find has its four tests passed.
constexpr SearchCounts WINDOW_WORK = {200, 200, 40, 41, 1};
constexpr SearchCounts FIND_WINDOW_WORK = {200, 200, 40, 44, 4};

// The simulated ranks 1 .. workers behind rank 0's end, and the simulated clock.
class SimulatedCluster : public Transport {
 public:
  SimulatedCluster(const WorkerModel& model, int workers)
      : model_(model), workers_(static_cast<size_t>(workers) + 1), random_(42) {
    const std::vector<double>& measured = measured_window_seconds();
    double mean = 0;
    for (double s : measured) mean += s;
    mean /= static_cast<double>(measured.size());
    // A window's tests: what is left of its work after the chunk's prelude.
    for (double s : measured) window_seconds_.push_back(s * model.mean_window_seconds * (1 - model.prelude_share) / mean);
    read_run_origin(model.start, origin_);
  }

  double now() const { return now_; }
  // The real seconds the coordinator worked between its waits for messages.
  double busy() const { return busy_; }
  // When the report that finished window `window` (the last of its range), or
  // that carried the find of window `window`, reached the coordinator.
  std::map<int64_t, double> range_ends, find_reports;
  // The work done by all workers so far, in seconds of one worker.
  double work_done() const { return now_ * static_cast<double>(workers_.size() - 1); }

  void send(int destination, MessageKind kind, const std::string& body) override {
    const double start = thread_seconds();
    Worker& worker = workers_[static_cast<size_t>(destination)];
    if (kind == MessageKind::chunk) {
      const Chunk chunk = read_chunk(body);
      worker.chunk = chunk;
      worker.next_window = worker.reported_to = worker.work_to = chunk.first;
      worker.clock = worker.last_report = now_;
      worker.clock += model_.prelude_share * model_.mean_window_seconds * static_cast<double>(chunk.count);
      schedule(destination);
    } else if (kind == MessageKind::stop) {
      ++worker.generation;  // its report due is dropped
      stopped_.push_back(destination);
    }
    excluded_ += thread_seconds() - start;
  }

  bool receive(Message& message, double wait_seconds) override {
    if (waiting_since_ > 0) {
      const double cost = thread_seconds() - waiting_since_ - excluded_;
      now_ += cost;
      busy_ += cost;
    }
    excluded_ = 0;
    bool arrived = false;
    if (!stopped_.empty()) {
      message = {stopped_.back(), MessageKind::stopped, ""};
      stopped_.pop_back();
      arrived = true;
    }
    while (!arrived && !due_.empty() && due_.top().time <= now_ + wait_seconds) {
      const Due due = due_.top();
      due_.pop();
      Worker& worker = workers_[static_cast<size_t>(due.worker)];
      if (due.generation != worker.generation) continue;
      now_ = std::max(now_, due.time);
      message = {due.worker, MessageKind::report, std::move(worker.report)};
      note_arrival(worker.report_range, worker.report_find);
      if (!worker.done) schedule(due.worker);
      arrived = true;
    }
    if (!arrived) now_ += wait_seconds;
    waiting_since_ = thread_seconds();
    return arrived;
  }

 private:
  struct Worker {
    Chunk chunk;
    int64_t next_window = 0;  // the first window not tested
    int64_t reported_to = 0;  // the first window not reported finished
    int64_t work_to = 0;      // the first window whose work is not reported
    double clock = 0;         // when its next window starts
    double last_report = 0;
    bool done = true;
    uint64_t generation = 0;
    std::string report;       // the report due, and what it finishes and carries
    int64_t report_range = -1;
    int64_t report_find = -1;
    bool first_chunk = true;
  };
  struct Due {
    double time;
    int worker;
    uint64_t generation;
    bool operator>(const Due& other) const { return time > other.time; }
  };

  bool holds_find(int64_t window) const { return window % model_.windows_per_find == model_.windows_per_find - 1; }

  // Tests the worker's windows until its next report is due (a find, its report
  // interval, the chunk's end), and files that report.
  void schedule(int w) {
    Worker& worker = workers_[static_cast<size_t>(w)];
    const int64_t end = worker.chunk.first + worker.chunk.count;
    WorkerReport report;
    report.from = worker.reported_to;
    int64_t find_window = -1;
    for (;;) {
      if (worker.next_window == end) {
        report.done = true;
        break;
      }
      const int64_t window = worker.next_window++;
      worker.clock += window_seconds_[pick_(random_) % window_seconds_.size()];
      if (holds_find(window)) {
        find_window = window;
        report.finds.push_back(find_in(window));
        break;
      }
      if (worker.clock - worker.last_report >= worker.chunk.report_seconds) break;
    }
    report.to = find_window >= 0 ? find_window : worker.next_window;
    for (int64_t window = report.from; window < report.to; ++window)
      report.finished += holds_find(window) ? FIND_WINDOW_WORK : WINDOW_WORK;
    for (int64_t window = worker.work_to; window < worker.next_window; ++window)
      report.work += holds_find(window) ? FIND_WINDOW_WORK : WINDOW_WORK;
    report.seconds = worker.clock - worker.last_report;
    if (report.done && model_.batch_windows > 0) {
      // The first batch a random part of one, so that the batches end at random moments.
      const double part = worker.first_chunk ? std::uniform_real_distribution<double>(0.05, 1)(random_) : 1;
      report.wants = std::max<int64_t>(1, static_cast<int64_t>(part * static_cast<double>(model_.batch_windows)));
      worker.first_chunk = false;
    }
    worker.report = report_body(report);
    worker.report_range = report.to > report.from ? report.to - 1 : -1;
    worker.report_find = find_window;
    worker.done = report.done;
    worker.reported_to = report.to;
    worker.work_to = worker.next_window;
    worker.last_report = worker.clock;
    due_.push({worker.clock, w, worker.generation});
  }

  void note_arrival(int64_t range_end, int64_t find_window) {
    if (range_end >= 0) range_ends[range_end] = now_;
    if (find_window >= 0) find_reports[find_window] = now_;
  }

  // A quadruplet a worker could send from `window`: four members with small prime
  // factors at the first such position (their cofactors need not be prime: the
  // coordinator checks the arithmetic, not primality).
  FoundQuadruplet find_in(int64_t window) {
    FoundQuadruplet quadruplet;
    quadruplet.window = window;
    quadruplet.work_in_window = {1, 1, 1, 4, 4};
    mp_number n, member, f, q;
    window_origin(origin_, window, n);
    mp_add_d(n, 1, n);
    for (;; mp_add_d(n, 10, n)) {
      size_t i = 0;
      for (; i < 4; ++i) {
        FoundMember& found = quadruplet.members[i];
        mp_add_d(n, static_cast<mp_digit>(MEMBER_STEPS[i]), member);
        mp_small_factor(member, 3, LARGEST_SMALL_DIVISOR, found.f);
        if (found.f == 0) break;
        mp_set_int(f, static_cast<int32_t>(found.f));
        mp_div(member, f, q);
        mp_decimal(member, found.member);
        mp_decimal(q, found.cofactor);
      }
      if (i == 4) return quadruplet;
    }
  }

  const WorkerModel model_;
  std::vector<Worker> workers_;
  std::vector<double> window_seconds_;
  mp_number origin_;
  std::mt19937_64 random_;
  std::uniform_int_distribution<size_t> pick_;
  std::priority_queue<Due, std::vector<Due>, std::greater<>> due_;
  std::vector<int> stopped_;  // workers whose answer to a stop is due
  double now_ = 0;
  double busy_ = 0;
  double excluded_ = 0;  // CPU seconds of the simulation's own work since the last wait
  double waiting_since_ = 0;  // CPU seconds when the coordinator last came back from a wait
};

void BM_coordinator(benchmark::State& state, const WorkerModel& model) {
  const int workers = static_cast<int>(state.range(0));
  const double run_seconds = static_cast<double>(state.range(1)) * 60;
  double busy = 0, delay_sum = 0, delay_max = 0, lost = 0, lost_share = 0, lost_in_order_share = 0;
  int64_t delays = 0;
  for (auto _ : state) {
    SimulatedCluster cluster(model, workers);
    ClusterCoordinator coordinator(cluster, workers, std::string(),
                                   [&] { return cluster.now(); });
    std::mt19937_64 random(7);
    const double kill_at = std::uniform_real_distribution<double>(run_seconds / 4, run_seconds)(random);
    double checkpoint_at = 0, next_window = 0;
    double checkpoint_work = 0, in_order_work = 0;  // what the last checkpoint keeps, and of it the windows in order
    std::atomic<bool> stop{false};
    busy = delay_sum = delay_max = lost = 0;
    delays = 0;
    // Windows are handed on in ascending order: a report's range ends with the lowest window filed.
    auto delay = [&](std::map<int64_t, double>& arrivals, int64_t window) {
      const auto arrival = arrivals.begin();
      if (arrival == arrivals.end() || arrival->first != window) return;
      const double d = cluster.now() - arrival->second;
      delay_sum += d;
      delay_max = std::max(delay_max, d);
      ++delays;
      arrivals.erase(arrival);
    };
    WindowHandlers handlers;
    handlers.find = [&](const FoundQuadruplet& q) {
      delay(cluster.find_reports, q.window);
      return true;
    };
    handlers.window_finished = [&](int64_t window, const SearchCounts&) {
      next_window = static_cast<double>(window + 1);
      delay(cluster.range_ends, window);
      return true;
    };
    handlers.pump = [&] {
      if (cluster.now() - checkpoint_at >= CHECKPOINT_SECONDS && cluster.now() < kill_at) {
        checkpoint_at = cluster.now();
        double ahead = 0;
        for (const FinishedRange& range : coordinator.finished_ahead()) ahead += static_cast<double>(range.to - range.from);
        in_order_work = next_window * model.mean_window_seconds;
        checkpoint_work = in_order_work + ahead * model.mean_window_seconds;
      }
      if (lost == 0 && cluster.now() >= kill_at) {
        lost = (cluster.work_done() - checkpoint_work) / workers;
        lost_share = (cluster.work_done() - checkpoint_work) / cluster.work_done();
        lost_in_order_share = (cluster.work_done() - in_order_work) / cluster.work_done();
      }
      stop = cluster.now() >= run_seconds;
    };
    RunRequest request;
    request.start = model.start;
    request.wanted = INT32_MAX;
    coordinator.search(request, stop, handlers);
    busy = cluster.busy() / cluster.now();
  }
  state.counters["busy"] = busy;
  state.counters["delay_mean_s"] = delay_sum / static_cast<double>(std::max<int64_t>(delays, 1));
  state.counters["delay_max_s"] = delay_max;
  state.counters["lost_share"] = lost_share;
  state.counters["lost_in_order_share"] = lost_in_order_share;
  state.counters["lost_s"] = lost;
  state.counters["workers_kept_busy"] = workers / busy;
}

const WorkerModel TABLE = {std::string(199, '1') + "0", 0.0063, 0, 0, 1000};
const WorkerModel DEEP = {std::string(999, '1') + "0", DEEP_WINDOW_SECONDS, DEEP_PRELUDE_SHARE, DEEP_BATCH_WINDOWS,
                          788000};

}  // namespace

int main(int argc, char** argv) {
  benchmark::AddCustomContext("processor", processor_name());
  // {workers, minutes of the cluster's time}.
  benchmark::RegisterBenchmark("coordinator/table", BM_coordinator, TABLE)
      ->ArgNames({"workers", "minutes"})
      ->Args({1000, 1})
      ->Args({1000, 60})
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("coordinator/deep", BM_coordinator, DEEP)
      ->ArgNames({"workers", "minutes"})
      ->Args({1000, 480})
      ->Args({10000, 120})
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
