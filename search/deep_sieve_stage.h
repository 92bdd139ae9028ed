// The thread engine's deep-sieve stage: whether, and how deep, each batch of windows
// is sieved beyond the table between its counting and its member tests, and the
// sieving itself. One per engine (one origin): the origin's stored residues and the
// run's measured figures are kept from one search to the next (a cluster worker's
// chunks), as long as the divisors and the memory budget stay the same.
//
// Per batch: start on one thread, sieve on any number of threads at once (each with
// its own scratch), finish on one thread once they have all returned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "mp/mp_number.h"
#include "search/deep_batch_sieve.h"
#include "search/deep_sieve_planner.h"
#include "search/divisor_range.h"
#include "search/run_request.h"
#include "search/search_counts.h"
#include "search/window_hits.h"

class DeepSieveStage {
 public:
  explicit DeepSieveStage(const mp_int& origin);

  // The setting of the coming search, its divisors and threads. The sieve is on
  // when the setting asks for it and the run's exactness limit leaves primes above
  // the table's.
  void configure(const SieveDepth& setting, DivisorRange divisors, int threads);
  bool enabled() const { return sieve_ != nullptr; }
  bool fixed_depth() const { return setting_.mode == SieveDepth::Mode::fixed; }

  // Automatic depth: whether the figures are to be measured now, `run_seconds` into
  // the search (a run that ends within DEEP_START_SECONDS never pays for them).
  bool wants_calibration(double run_seconds) const;
  // Measures one Fermat test of the run's size and the sieve's costs, a few tenths
  // of a second on the calling thread.
  void calibrate();
  // Batches are deep-sieved from now on: a fixed depth, or an automatic one whose
  // figures are measured; either once DEEP_MIN_TABLE_WINDOWS windows at table depth
  // have timed a window (from which the first deep batch is sized).
  bool ready() const;

  // The depth for a batch of `windows` windows, at most the limit.
  uint64_t depth_for(int64_t windows) const;
  // The most windows a batch may hold within the memory budget: with the threads'
  // scratch and the store's share, deep_sieve_planner.h.
  int64_t max_batch_windows() const;
  // The work of table-depth windows and their thread seconds (counting and member
  // tests), from which the planner takes the figures of a window.
  void record_table_windows(int64_t windows, const SearchCounts& work, double thread_seconds);
  // The quadruplets a window holds, by the rate of the Fermat tests passed at table
  // depth: a hit that reaches the tests needs four passes.
  double finds_per_window() const;

  void start(int64_t first_window, const std::vector<WindowHits>& windows, uint64_t depth);
  // Sieves slices until none is left (true) or keep_going answers false (false).
  bool sieve(DeepSieveScratch& scratch, const std::function<bool()>& keep_going);
  // Marks the hits of `windows` whose members the batch's primes divide.
  void finish(std::vector<WindowHits>& windows);
  // The depth of the last batch started (0: none beyond the table).
  uint64_t depth() const { return depth_; }

 private:
  uint64_t batch_and_store_bytes() const;

  mp_number origin_;
  SieveDepth setting_;
  DivisorRange divisors_;
  int threads_ = 1;
  uint64_t limit_ = 0;
  uint64_t stored_depth_ = 0;
  std::unique_ptr<DeepBatchSieve> sieve_;
  DeepSieveFigures figures_;
  bool calibrated_ = false;
  int64_t table_windows_ = 0;
  SearchCounts table_work_;
  double table_seconds_ = 0;
  uint64_t depth_ = 0;
};
