// Rank 0 of norvane-mpi: the window executor of the console run when the workers
// are the other ranks. It builds nothing heavy itself: it sends each worker the
// run, hands out chunks of windows (ChunkScheduler), puts the workers' reports back
// in ascending order for the run controller, and stops every worker with a message
// when the run ends.
#pragma once

#include <vector>

#include "search/window_executor.h"

class ClusterCoordinator : public WindowExecutor {
 public:
  // workers: the ranks 1 .. workers; threads: each worker's threads (0: its own
  // default).
  ClusterCoordinator(int workers, int threads);

  void search(const WindowRun& run, const std::atomic<bool>& stop, const WindowHandlers& handlers) override;
  MemberTest::Counts counts() const override;

  // Tells every worker to leave; the last call of rank 0 before it finalizes.
  void release_workers();

 private:
  int workers_;
  int threads_;
  std::vector<MemberTest::Counts> counts_;  // the last counts each worker reported
};
