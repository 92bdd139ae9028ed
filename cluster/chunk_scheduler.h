// The bookkeeping of a coordinator whose workers are other processes: it hands out
// chunks of consecutive windows in ascending order, sized by the search's chunk
// policy from the measured rate, takes the workers' reports (the windows of a chunk
// finished so far, with their finds and their work) in any order, and hands the
// finds on strictly in ascending order. Pure logic, without messages or a clock of
// its own, so that a simulation can drive it exactly as the cluster coordinator does.
#pragma once

#include <cstdint>
#include <vector>

#include "search/chunk_policy.h"
#include "search/ordered_finds.h"

class ChunkScheduler {
 public:
  struct Chunk {
    int64_t first = 0;
    int64_t count = 0;          // 0: the windows have run out
    double report_seconds = 0;  // how often the worker reports its finished windows
  };

  // Windows first_window, first_window + 1, .. (below end_window when it is above 0).
  ChunkScheduler(int64_t first_window, int64_t end_window);

  // The next chunk for a worker, `now` seconds into the run: chunks grow with the
  // run, and so do the intervals of the worker's reports, so that a short run is
  // shared out evenly and a long one sends few messages.
  Chunk next_chunk(double now);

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
  // Every window has been handed out (a run with an end only).
  bool windows_exhausted() const { return end_window_ > 0 && next_chunk_ >= end_window_; }
  // The measured time of one window on one worker, 0 before the first report.
  double seconds_per_window() const { return policy_.seconds_per_window(); }

 private:
  OrderedFinds order_;
  ChunkPolicy policy_;
  int64_t next_chunk_;
  int64_t end_window_;
};
