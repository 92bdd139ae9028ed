// Rank 0's window executor: chunks out, reports in, finds handed on in order, and
// every worker stopped however the search ends.
#include "cluster/cluster_coordinator.h"

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "cluster/chunk_reports.h"
#include "cluster/chunk_scheduler.h"
#include "mp/mp_number.h"
#include "search/run_origin.h"

namespace {

ClusterCoordinator::Clock steady_clock_seconds() {
  const auto started = std::chrono::steady_clock::now();
  return [started] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
}

std::string worker_name(int rank) { return "worker " + std::to_string(rank); }

}  // namespace

// One search: the scheduler, each worker's open chunk, and the first error.
class ClusterCoordinator::Search {
 public:
  Search(ClusterCoordinator& owner, const RunRequest& request)
      : owner_(owner),
        request_(request),
        started_(owner.clock_()),
        scheduler_(request.first_window, request.end_window, owner.workers_, request.finished_ahead),
        chunks_(static_cast<size_t>(owner.workers_) + 1) {
    read_run_origin(request.start, origin_);
  }

  // Sets the workers up and hands each a chunk; runs until the windows are done,
  // a handler ends the run, `stop` is set or an error is met. Raises what a handler
  // or the transport raises.
  void run(const std::atomic<bool>& stop, const WindowHandlers& handlers) {
    for (int worker = 1; worker <= owner_.workers_; ++worker) {
      owner_.transport_.send(worker, MessageKind::setup, owner_.setup_);
      hand_out(worker);
    }
    double last_pump = owner_.clock_();
    for (bool go_on = true; go_on && error_.empty() && !stop;) {
      Message message;
      const double wait = last_pump + PUMP_INTERVAL_SECONDS - owner_.clock_();
      if (owner_.transport_.receive(message, std::max(wait, 0.0)) && take(message)) go_on = hand_on(handlers);
      if (owner_.clock_() - last_pump >= PUMP_INTERVAL_SECONDS) {
        handlers.pump();
        last_pump = owner_.clock_();
      }
    }
  }

  // Every worker ends what it does and answers. What it reports until then is
  // kept (with the windows finished ahead), not handed on; its error is kept when
  // none came before.
  void stop_workers() {
    stopping_ = true;
    for (int worker = 1; worker <= owner_.workers_; ++worker) owner_.transport_.send(worker, MessageKind::stop, "");
    for (int stopped = 0; stopped < owner_.workers_;) {
      Message message;
      if (!owner_.transport_.receive(message, PUMP_INTERVAL_SECONDS)) continue;
      if (message.kind == MessageKind::stopped) {
        ++stopped;
      } else {
        take(message);
      }
    }
  }

  const std::string& error() const { return error_; }
  FinishedRanges finished_ahead() const { return scheduler_.finished_ahead(); }

 private:
  double now() const { return owner_.clock_() - started_; }

  void hand_out(int worker, int64_t wanted = 0) {
    if (stopping_ || !error_.empty()) return;
    const Chunk chunk = scheduler_.next_chunk(now(), wanted);
    if (chunk.count == 0) return;
    owner_.transport_.send(worker, MessageKind::chunk, chunk_body(chunk));
    chunks_[static_cast<size_t>(worker)].emplace(origin_, chunk);
  }

  // A worker's message: a report taken in, or the first error kept. False when
  // nothing was taken.
  bool take(const Message& message) {
    const int worker = message.source;
    const bool known = worker >= 1 && worker <= owner_.workers_;
    try {
      if (!known) throw MessageError("a message from a rank that is no worker");
      switch (message.kind) {
        case MessageKind::report:
          take_report(worker, message.body);
          return true;
        case MessageKind::error:
          if (error_.empty()) error_ = worker_name(worker) + ": " + read_error(message.body);
          return false;
        default:
          throw MessageError("a message of an unexpected kind (" + std::to_string(static_cast<int>(message.kind)) + ")");
      }
    } catch (const MessageError& e) {
      if (error_.empty()) error_ = (known ? worker_name(worker) : "rank " + std::to_string(worker)) + ": " + e.what();
      return false;
    }
  }

  void take_report(int worker, const std::string& body) {
    std::optional<ChunkReports>& chunk = chunks_[static_cast<size_t>(worker)];
    if (!chunk) throw MessageError("a report is damaged (no chunk of its is open)");
    WorkerReport report = chunk->read(body);
    owner_.counts_ += report.work;
    owner_.depth_ = report.depth;
    scheduler_.report(report.from, report.to, std::move(report.finds), report.finished, report.seconds);
    if (report.done) {
      chunk.reset();
      hand_out(worker, report.wants);
    }
  }

  // Hands on what is ready in order; false once the run is over.
  bool hand_on(const WindowHandlers& handlers) {
    OrderedFinds::Event event;
    while (scheduler_.next(event)) {
      const bool go_on = event.kind == OrderedFinds::Event::Kind::find
                             ? handlers.find(event.quadruplet)
                             : handlers.window_finished(event.window, event.counts);
      if (!go_on) return false;
    }
    return request_.end_window == 0 || scheduler_.next_window() < request_.end_window;
  }

  ClusterCoordinator& owner_;
  const RunRequest request_;
  const double started_;
  mp_number origin_;
  ChunkScheduler scheduler_;
  std::vector<std::optional<ChunkReports>> chunks_;  // by worker: the chunk it searches
  std::string error_;
  bool stopping_ = false;  // the workers are told to stop: no chunk is handed out
};

ClusterCoordinator::ClusterCoordinator(Transport& transport, int workers, std::string setup, Clock clock)
    : transport_(transport),
      workers_(workers),
      setup_(std::move(setup)),
      clock_(clock ? std::move(clock) : steady_clock_seconds()) {}

ClusterCoordinator::~ClusterCoordinator() = default;

void ClusterCoordinator::search(const RunRequest& request, const std::atomic<bool>& stop,
                                const WindowHandlers& handlers) {
  counts_ = {};
  depth_ = 0;
  search_ = std::make_unique<Search>(*this, request);
  std::exception_ptr failure;  // a handler's or the transport's
  try {
    search_->run(stop, handlers);
  } catch (...) {
    failure = std::current_exception();
  }
  search_->stop_workers();
  if (failure) std::rethrow_exception(failure);
  if (!search_->error().empty()) throw std::runtime_error(search_->error());
}

FinishedRanges ClusterCoordinator::finished_ahead() const { return search_ ? search_->finished_ahead() : FinishedRanges{}; }

void release_workers(Transport& transport, int workers) {
  for (int worker = 1; worker <= workers; ++worker) transport.send(worker, MessageKind::quit, "");
}
