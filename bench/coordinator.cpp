// The cluster coordinator at scale, in simulation: the real coordinator logic
// (ChunkScheduler, with each report carried as the JSON message the workers send)
// drives 10, 100 and 1,000 simulated workers, in runs of a minute and of an hour,
// whose windows take times drawn from the window times of a real search measured at
// the start (the 200-digit search on one thread). No arithmetic is done for the
// workers; the coordinator's own work is timed for real and occupies it, so that a
// coordinator that cannot keep up delays the chunks it hands out.
//
// Counters: busy (share of the run the coordinator spent on messages), delay_mean
// and delay_max (seconds from a worker's report of a find to the find being written
// in order), wasted (windows searched past the last one the run needed, as a share
// of the run's windows), workers_kept_busy (how many workers of this kind one
// coordinator could serve at full load: the workers divided by the busy share).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <nlohmann/json.hpp>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "cluster/chunk_scheduler.h"
#include "cluster/report_json.h"
#include "mp/mp_number.h"
#include "numth/mp_numth.h"
#include "search/quadruplet_search.h"

namespace {

using Clock = std::chrono::steady_clock;

// Window times of a real search: the 200-digit start on one thread.
class WindowTimer : public SearchEvents {
 public:
  std::vector<double> seconds;

  void window_finished(const SearchProgress&) override {
    const Clock::time_point now = Clock::now();
    if (last_ != Clock::time_point{}) seconds.push_back(std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }

 private:
  Clock::time_point last_{};
};

const std::vector<double>& measured_window_seconds() {
  static const std::vector<double> seconds = [] {
    RunRequest request;
    request.start = std::string(199, '1') + "0";
    request.wanted = 100;
    request.end_window = 200;
    request.on_calling_thread = true;
    WindowTimer timer;
    QuadrupletSearch search;
    search.run(request, timer);
    return timer.seconds;
  }();
  return seconds;
}

// One simulated worker: the chunk it searches and where it is in it.
struct Worker {
  int64_t chunk_end = 0;
  int64_t reported_to = 0;     // first window not reported yet
  int64_t next_window = 0;     // first window not searched yet
  double clock = 0;            // simulated time the worker has reached
  double segment_start = 0;    // when the work of its next report began
  double report_seconds = 0;   // the report interval of its chunk
  std::vector<double> ends;    // when each window of that work ends
  SearchCounts counts;         // its counters, as the coordinator last read them
};

// Every thousandth window of the simulated run holds a find (the 200-digit search
// finds two in 2339 windows), a quadruplet of 200-digit members.
constexpr int64_t WINDOWS_PER_FIND = 1000;
bool holds_find(int64_t window) { return window % WINDOWS_PER_FIND == WINDOWS_PER_FIND - 1; }
// The first window from `window` on that holds a find.
int64_t next_find(int64_t window) { return window + (WINDOWS_PER_FIND - 1 - window % WINDOWS_PER_FIND); }

// Members as a worker sends them, which the coordinator's reader checks: the
// first n = 10^199 + 10 k + 1 whose four members each have a prime factor f below
// 32768, with q = member / f.
const std::array<FoundMember, 4>& sample_members() {
  static const std::array<FoundMember, 4> members = [] {
    std::array<FoundMember, 4> found;
    mp_number n(("1" + std::string(198, '0') + "1").c_str()), member, f, q;
    for (;; mp_add_d(n, 10, n)) {
      size_t i = 0;
      for (; i < 4; ++i) {
        mp_add_d(n, static_cast<mp_digit>(MEMBER_STEPS[i]), member);
        mp_small_factor(member, 3, LARGEST_SMALL_DIVISOR, found[i].f);
        if (found[i].f == 0) break;
        mp_set_int(f, static_cast<int32_t>(found[i].f));
        mp_div(member, f, q);
        mp_decimal(member, found[i].member);
        mp_decimal(q, found[i].cofactor);
      }
      if (i == 4) return found;
    }
  }();
  return members;
}

FoundQuadruplet find_in(int64_t window) {
  FoundQuadruplet quadruplet;
  quadruplet.window = window;
  quadruplet.members = sample_members();
  return quadruplet;
}

struct Arrival {
  double time;
  int worker;
  bool operator>(const Arrival& other) const { return time > other.time; }
};

void BM_coordinator(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const double run_minutes = static_cast<double>(state.range(1));
  const std::vector<double>& samples = measured_window_seconds();
  double mean_window = 0;
  for (double s : samples) mean_window += s;
  mean_window /= static_cast<double>(samples.size());
  // A run of about `run_minutes` of the cluster's time: the find that ends it lies
  // in its last window.
  const int64_t run_windows = static_cast<int64_t>(run_minutes * 60 * workers / mean_window);
  const int32_t wanted = static_cast<int32_t>(run_windows / WINDOWS_PER_FIND);

  double busy = 0, delay_sum = 0, delay_max = 0, run_seconds = 0;
  int64_t searched = 0, delays = 0;
  for (auto _ : state) {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<size_t> pick(0, samples.size() - 1);
    ChunkScheduler scheduler(0, 0);
    std::vector<Worker> pool(static_cast<size_t>(workers));
    std::priority_queue<Arrival, std::vector<Arrival>, std::greater<>> arrivals;
    double coordinator_free = 0;
    busy = delay_sum = delay_max = 0;
    searched = delays = 0;
    int32_t found = 0;
    std::vector<double> reported_at;  // per find in order: when its report arrived

    // A worker searches until its next report is due (its chunk's end, a window
    // holding a find, or its chunk's report interval of work) and sends it.
    auto work_until_report = [&](int w) {
      Worker& worker = pool[static_cast<size_t>(w)];
      worker.segment_start = worker.clock;
      worker.ends.clear();
      while (worker.next_window < worker.chunk_end && worker.clock - worker.segment_start < worker.report_seconds) {
        worker.clock += samples[pick(random)];
        worker.ends.push_back(worker.clock);
        if (holds_find(worker.next_window++)) break;
      }
      arrivals.push({worker.clock, w});
    };
    auto hand_out = [&](int w, double now) {
      const ChunkScheduler::Chunk chunk = scheduler.next_chunk(now);
      Worker& worker = pool[static_cast<size_t>(w)];
      worker.reported_to = worker.next_window = chunk.first;
      worker.chunk_end = chunk.first + chunk.count;
      worker.report_seconds = chunk.report_seconds;
      worker.clock = now;
      work_until_report(w);
    };
    for (int w = 0; w < workers; ++w) hand_out(w, 0);

    bool over = false;
    while (!over && !arrivals.empty()) {
      const Arrival arrival = arrivals.top();
      arrivals.pop();
      Worker& worker = pool[static_cast<size_t>(arrival.worker)];
      searched += static_cast<int64_t>(worker.ends.size());
      const double now = std::max(arrival.time, coordinator_free);
      const Clock::time_point start = Clock::now();
      // The report as the worker sends it, finds included, and as rank 0 reads it.
      WorkerReport sent;
      sent.from = worker.reported_to;
      sent.to = worker.next_window;
      for (int64_t window = next_find(worker.reported_to); window < worker.next_window; window += WINDOWS_PER_FIND)
        sent.finds.push_back(find_in(window));
      sent.seconds = arrival.time - worker.segment_start;
      sent.done = worker.next_window >= worker.chunk_end;
      WorkerReport report = report_from_json(nlohmann::json::parse(to_json(sent).dump()));
      reported_at.insert(reported_at.end(), report.finds.size(), arrival.time);
      worker.counts += report.work;
      scheduler.report(report.from, report.to, std::move(report.finds), report.finished, report.seconds);
      OrderedFinds::Event event;
      while (!over && scheduler.next(event)) {
        if (event.kind != OrderedFinds::Event::Kind::find) continue;
        ++found;
        over = found >= wanted;
      }
      const double cost = std::chrono::duration<double>(Clock::now() - start).count();
      busy += cost;
      coordinator_free = now + cost;
      // Finds written by this report: their delay since their own report.
      while (delays < found) {
        const double delay = coordinator_free - reported_at[static_cast<size_t>(delays)];
        delay_sum += delay;
        delay_max = std::max(delay_max, delay);
        ++delays;
      }
      worker.reported_to = worker.next_window;
      if (over) break;
      if (sent.done)
        hand_out(arrival.worker, coordinator_free);
      else
        work_until_report(arrival.worker);
    }
    run_seconds = coordinator_free;
    // Work in flight when the run ended: the windows its workers had finished by then.
    while (!arrivals.empty()) {
      const Worker& worker = pool[static_cast<size_t>(arrivals.top().worker)];
      arrivals.pop();
      for (double end : worker.ends) searched += end <= run_seconds ? 1 : 0;
    }
  }
  const double needed = static_cast<double>(wanted) * WINDOWS_PER_FIND;
  state.counters["run_s"] = run_seconds;
  state.counters["busy"] = busy / run_seconds;
  state.counters["delay_mean_s"] = delay_sum / static_cast<double>(std::max<int64_t>(delays, 1));
  state.counters["delay_max_s"] = delay_max;
  state.counters["wasted"] = (static_cast<double>(searched) - needed) / needed;
  state.counters["workers_kept_busy"] = workers / (busy / run_seconds);
  state.counters["window_ms"] = mean_window * 1000;
}

}  // namespace

// {workers, minutes of the cluster's time}: runs of a minute, whose chunks and
// report intervals stay short, and a run of an hour, whose grow to their bounds.
BENCHMARK(BM_coordinator)
    ->Name("coordinator/simulated_workers")
    ->ArgNames({"workers", "minutes"})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({1000, 60})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
