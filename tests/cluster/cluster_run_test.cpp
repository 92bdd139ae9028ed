// The real coordinator and real workers in one process (InMemoryNetwork): one to
// four workers give the run of the thread engine, line for line and window for
// window, and at table depth count for count; a damaged report, a worker's error, a handler that raises
// and a stop each end the run, with the error naming the worker, once every worker
// has answered the stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "cluster/cluster_coordinator.h"
#include "cluster/cluster_worker.h"
#include "cluster/in_memory_network.h"
#include "cluster/in_process_cluster.h"
#include "tests/support/recorded_run.h"

namespace {

// The setup message of a test's runs: opaque to the cluster, it stands for the
// run's request, which each worker's reader gives with one thread.
const std::string SETUP = "setup";

SetupReader reader_of(RunRequest request) {
  request.executor = nullptr;
  request.threads = 1;
  return [request](const std::string&) { return request; };
}

struct RunCase {
  const char* name;
  std::string start;
  int32_t wanted;
  int64_t window_limit;  // 0: none
  SieveDepth sieve = {};
};

RunRequest request_of(const RunCase& c) {
  RunRequest request;
  request.start = c.start;
  request.wanted = c.wanted;
  request.end_window = c.window_limit;
  request.sieve = c.sieve;
  return request;
}

void expect_same(const RecordedRun& cluster, const RecordedRun& threads) {
  EXPECT_EQ(cluster.lines, threads.lines);
  EXPECT_EQ(cluster.errors, threads.errors);
  EXPECT_EQ(cluster.windows_finished, threads.windows_finished);
  EXPECT_EQ(cluster.how, threads.how);
  EXPECT_EQ(cluster.last.windows, threads.last.windows);
  EXPECT_EQ(cluster.last.found, threads.last.found);
}

const uint64_t BUDGET = uint64_t{1} << 28;
const std::string DEFAULT_START = std::string(99, '1') + "0";

const RunCase CASES[] = {
    {"default search", DEFAULT_START, 1, 0},
    {"200 digits, window limit", std::string(199, '1') + "0", 2, 5},
    // 1000182991 sits at position 999,991 of the first window: the last candidate.
    {"window border", "0999183000", 100, 2},
    {"three wanted", "1000000000", 3, 0},
    {"a hundred wanted", "1000000000", 100, 0},
    {"first find in the second window", "0999000000", 1, 0},
    {"deep sieve at a fixed depth", std::string(199, '1') + "0", 1, 24, {SieveDepth::Mode::fixed, 200000000, BUDGET}},
    {"deep sieve, auto", DEFAULT_START, 2, 0, {SieveDepth::Mode::automatic, 0, BUDGET}},
};

}  // namespace

TEST(Cluster, EveryNumberOfWorkersGivesTheRunOfTheThreadEngine) {
  for (const RunCase& c : CASES) {
    SCOPED_TRACE(c.name);
    RecordedRun threads;
    threads.run(request_of(c));
    // Each case with few workers and with many; every count from one to four.
    const int few = 1 + static_cast<int>(&c - CASES) % 4;
    for (int workers : {few, 5 - few}) {
      SCOPED_TRACE(std::to_string(workers) + " workers");
      InProcessCluster cluster(workers, SETUP, reader_of(request_of(c)));
      RunRequest request = request_of(c);
      request.executor = &cluster.coordinator();
      RecordedRun run;
      run.run(request);
      expect_same(run, threads);
      // Table depth: each window's work is the same whoever searches it.
      if (c.sieve.mode == SieveDepth::Mode::table) {
        EXPECT_EQ(run.last.finished, threads.last.finished);
      }
    }
  }
}

namespace {

// A worker's end of the network that counts the stops it answers and may change
// what it sends (a damaged worker).
class WorkerEnd : public Transport {
 public:
  explicit WorkerEnd(Transport& end) : end_(end) {}

  std::function<void(MessageKind, std::string&)> damage;
  std::atomic<int> stops_answered{0};

  void send(int destination, MessageKind kind, const std::string& body) override {
    std::string sent = body;
    if (damage) damage(kind, sent);
    if (kind == MessageKind::stopped) ++stops_answered;
    end_.send(destination, kind, sent);
  }
  bool receive(Message& message, double wait_seconds) override { return end_.receive(message, wait_seconds); }

