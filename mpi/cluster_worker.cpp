// A worker rank: the coordinator's runs and chunks searched, reported as they go.
#include "mpi/cluster_worker.h"

#include <chrono>
#include <algorithm>
#include <climits>
#include <memory>

#include "cli/console.h"
#include "mpi/messages.h"
#include "search/quadruplet_search.h"

namespace {

using Clock = std::chrono::steady_clock;

// The events of the search core as a worker reports them: each find at once (the
// run may be waiting for it alone), the windows finished in order every
// `report_seconds` and at the chunk's end, with their work; a STOP from the
// coordinator stops the search.
class ChunkReporter : public SearchEvents {
 public:
  ChunkReporter(QuadrupletSearch& search, int64_t first_window, double report_seconds)
      : search_(search), reported_to_(first_window), report_seconds_(report_seconds) {}

  void find(const FoundQuadruplet& quadruplet, const SearchProgress& progress) override {
    finds_.push_back(quadruplet);
    report(progress, false);
  }
  void window_finished(const SearchProgress& progress) override { progress_ = progress; }
  void progress(const SearchProgress& progress) override {
    if (message_waiting(0, Tag::stop)) search_.stop();
    if (Clock::now() - last_report_ >= std::chrono::duration<double>(report_seconds_)) report(progress, false);
  }
  void error(const std::string& message) override { error_ = message; }
  void ended(RunEnd how, const SearchProgress& progress) override {
    if (how == RunEnd::error) {
      send_message(0, Tag::error, {{"message", error_}});
    } else if (how != RunEnd::stopped) {
      report(progress, true);
    }
  }

 private:
  // Reports the windows finished in order since the last report (as of the last
  // window_finished), the finds since then and the work done since then.
  void report(const SearchProgress& now, bool done) {
    const Clock::time_point time = Clock::now();
    WorkerReport report;
    report.from = reported_to_;
    report.to = std::max(progress_.windows, reported_to_);
    report.finds = std::move(finds_);
    report.finished = progress_.finished - reported_finished_;
    report.work = now.all - reported_work_;
    report.seconds = std::chrono::duration<double>(time - windows_since_).count();
    report.done = done;
    send_message(0, Tag::report, to_json(report));
    if (report.to > report.from) windows_since_ = time;
    finds_.clear();
    reported_to_ = report.to;
    reported_finished_ = progress_.finished;
    reported_work_ = now.all;
    last_report_ = time;
  }

  QuadrupletSearch& search_;
  int64_t reported_to_;  // the first window not reported finished
  double report_seconds_;
  SearchProgress progress_;  // as of the last window finished in order
  std::vector<FoundQuadruplet> finds_;
  SearchCounts reported_finished_;
  SearchCounts reported_work_;
  std::string error_;
  Clock::time_point last_report_ = Clock::now();
  Clock::time_point windows_since_ = last_report_;  // the work of the windows not yet reported began
};

// Polls for a STOP while the table is built.
class SetupEvents : public SearchEvents {
 public:
  explicit SetupEvents(QuadrupletSearch& search) : search_(search) {}
  void progress(const SearchProgress&) override {
    if (message_waiting(0, Tag::stop)) search_.stop();
  }

 private:
  QuadrupletSearch& search_;
};

}  // namespace

void serve_coordinator(int default_threads) {
  QuadrupletSearch search;
  RunRequest run;  // the run this worker is set up for
  run.wanted = INT_MAX;
  run.keep_tables = true;
  bool ready = false;  // the run's table is built
  for (;;) {
    const Message message = wait_message(0);
    try {
      switch (message.tag) {
        case Tag::setup: {
          run = worker_run_request(message.body.dump(), default_threads);
          run.wanted = INT_MAX;
          run.keep_tables = true;
          SetupEvents events(search);
          ready = search.prepare(run, events);
          break;
        }
        case Tag::chunk: {
          if (!ready) break;
          run.first_window = message.body.at("first").get<int64_t>();
          run.end_window = run.first_window + message.body.at("count").get<int64_t>();
          ChunkReporter reporter(search, run.first_window, message.body.at("report_seconds").get<double>());
          search.run(run, reporter);
          break;
        }
        case Tag::stop:
          send_message(0, Tag::stopped);
          break;
        case Tag::quit:
          return;
        default:
          break;
      }
    } catch (const std::exception& e) {
      // The run failed here: the coordinator ends it and stops every worker; this
      // one waits for its STOP like the others.
      ready = false;
      send_message(0, Tag::error, {{"message", e.what()}});
    }
  }
}
