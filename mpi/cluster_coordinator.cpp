#include "mpi/cluster_coordinator.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "mpi/messages.h"
#include "search/chunk_scheduler.h"
#include "search/search_tuning.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

ClusterCoordinator::ClusterCoordinator(int workers, int threads)
    : workers_(workers), threads_(threads), counts_(static_cast<size_t>(workers) + 1) {}

MemberTest::Counts ClusterCoordinator::counts() const {
  MemberTest::Counts total;
  for (const MemberTest::Counts& c : counts_) {
    total.hits += c.hits;
    total.tested += c.tested;
    total.fermat_tests += c.fermat_tests;
    total.fermat_passes += c.fermat_passes;
  }
  return total;
}

void ClusterCoordinator::search(const WindowRun& run, const std::atomic<bool>& stop, const WindowHandlers& handlers) {
  const Clock::time_point started = Clock::now();
  auto now = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
  ChunkScheduler scheduler(run.first_window, run.end_window);
  std::vector<bool> busy(static_cast<size_t>(workers_) + 1, false);
  std::string error;

  auto hand_out = [&](int worker) {
    const ChunkScheduler::Chunk chunk = scheduler.next_chunk(now());
    if (chunk.count == 0) return;
    send_message(worker, Tag::chunk,
                 {{"first", chunk.first}, {"count", chunk.count}, {"report_seconds", chunk.report_seconds}});
    busy[static_cast<size_t>(worker)] = true;
  };
  for (int worker = 1; worker <= workers_; ++worker) {
    send_message(worker, Tag::setup,
                 {{"start", run.start},
                  {"min_divisor", run.divisors.min_divisor},
                  {"max_divisor", run.divisors.max_divisor},
                  {"threads", threads_}});
    hand_out(worker);
  }

  // Hands on what is ready in order; false once the run is over.
  auto hand_on = [&] {
    OrderedFinds::Event event;
    while (scheduler.next(event)) {
      const bool go_on = event.kind == OrderedFinds::Event::Kind::find ? handlers.find(event.quadruplet)
                                                                        : handlers.window_finished(event.window);
      if (!go_on) return false;
    }
    return run.end_window == 0 || scheduler.next_window() < run.end_window;
  };

  Clock::time_point last_pump = Clock::now();
  for (bool go_on = true; go_on && error.empty() && !stop;) {
    Message message;
    if (!poll_message(message)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (message.tag == Tag::report) {
      const nlohmann::json& body = message.body;
      std::vector<FoundQuadruplet> finds;
      for (const nlohmann::json& find : body.at("finds")) finds.push_back(quadruplet_from_json(find));
      scheduler.report(body.at("from").get<int64_t>(), body.at("to").get<int64_t>(), std::move(finds),
                       body.at("seconds").get<double>());
      counts_[static_cast<size_t>(message.source)] = counts_from_json(body.at("counts"));
      if (body.at("done").get<bool>()) {
        busy[static_cast<size_t>(message.source)] = false;
        hand_out(message.source);
      }
      go_on = hand_on();
    } else if (message.tag == Tag::error) {
      error = message.body.at("message").get<std::string>();
    }
    if (Clock::now() - last_pump >= std::chrono::duration<double>(PUMP_INTERVAL_SECONDS)) {
      handlers.pump();
      last_pump = Clock::now();
    }
  }

  // Every worker ends what it does; what it still reports is dropped.
  for (int worker = 1; worker <= workers_; ++worker) send_message(worker, Tag::stop);
  for (int stopped = 0; stopped < workers_;) {
    const Message message = wait_message();
    if (message.tag == Tag::stopped) ++stopped;
    if (message.tag == Tag::error && error.empty()) error = message.body.at("message").get<std::string>();
  }
  if (!error.empty()) throw std::runtime_error(error);
}

void ClusterCoordinator::release_workers() {
  for (int worker = 1; worker <= workers_; ++worker) send_message(worker, Tag::quit);
}
