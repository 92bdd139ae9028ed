// Rank 0 of norvane-mpi: the window executor of the console run when the workers
// are the other ranks. It builds nothing heavy itself: it sends each worker the
// run, hands out chunks of windows (ChunkScheduler), puts the workers' reports back
// in ascending order for the run controller, and stops every worker with a message
// when the run ends.
#pragma once

#include <string>

#include "search/window_executor.h"

class ClusterCoordinator : public WindowExecutor {
 public:
  // workers: the ranks 1 .. workers; setup: the run's worker setup (cli/console.h).
  ClusterCoordinator(int workers, std::string setup) : workers_(workers), setup_(std::move(setup)) {}

  void search(const RunRequest& request, const std::atomic<bool>& stop, const WindowHandlers& handlers) override;
  SearchCounts counts() const override { return counts_; }

 private:
  int workers_;
  std::string setup_;
  SearchCounts counts_;  // all work the workers have reported in this search
};

// Tells the workers 1 .. workers to leave; the last call of rank 0 before it finalizes.
void release_workers(int workers);
