// The stop signals of a console run and the search they stop.
#include "cli/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "search/quadruplet_search.h"

namespace {

std::atomic<int> received{0};
std::atomic<QuadrupletSearch*> target{nullptr};

extern "C" void on_stop_signal(int signal) {
  int none = 0;
  if (!received.compare_exchange_strong(none, signal)) _exit(128 + signal);
  if (QuadrupletSearch* search = target.load()) search->stop();
}

}  // namespace

void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int stop_signal() { return received.load(); }

void set_stop_target(QuadrupletSearch* search) {
  target.store(search);
  // A signal that came before the search existed stops it as it starts.
  if (search && received.load() != 0) search->stop();
}
