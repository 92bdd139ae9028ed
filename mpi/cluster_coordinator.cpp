// Rank 0's window executor: chunks out, reports in, finds handed on in order.
#include "mpi/cluster_coordinator.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "cluster/chunk_scheduler.h"
#include "mpi/messages.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// Runs one search from a single loop: every worker gets the setup and a first chunk, then each
// report goes into the scheduler, which releases finds and finished windows in order to the
// handlers. The loop ends when a handler returns false, the last window is reached, `stop` is set
// or an error arrives. Every worker is then sent STOP and must answer before search returns or
// throws.
void ClusterCoordinator::search(const RunRequest& request, const std::atomic<bool>& stop,
                                const WindowHandlers& handlers) {
  const Clock::time_point started = Clock::now();
  auto now = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
  ChunkScheduler scheduler(request.first_window, request.end_window);
  counts_ = {};
  std::string error;

  auto hand_out = [&](int worker) {
    const ChunkScheduler::Chunk chunk = scheduler.next_chunk(now());
    // With nothing left to hand out the worker is sent no chunk and waits for its STOP.
    if (chunk.count == 0) return;
    send_message(worker, Tag::chunk,
                 {{"first", chunk.first}, {"count", chunk.count}, {"report_seconds", chunk.report_seconds}});
  };
  for (int worker = 1; worker <= workers_; ++worker) {
    send_message(worker, Tag::setup, nlohmann::json::parse(setup_));
    hand_out(worker);
  }

  // Hands on what is ready in order; false once the run is over.
  auto hand_on = [&] {
    OrderedFinds::Event event;
    while (scheduler.next(event)) {
      const bool go_on = event.kind == OrderedFinds::Event::Kind::find
                             ? handlers.find(event.quadruplet)
                             : handlers.window_finished(event.window, event.counts);
      if (!go_on) return false;
    }
    // An end_window of 0 means no upper bound; with 10, the run is over once next_window() reaches
    // 10.
    return request.end_window == 0 || scheduler.next_window() < request.end_window;
  };

  Clock::time_point last_pump = Clock::now();
  for (bool go_on = true; go_on && error.empty() && !stop;) {
    Message message;
    if (!poll_message(message)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (message.tag == Tag::report) {
      try {
        WorkerReport report = report_from_json(message.body);
        counts_ += report.work;
        scheduler.report(report.from, report.to, std::move(report.finds), report.finished, report.seconds);
        // The new chunk goes out before the handlers run, so a slow handler does not keep this
        // worker idle.
        if (report.done) hand_out(message.source);
        go_on = hand_on();
      } catch (const ReportError& e) {
        error = e.what();  // the run ends as after a worker's error: every worker is stopped
      }
    } else if (message.tag == Tag::error) {
      error = message.body.at("message").get<std::string>();
    }
    // Tested on every pass, not just idle ones, so a steady stream of reports cannot hold up the
    // pump.
    if (Clock::now() - last_pump >= std::chrono::duration<double>(PUMP_INTERVAL_SECONDS)) {
      handlers.pump();
      last_pump = Clock::now();
    }
  }

  // Every worker ends what it does; what it still reports is dropped.
  for (int worker = 1; worker <= workers_; ++worker) send_message(worker, Tag::stop);
  // MPI keeps the order of messages between two ranks, so a worker's STOPPED follows all its
  // earlier reports and none is left over for the next search.
  for (int stopped = 0; stopped < workers_;) {
    const Message message = wait_message();
    if (message.tag == Tag::stopped) ++stopped;
    if (message.tag == Tag::error && error.empty()) error = message.body.at("message").get<std::string>();
  }
  if (!error.empty()) throw std::runtime_error(error);
}

void release_workers(int workers) {
  for (int worker = 1; worker <= workers; ++worker) send_message(worker, Tag::quit);
}
