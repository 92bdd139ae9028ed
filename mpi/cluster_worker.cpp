#include "mpi/cluster_worker.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "mp/mp_number.h"
#include "mpi/messages.h"
#include "search/prime_table.h"
#include "search/run_origin.h"
#include "search/window_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// The run this worker was set up for.
struct WorkerRun {
  PrimeTable table;
  mp_number origin;
  DivisorRange divisors;
  int threads = 1;
  std::unique_ptr<WindowEngine> engine;  // from the table's build on, for every chunk
};

// Searches one chunk, reporting every `report_seconds`, at each find and at its end;
// a STOP that arrives meanwhile ends it. Returns whether the chunk was stopped.
bool search_chunk(WorkerRun& setup, int64_t first, int64_t count, double report_seconds) {
  std::atomic<bool> stop{false};
  WindowEngine& engine = *setup.engine;
  nlohmann::json finds = nlohmann::json::array();
  int64_t reported_to = first;
  int64_t finished_to = first;
  Clock::time_point last_report = Clock::now();
  Clock::time_point windows_since = last_report;  // the work of the windows not yet reported began
  auto report = [&](bool done) {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - windows_since).count();
    if (finished_to > reported_to) windows_since = now;
    send_message(0, Tag::report,
                 {{"from", reported_to},
                  {"to", finished_to},
                  {"finds", finds},
                  {"counts", to_json(engine.counts())},
                  {"seconds", seconds},
                  {"done", done}});
    finds = nlohmann::json::array();
    reported_to = finished_to;
    last_report = now;
  };
  WindowHandlers handlers;
  // A find goes out at once: the run may be waiting for it alone.
  handlers.find = [&](const FoundQuadruplet& quadruplet) {
    finds.push_back(to_json(quadruplet));
    report(false);
    return true;
  };
  handlers.window_finished = [&](int64_t window) {
    finished_to = window + 1;
    return true;
  };
  handlers.pump = [&] {
    if (message_waiting(0, Tag::stop)) stop = true;
    if (Clock::now() - last_report >= std::chrono::duration<double>(report_seconds)) report(false);
  };
  WindowRun run;
  run.divisors = setup.divisors;
  run.first_window = first;
  run.end_window = first + count;
  engine.search(run, stop, handlers);
  if (!stop) report(true);
  return stop;
}

}  // namespace

void serve_coordinator(int default_threads) {
  std::unique_ptr<WorkerRun> setup;
  for (;;) {
    const Message message = wait_message(0);
    try {
      switch (message.tag) {
        case Tag::setup: {
          setup = std::make_unique<WorkerRun>();
          const int threads = message.body.at("threads").get<int>();
          setup->threads = threads > 0 ? threads : default_threads;
          setup->divisors.min_divisor = message.body.at("min_divisor").get<int32_t>();
          setup->divisors.max_divisor = message.body.at("max_divisor").get<int32_t>();
          read_run_origin(message.body.at("start").get<std::string>(), setup->origin);
          if (setup->table.build_prime_table(setup->origin, setup->threads,
                                             [] { return !message_waiting(0, Tag::stop); }))
            setup->engine = std::make_unique<WindowEngine>(setup->table, setup->origin, setup->threads);
          break;
        }
        case Tag::chunk:
          if (setup && setup->engine)
            search_chunk(*setup, message.body.at("first").get<int64_t>(), message.body.at("count").get<int64_t>(),
                         message.body.at("report_seconds").get<double>());
          break;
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
      if (setup) setup->engine.reset();
      send_message(0, Tag::error, {{"message", e.what()}});
    }
  }
}
