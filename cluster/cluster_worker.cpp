// A worker: the coordinator's runs and chunks searched, reported as they go.
#include "cluster/cluster_worker.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>

#include "cluster/messages.h"
#include "cluster/report_json.h"
#include "search/quadruplet_search.h"

namespace {

using Clock = std::chrono::steady_clock;

// The coordinator's messages to this worker, in the order they came, with a look
// for a stop while the worker is busy.
class Inbox {
 public:
  explicit Inbox(Transport& transport) : transport_(transport) {}

  // The next message, waiting for it.
  Message next() {
    while (pending_.empty()) take(1.0);
    Message message = std::move(pending_.front());
    pending_.pop_front();
    return message;
  }
  // Whether a stop has come (it stays in line for next()).
  bool stop_arrived() {
    while (take(0)) {
    }
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const Message& m) { return m.kind == MessageKind::stop; });
  }

 private:
  bool take(double wait_seconds) {
    Message message;
    if (!transport_.receive(message, wait_seconds)) return false;
    if (message.source == 0) pending_.push_back(std::move(message));  // only the coordinator speaks to workers
    return true;
  }

  Transport& transport_;
  std::deque<Message> pending_;
};

// The events of the search core as a worker reports them: each find at once (the
// run may be waiting for it alone), the windows finished in order every
// `report_seconds` and at the chunk's end, with their work, and there the windows
// its next deep batch would hold, which it asks for as its next chunk; a stop from
// the coordinator stops the search.
class ChunkReporter : public SearchEvents {
 public:
  ChunkReporter(QuadrupletSearch& search, Transport& transport, Inbox& inbox, const Chunk& chunk)
      : search_(search), transport_(transport), inbox_(inbox), reported_to_(chunk.first),
        report_seconds_(chunk.report_seconds) {}

  void find(const FoundQuadruplet& quadruplet, const SearchProgress& progress) override {
    finds_.push_back(quadruplet);
    report(progress, false);
  }
  void window_finished(const SearchProgress& progress) override { progress_ = progress; }
  void progress(const SearchProgress& progress) override {
    if (inbox_.stop_arrived()) search_.stop();
    if (Clock::now() - last_report_ >= std::chrono::duration<double>(report_seconds_)) report(progress, false);
  }
  void error(const std::string& message) override { error_ = message; }
  void ended(RunEnd how, const SearchProgress& progress) override {
    if (how == RunEnd::error) {
      transport_.send(0, MessageKind::error, error_body(error_));
    } else if (how != RunEnd::stopped) {
      report(progress, true, search_.next_deep_batch_windows());
    }
  }

 private:
  // Reports the windows finished in order since the last report (as of the last
  // window_finished), the finds since then and the work done since then.
  void report(const SearchProgress& now, bool done, int64_t wants = 0) {
    const Clock::time_point time = Clock::now();
    WorkerReport report;
    report.from = reported_to_;
    report.to = std::max(progress_.windows, reported_to_);
    report.finds = std::move(finds_);
    report.finished = progress_.finished - reported_finished_;
    report.work = now.all - reported_work_;
    report.seconds = std::chrono::duration<double>(time - windows_since_).count();
    report.depth = now.sieve_depth;
    report.done = done;
    report.wants = wants;
    transport_.send(0, MessageKind::report, report_body(report));
    if (report.to > report.from) windows_since_ = time;
    finds_.clear();
    reported_to_ = report.to;
    reported_finished_ = progress_.finished;
    reported_work_ = now.all;
    last_report_ = time;
  }

  QuadrupletSearch& search_;
  Transport& transport_;
  Inbox& inbox_;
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

// Looks for a stop while the table is built.
class SetupEvents : public SearchEvents {
 public:
  SetupEvents(QuadrupletSearch& search, Inbox& inbox) : search_(search), inbox_(inbox) {}
  void progress(const SearchProgress&) override {
    if (inbox_.stop_arrived()) search_.stop();
  }

 private:
  QuadrupletSearch& search_;
  Inbox& inbox_;
};

}  // namespace

void serve_coordinator(Transport& transport, const SetupReader& read_setup) {
  Inbox inbox(transport);
  QuadrupletSearch search;
  RunRequest run;     // the run this worker is set up for
  bool ready = false;  // its table is built
  for (;;) {
    const Message message = inbox.next();
    try {
      switch (message.kind) {
        case MessageKind::setup: {
          ready = false;
          run = read_setup(message.body);
          run.wanted = INT_MAX;  // a chunk ends at its last window
          run.found_before = 0;
          run.keep_tables = true;
          run.on_calling_thread = false;
          run.executor = nullptr;
          run.finished_ahead.clear();  // the coordinator hands out none of those windows
          SetupEvents events(search, inbox);
          ready = search.prepare(run, events);
          break;
        }
        case MessageKind::chunk: {
          const Chunk chunk = read_chunk(message.body);
          if (!ready) break;  // the table build was stopped: a stop is in line
          run.first_window = chunk.first;
          run.end_window = chunk.first + chunk.count;
          ChunkReporter reporter(search, transport, inbox, chunk);
          search.run(run, reporter);
          break;
        }
        case MessageKind::stop:
          transport.send(0, MessageKind::stopped, "");
          break;
        case MessageKind::quit:
          return;
        default:
          throw MessageError("a message of an unexpected kind (" + std::to_string(static_cast<int>(message.kind)) +
                             ") from the coordinator");
      }
    } catch (const std::exception& e) {
      // The run failed here: the coordinator ends it and stops every worker; this
      // one waits for its stop like the others.
      ready = false;
      transport.send(0, MessageKind::error, error_body(e.what()));
    }
  }
}
