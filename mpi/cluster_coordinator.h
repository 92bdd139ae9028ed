// Rank 0 of norvane-mpi: the window executor of the console run when the workers
// are the other ranks. It builds nothing heavy itself: it sends each worker the
// run, hands out chunks of windows (ChunkScheduler), puts the workers' reports back
// in ascending order for the run controller, and stops every worker with a message
// when the run ends.
#pragma once

#include "search/window_executor.h"

class ClusterCoordinator : public WindowExecutor {
 public:
  // workers: the ranks 1 .. workers; threads: each worker's threads (0: its own
  // default).
  ClusterCoordinator(int workers, int threads) : workers_(workers), threads_(threads) {}

  void search(const RunRequest& request, const std::atomic<bool>& stop, const WindowHandlers& handlers) override;
  SearchCounts counts() const override { return counts_; }

 private:
  int workers_;
  int threads_;
  SearchCounts counts_;  // all work the workers have reported in this search
};

// Tells the workers 1 .. workers to leave; the last call of rank 0 before it finalizes.
void release_workers(int workers);