 private:
  Transport& end_;
};

// Three finds from 1,000,000,000 (the first in window 0, on worker 1's first chunk).
RunRequest three_finds() {
  RunRequest request;
  request.start = "1000000000";
  request.wanted = 3;
  return request;
}

// Three workers on threads, whose ends the test watches, and their coordinator,
// for the run `request`; `read`, when given, reads each worker's setup instead.
class WatchedCluster {
 public:
  explicit WatchedCluster(const RunRequest& request = three_finds(),
                          const std::function<RunRequest(const std::string&, int)>& read = {})
      : request_(request), network_(WORKERS + 1), coordinator_(network_.rank(0), WORKERS, SETUP) {
    request_.executor = &coordinator_;
    for (int w = 1; w <= WORKERS; ++w) ends_.push_back(std::make_unique<WorkerEnd>(network_.rank(w)));
    for (int w = 1; w <= WORKERS; ++w) {
      SetupReader reader = reader_of(request);
      if (read) reader = [read, w](const std::string& body) { return read(body, w); };
      threads_.emplace_back([this, w, reader] { serve_coordinator(end(w), reader); });
    }
  }
  ~WatchedCluster() {
    release_workers(network_.rank(0), WORKERS);
    for (std::thread& t : threads_) t.join();
  }

  static constexpr int WORKERS = 3;
  WorkerEnd& end(int worker) { return *ends_[static_cast<size_t>(worker - 1)]; }
  ClusterCoordinator& coordinator() { return coordinator_; }
  // The run, searched by this cluster.
  const RunRequest& request() const { return request_; }
  // Whether every worker answered the one stop of the run.
  bool every_worker_stopped() {
    for (int w = 1; w <= WORKERS; ++w)
      if (end(w).stops_answered != 1) return false;
    return true;
  }

 private:
  RunRequest request_;
  InMemoryNetwork network_;
  ClusterCoordinator coordinator_;
  std::vector<std::unique_ptr<WorkerEnd>> ends_;
  std::vector<std::thread> threads_;
};

}  // namespace

// A report that no worker could have sent ends the run with the error that names
// its worker, every worker stopped; no find goes missing without a word.
TEST(Cluster, ADamagedReportEndsTheRunAndStopsEveryWorker) {
  using nlohmann::json;
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;  // of the first report that holds a find
    std::string error;
  };
  const Case cases[] = {
      {"a find outside its windows",
       [](std::string& body) {
         json report = json::parse(body);
         report["finds"][0]["window"] = report["to"].get<int64_t>() + 1;
         body = report.dump();
       },
       "worker 1: a report is damaged (a find in window 1, outside windows 0 to 0)"},
      {"a find twice",
       [](std::string& body) {
         json report = json::parse(body);
         report["finds"].push_back(report["finds"][0]);
         body = report.dump();
       },
       "worker 1: a report is damaged (finds out of order)"},
      {"counts that do not add up",
       [](std::string& body) {
         json report = json::parse(body);
         report["work"][2] = report["work"][3].get<int64_t>() + 1;
         body = report.dump();
       },
       "worker 1: the counters are damaged (they do not add up)"},
      {"a cut message", [](std::string& body) { body.resize(body.size() / 2); },
       "worker 1: a report is damaged (cut short or not JSON)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedCluster cluster;
    bool damaged = false;
    cluster.end(1).damage = [&](MessageKind kind, std::string& body) {
      if (kind != MessageKind::report || damaged || json::parse(body)["finds"].empty()) return;
      damaged = true;
      c.damage(body);
    };
    RecordedRun run;
    run.run(cluster.request());
    EXPECT_TRUE(damaged);
    EXPECT_EQ(run.how, RunEnd::error);
    EXPECT_EQ(run.errors, std::vector<std::string>{c.error});
    EXPECT_TRUE(run.lines.empty());
    EXPECT_TRUE(cluster.every_worker_stopped());
  }
}

