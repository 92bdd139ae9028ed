// Worker threads over mailboxes, and their coordinator.
#include "cluster/in_process_cluster.h"

// Runs each worker's serving loop on its own thread, with rank 0 left to the coordinator, hence
// workers + 1 mailboxes.
InProcessCluster::InProcessCluster(int workers, const std::string& setup, const SetupReader& read_setup)
    : network_(workers + 1), coordinator_(network_.rank(0), workers, setup) {
  for (int worker = 1; worker <= workers; ++worker)
    workers_.emplace_back([this, worker, read_setup] { serve_coordinator(network_.rank(worker), read_setup); });
}

InProcessCluster::~InProcessCluster() {
  // Quit must go out before the joins: a worker's loop returns only on quit.
  release_workers(network_.rank(0), static_cast<int>(workers_.size()));
  for (std::thread& worker : workers_) worker.join();
}
