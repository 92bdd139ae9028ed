/*
 * Turns two environment variables into sleeping callbacks for the window workers and the
 * checkpoint writer; a variable that is unset, not a number or not positive installs nothing.
 */
#include "cli/test_hooks.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "cli/checkpoint.h"
#include "search/window_worker.h"

namespace {

int environment_number(const char* name) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : 0;
}

}  // namespace

void install_test_hooks() {
  if (const int max_delay = environment_number("NORVANE_TEST_WORKER_DELAY_US"); max_delay > 0) {
    window_test_hook = [max_delay](int64_t) {
      // Each thread keeps its own generator, seeded from its id, so workers draw different delays
      // without sharing state or a lock.
      thread_local std::minstd_rand random(
          static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
      std::this_thread::sleep_for(std::chrono::microseconds(random() % static_cast<uint32_t>(max_delay + 1)));
    };
  }
  if (const int pause = environment_number("NORVANE_TEST_CHECKPOINT_PAUSE_MS"); pause > 0) {
    checkpoint_test_hook = [pause](const std::string&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    };
  }
}

