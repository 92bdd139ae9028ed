// norvane-cli: the quadruplet search on the console. Standard output receives the
// lines the window's output memo would receive (or JSON lines); progress, notes and
// errors go to standard error.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "cli/checkpoint.h"
#include "cli/console_run.h"
#include "cli/options.h"
#include "cli/stop_signals.h"
#include "search/window_worker.h"

namespace {

const char* const PROGRAM = "norvane-cli";

int environment_number(const char* name) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : 0;
}

// Test hooks. NORVANE_TEST_WORKER_DELAY_US=N makes every worker wait a random
// 0..N microseconds before each window, so that tests see workers finish out of
// order; NORVANE_TEST_CHECKPOINT_PAUSE_MS=N holds every checkpoint write for N
// milliseconds between its temporary file and the rename, so that tests can kill
// the program inside one.
void install_test_hooks() {
  if (const int max_delay = environment_number("NORVANE_TEST_WORKER_DELAY_US"); max_delay > 0) {
    window_test_hook = [max_delay](int64_t) {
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

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "");  // the user's decimal separator for the time text
  install_stop_signals();
  std::optional<Options> options;
  try {
    options = parse_options(PROGRAM, argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\n%s\n", PROGRAM, e.what(), help_hint(PROGRAM).c_str());
    return EXIT_ERROR;
  }
  if (!options) return EXIT_FOUND;
  install_test_hooks();
  return run_console_search(PROGRAM, *options);
}
