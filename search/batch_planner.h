// The thread engine's batch planner: how many windows the next batch holds, and how
// deep beyond the table its hits are sieved. Every batch-sizing rule is here: the
// first batches before a window is timed, batches at table depth (a share of the
// run's time, ChunkPolicy), deep-sieved batches (long, growing with the run, within
// the finds expected and the memory budget; at a fixed depth, long enough that
// their sieving pays), and the choice of an automatic depth (deep_sieve_planner.h).
//
// Pure logic over what it is told, without a clock: the run's age is an argument
// of each plan, and the measured times, work and machine figures are recorded into
// it. An engine keeps its planner from one search to the next, so that a run split
// into searches (a cluster worker's chunks) goes on from what it measured.
#pragma once

#include <cstdint>

#include "search/chunk_policy.h"
#include "search/deep_sieve_planner.h"
#include "search/divisor_range.h"
#include "search/run_request.h"
#include "search/search_counts.h"

// What the deep sieve may do in a search: its setting; the depth no batch exceeds
// (the run's exactness limit, deep_sieve_limit.h); the depth up to which the
// residues of deep primes are stored; and the windows a batch may hold within the
// memory budget.
struct DeepSieveScope {
  SieveDepth setting;
  uint64_t limit = 0;
  uint64_t stored_depth = 0;
  int64_t max_windows = 1;
  // The setting asks for a deep sieve and the limit leaves primes above the table's.
  bool enabled() const;
  bool operator==(const DeepSieveScope&) const = default;
};

struct BatchPlan {
  int64_t windows = 0;
  uint64_t depth = 0;  // the hits are sieved with the primes up to here (0: the table's alone)
};

class BatchPlanner {
 public:
  explicit BatchPlanner(int threads);

  // The scope of the coming search and its divisors. What was measured of windows
  // at table depth is kept while both stay the same.
  void configure(const DeepSieveScope& scope, DivisorRange divisors);
  const DeepSieveScope& scope() const { return scope_; }

  // Automatic depth: whether the machine's figures (deep_sieve_timing.h) are to be
  // measured now, `run_seconds` into the run, and the figures once measured.
  bool wants_figures(double run_seconds) const;
  void set_figures(const DeepSieveFigures& figures);

  // The next batch, `run_seconds` into the run, of at most `windows_left` (> 0)
  // windows. The batch counts as handed out: the next one grows from it.
  BatchPlan next_batch(double run_seconds, int64_t windows_left);

  // Measured work, in one thread's wall seconds: counting a run of a batch's
  // windows; one thread's part of a deep batch's sieving, and all threads' seconds
  // of the whole once it is sieved; the member tests of one window, with the
  // window's work and the thread's CPU seconds of its counting and tests.
  void record_counting(const BatchPlan& batch, double seconds);
  void record_sieving(double seconds);
  void record_batch_sieved(double seconds);
  void record_window(const BatchPlan& batch, double seconds, const SearchCounts& work, double thread_seconds);

  // The quadruplets a window holds, by the rate of the Fermat tests passed at table
  // depth: a hit that reaches the tests needs four passes. 0 before any window.
  double finds_per_window() const;

 private:
  bool deep_ready() const;
  uint64_t depth_for(int64_t windows) const;
  int64_t deep_batch_windows(double run_seconds, int64_t table_windows);

  int threads_;
  ChunkPolicy table_;  // batches at table depth
  ChunkPolicy deep_;   // deep-sieved batches, their sieving included
  DeepSieveScope scope_;
  DivisorRange divisors_;
  DeepSieveFigures figures_;
  bool has_figures_ = false;
  // Windows tested at table depth: their work and thread seconds.
  int64_t table_windows_ = 0;
  SearchCounts table_work_;
  double table_seconds_ = 0;
  // Deep-sieved windows: their counting and tests, without the sieving.
  int64_t deep_windows_ = 0;
  double deep_window_seconds_ = 0;
  double last_sieve_seconds_ = 0;  // the last deep batch's sieving, all threads
};
