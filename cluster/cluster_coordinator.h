// The window executor of a run whose workers are other ranks: processes under MPI,
// or threads over an InMemoryNetwork. It sends each worker the run (the setup body
// its front end writes, opaque here), hands out chunks of windows (ChunkScheduler), reads each
// worker's reports against its chunk (ChunkReports) and hands the finds on strictly
// in ascending order. However a search ends (its windows run out, a handler says
// so, the stop flag, a worker's error, a damaged report, a handler's exception),
// every worker is stopped and waited for before it returns or raises; an error
// names the worker it came from.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cluster/transport.h"
#include "search/window_executor.h"

class ClusterCoordinator : public WindowExecutor {
 public:
  // Seconds on a clock that does not go back (a simulation brings its own).
  using Clock = std::function<double()>;

  // transport: rank 0's end; the workers are ranks 1 .. workers; setup: the body of
  // the setup message, the run in the front end's own words, which each worker's
  // SetupReader turns into its run request.
  ClusterCoordinator(Transport& transport, int workers, std::string setup, Clock clock = {});
  ~ClusterCoordinator() override;

  void search(const RunRequest& request, const std::atomic<bool>& stop, const WindowHandlers& handlers) override;
  SearchCounts counts() const override { return counts_; }
  uint64_t sieve_depth() const override { return depth_; }
  // What the workers reported finished beyond the windows handed on; after a stop,
  // their last reports included.
  FinishedRanges finished_ahead() const override;

 private:
  class Search;

  Transport& transport_;
  int workers_;
  std::string setup_;
  Clock clock_;
  SearchCounts counts_;  // all the work the workers have reported in this search
  uint64_t depth_ = 0;   // the depth the last report gave
  std::unique_ptr<Search> search_;  // the current or last search
};

// Tells the workers 1 .. workers to leave: the last message they get.
void release_workers(Transport& transport, int workers);
