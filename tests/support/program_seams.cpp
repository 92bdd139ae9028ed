// The seams of the search and of the console as the test variants of the programs
// (norvane-cli-seamed, norvane-mpi-seamed) define them, set from the environment
// of each test run; the shipped programs keep the empty definitions.
//   NORVANE_TEST_WORKER_DELAY_US=N: every worker waits a random 0..N microseconds
//     before each window, so that tests see workers finish out of order;
//   NORVANE_TEST_CHECKPOINT_PAUSE_MS=N: every checkpoint write waits N milliseconds
//     between its temporary file and the rename, so that tests can kill the
//     program inside one;
//   NORVANE_TEST_INTERRUPT_AFTER_FIND=K: the program sends itself SIGINT as soon as
//     its K-th quadruplet is written, a stop that lands before any later event.
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "cli/console_seams.h"
#include "search/window_seam.h"

namespace {

int environment_number(const char* name) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : 0;
}

}  // namespace

void before_counting_window(int64_t) {
  static const int max_delay = environment_number("NORVANE_TEST_WORKER_DELAY_US");
  if (max_delay <= 0) return;
  thread_local std::minstd_rand random(static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  std::this_thread::sleep_for(std::chrono::microseconds(random() % static_cast<uint32_t>(max_delay + 1)));
}

void before_checkpoint_replaced(const std::string&) {
  static const int pause = environment_number("NORVANE_TEST_CHECKPOINT_PAUSE_MS");
  if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

void after_find_written(int32_t found) {
  static const int interrupt_after = environment_number("NORVANE_TEST_INTERRUPT_AFTER_FIND");
  if (found == interrupt_after) std::raise(SIGINT);
}