// An error on a worker, a handler that raises (a results file that cannot be
// written) and a stop: every worker stopped before the run ends.
TEST(Cluster, EveryEndOfTheRunStopsEveryWorker) {
  {
    SCOPED_TRACE("a worker's error");
    WatchedCluster cluster(three_finds(), [](const std::string& body, int worker) {
      if (worker == 2) throw std::runtime_error("out of memory");
      return reader_of(three_finds())(body);
    });
    RecordedRun run;
    run.run(cluster.request());
    EXPECT_EQ(run.errors, std::vector<std::string>{"worker 2: out of memory"});
    EXPECT_TRUE(cluster.every_worker_stopped());
  }
  {
    SCOPED_TRACE("a handler that raises");
    struct FullDisk : RecordedRun {
      void find(const FoundQuadruplet&, const SearchProgress&) override {
        throw std::runtime_error("cannot write the results file");
      }
    };
    WatchedCluster cluster;
    FullDisk run;
    run.run(cluster.request());
    EXPECT_EQ(run.how, RunEnd::error);
    EXPECT_EQ(run.errors, std::vector<std::string>{"cannot write the results file"});
    EXPECT_TRUE(cluster.every_worker_stopped());
  }
  {
    SCOPED_TRACE("a stop");
    WatchedCluster cluster;
    RecordedRun run;
    run.on_progress = [&](const SearchProgress& progress) {
      if (progress.windows >= 2) run.search.stop();
    };
    RunRequest request = cluster.request();
    request.wanted = INT32_MAX;
    run.run(request);
    EXPECT_EQ(run.how, RunEnd::stopped);
    EXPECT_TRUE(cluster.every_worker_stopped());
  }
}

// A cluster run stopped while one worker lags behind the others, continued as a
// console run continues its checkpoint (from the end of the last window handed on,
// with the windows kept finished ahead) by another cluster, or by the thread engine
// of norvane-cli: the finds and the work of the uninterrupted run, each once.
TEST(Cluster, AStoppedRunContinuesFromItsWindowsFinishedAhead) {
  // A run's state at the end of each window handed on: what a checkpoint keeps.
  struct Boundary : RecordedRun {
    size_t lines_then = 0;
    SearchProgress then;
    void window_finished(const SearchProgress& progress) override {
      RecordedRun::window_finished(progress);
      lines_then = lines.size();
      then = progress;
    }
  };
  RunRequest request;
  request.start = "1000000000";
  request.wanted = 40;
  RecordedRun whole;
  whole.run(request);
  ASSERT_EQ(whole.how, RunEnd::found);

  for (int continued_by : {0, 2}) {  // the thread engine, then two workers
    SCOPED_TRACE(continued_by == 0 ? "continued by the thread engine" : "continued by two workers");
    Boundary stopped;
    FinishedRanges kept;
    {
      WatchedCluster cluster(request);
      // Worker 1 reports late: the others finish chunks above its own.
      cluster.end(1).damage = [](MessageKind kind, std::string&) {
        if (kind == MessageKind::report) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      };
      stopped.on_progress = [&](const SearchProgress& progress) {
        if (progress.found >= 10) stopped.search.stop();
      };
      stopped.run(cluster.request());
      kept = cluster.coordinator().finished_ahead();
    }
    ASSERT_EQ(stopped.how, RunEnd::stopped);
    EXPECT_FALSE(kept.empty());

    RunRequest rest = request;
    rest.first_window = stopped.then.windows;
    rest.found_before = stopped.then.found;
    rest.finished_ahead = kept;
    RecordedRun continued;
    if (continued_by == 0) {
      continued.run(rest);
    } else {
      InProcessCluster cluster(continued_by, SETUP, reader_of(request));
      rest.executor = &cluster.coordinator();
      continued.run(rest);
    }
    std::vector<std::string> lines(stopped.lines.begin(), stopped.lines.begin() + stopped.lines_then);
    lines.insert(lines.end(), continued.lines.begin(), continued.lines.end());
    EXPECT_EQ(lines, whole.lines);
    EXPECT_EQ(continued.how, RunEnd::found);
    EXPECT_EQ(continued.last.windows, whole.last.windows);
    SearchCounts work = stopped.then.finished;
    work += continued.last.finished;
    EXPECT_EQ(work, whole.last.finished);
  }
}
