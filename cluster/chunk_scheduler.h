// The bookkeeping of a coordinator whose workers are other processes: it hands out
// chunks of consecutive windows in ascending order, takes the workers' reports (the
// windows of a chunk finished so far, with their finds and their work) in any
// order, and hands the finds on strictly in ascending order. Pure logic, without
// messages or a clock of its own, so that a simulation drives it as the cluster does.
//
// A chunk's size: what its worker asks for, where it asks (a deep-sieving worker,
// whose chunk is one of its deep batches, sized as its own engine sizes them); else
// the search's chunk policy, from the measured rate. Where a run's end is in sight,
// the windows left are shared out evenly among the workers, so that none is left
// searching alone while the others wait.
#pragma once

#include <cstdint>
#include <vector>

#include "cluster/messages.h"
#include "search/chunk_policy.h"
#include "search/ordered_finds.h"

class ChunkScheduler {
 public:
  // Windows first_window, first_window + 1, .. (below end_window when it is above
  // 0), for `workers` workers; the finished ranges are handed on in order, never
  // handed out (a chunk ends where one begins).
  ChunkScheduler(int64_t first_window, int64_t end_window, int workers, const FinishedRanges& finished = {});

  // The next chunk for a worker that asks for `wanted` windows (0: no wish), `now`
  // seconds into the run; a count of 0 when the windows have run out. Chunks of the
  // policy grow with the run, so that a short run is shared out evenly and a long
  // one sends few messages; the worker reports a few times a chunk (cluster_tuning.h).
  Chunk next_chunk(double now, int64_t wanted = 0);

  // A worker's report: windows from .. to - 1 of one of its chunks are finished
  // (continuing its earlier reports on that chunk), with `counts` their work, and
  // these are its finds since its last report, in ascending order (the last may lie
  // in window `to`, which is not finished yet); `seconds` is the time the worker
  // spent on those windows.
  void report(int64_t from, int64_t to, std::vector<FoundQuadruplet> finds, const SearchCounts& counts,
              double seconds);

  // The next find or finished window in ascending order, if one is ready.
  bool next(OrderedFinds::Event& event) { return order_.next(event); }
  // The lowest window not yet finished in order.
  int64_t next_window() const { return order_.next_window(); }
  // The windows finished from the lowest one not yet handed on (OrderedFinds).
  FinishedRanges finished_ahead() const { return order_.finished_ahead(); }

 private:
  OrderedFinds order_;
  ChunkPolicy policy_;
  FinishedRanges finished_;
  int64_t next_chunk_;
  int64_t end_window_;
  int workers_;
  int64_t tail_share_ = 0;  // each asking worker's share of the windows left, once they are shared out
};
