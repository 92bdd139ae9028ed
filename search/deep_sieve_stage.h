// The thread engine's deep-sieve stage: the sieving of a batch's hits beyond the
// table between its counting and its member tests, at the depth the batch planner
// gives it, and the machine figures the planner asks for. One per engine (one
// origin): the origin's stored residues are kept from one search to the next (a
// cluster worker's chunks), as long as the divisors, the memory budget and the
// threads stay the same.
//
// Per batch: start on one thread, sieve on any number of threads at once (each with
// its own scratch), finish on one thread once they have all returned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "mp/mp_number.h"
#include "search/batch_planner.h"
#include "search/deep_batch_sieve.h"
#include "search/deep_sieve_planner.h"
#include "search/divisor_range.h"
#include "search/run_request.h"
#include "search/window_hits.h"

class DeepSieveStage {
 public:
  explicit DeepSieveStage(const mp_int& origin);

  // The setting of the coming search, its divisors and threads; what the deep
  // sieve may do in it. The sieve is on when the setting asks for it and the run's
  // exactness limit leaves primes above the table's.
  DeepSieveScope configure(const SieveDepth& setting, DivisorRange divisors, int threads);
  bool enabled() const { return sieve_ != nullptr; }

  // Measures one Fermat test of the run's size and the sieve's costs, a few tenths
  // of a second on the calling thread.
  DeepSieveFigures measure_figures() const;

  void start(int64_t first_window, const std::vector<WindowHits>& windows, uint64_t depth);
  // Sieves slices until none is left (true) or keep_going answers false (false).
  bool sieve(DeepSieveScratch& scratch, const std::function<bool()>& keep_going);
  // Marks the hits of `windows` whose members the batch's primes divide.
  void finish(std::vector<WindowHits>& windows);

 private:
  uint64_t batch_and_store_bytes() const;

  mp_number origin_;
  SieveDepth setting_;
  DivisorRange divisors_;
  int threads_ = 1;
  DeepSieveScope scope_;
  std::unique_ptr<DeepBatchSieve> sieve_;
};
