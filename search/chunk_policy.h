// How many windows the next unit of work takes: a batch of the thread engine, or a
// chunk that the cluster coordinator hands a worker. A unit takes about a share of
// the time the run has taken so far, within bounds, at the measured time per
// window: short at first, so that a short run is shared out evenly and its first
// finds come soon, and long in a run of hours, so that the cost of starting a unit
// (placing sieves, deep-sieving, messages) is paid over many windows. Pure logic
// over the times it is given, without a clock of its own.
#pragma once

#include <cstdint>

class ChunkPolicy {
 public:
  struct Bounds {
    double share_of_run;   // of the run's time so far
    double min_seconds;    // a unit's time at least, and at most
    double max_seconds;
    int64_t first_windows;  // per worker, until a time per window is measured
    int64_t max_windows;    // per worker
    double growth = 0;      // a unit at most this many times the last one (0: no bound)
  };

  explicit ChunkPolicy(const Bounds& bounds) : bounds_(bounds) {}

  // Measured work: `windows` windows (perhaps none, for work that precedes them)
  // took `seconds` of one worker's time.
  void record(int64_t windows, double seconds);
  // The windows of the next unit, `run_seconds` into the run, for `workers` that
  // share it (a cluster worker's chunk: 1; a batch of the thread engine: its threads).
  // The unit is handed out: the next one grows from it.
  int64_t next_windows(double run_seconds, int workers);
  // The seconds the next unit is meant to take, `run_seconds` into the run.
  double unit_seconds(double run_seconds) const;
  // One worker's measured time of one window, 0 before the first record.
  double seconds_per_window() const { return windows_ > 0 ? seconds_ / static_cast<double>(windows_) : 0; }

 private:
  Bounds bounds_;
  double seconds_ = 0;
  int64_t windows_ = 0;
  int64_t last_per_worker_ = 0;  // windows per worker of the last unit
};
