// The deep sieve of one batch of consecutive windows: the hits the table sieve left
// lose every hit that has a member divisible by a prime in (LARGEST_TABLE_PRIME, P].
// Such a member's cofactor is composite (P lies below every cofactor of the run,
// deep_sieve_limit.h), so no find is lost; only a base-2 pseudoprime cofactor that
// the specified test would have accepted is no longer reported.
//
// Use, per batch: start_batch on one thread; then any number of threads call
// sieve_slices (or sieve_next_slice) concurrently, each with a scratch of its own;
// once all of them have returned, take_survivors on one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "mp/mp_number.h"
#include "numth/prime_residues.h"
#include "search/deep_prime_slices.h"
#include "search/deep_residue_store.h"

// A thread's working memory for its slices: the slice's primes, their residues of
// the batch's first window, and the residues of the distance to the run's origin.
struct DeepSieveScratch {
  std::vector<uint64_t> primes;
  std::vector<uint64_t> residues;
  std::vector<uint64_t> distance;
};

class DeepBatchSieve {
 public:
  // origin: the run's first window origin (a multiple of 10); limit: the run's
  // deep_sieve_limit, which no batch's depth exceeds (0: every batch passes its
  // hits through unchanged). The origin's residues of the primes up to
  // stored_depth (at most 2^32; 0: none) are kept once a batch has computed them,
  // STORED_BYTES_PER_PRIME bytes a prime.
  DeepBatchSieve(const mp_int& origin, uint64_t limit, uint64_t stored_depth = 0,
                 ResidueKernel kernel = ResidueKernel::fastest);

  // Starts the batch of windows first_window .. first_window + hits.size() - 1 of
  // the run (window w covers origin + w * 1,000,000 + 1 .. + 1,000,000); hits[k]
  // holds the ascending hit positions p (p = 1 mod 10, 1 <= p <= 999,991) of
  // window first_window + k. The batch sieves the primes up to min(depth, limit).
  // Raises std::invalid_argument for positions out of that form.
  // Memory: a bitmap of 12.7 KB a window (DEEP_BATCH_BYTES_PER_WINDOW with the lists).
  void start_batch(int64_t first_window, std::vector<std::vector<int32_t>> hits, uint64_t depth);

  // Thread-safe: sieves the batch by the next slice of primes not yet handed out,
  // with this thread's scratch; false (and nothing done) when none is left.
  bool sieve_next_slice(DeepSieveScratch& scratch);
  // Sieves slices until none is left (true) or keep_going(), asked before each
  // slice (a slice takes some milliseconds), answers false (false).
  bool sieve_slices(DeepSieveScratch& scratch, const std::function<bool()>& keep_going);

  // The batch's hit lists without the hits removed, window by window. After a stop
  // (slices left unsieved) they are a superset of the complete batch's survivors,
  // and as exact. Ends the batch.
  std::vector<std::vector<int32_t>> take_survivors();

  // The depth this batch sieves to (0: no deep prime), the primes sieved so far,
  // and of them those whose residues came from the store.
  uint64_t depth() const { return slices_.count() == 0 ? 0 : slices_.depth(); }
  uint64_t primes_sieved() const { return primes_sieved_.load(std::memory_order_relaxed); }
  uint64_t stored_primes_sieved() const { return stored_primes_sieved_.load(std::memory_order_relaxed); }
  // Multiples of the primes below the batch's span checked against the hits (4 in
  // 10 of their multiples in the batch: those that can be members).
  uint64_t multiples_checked() const { return multiples_checked_.load(std::memory_order_relaxed); }
  // The width of the run's slices of primes.
  uint64_t slice_width() const { return slice_width_; }
  // Bytes of stored residues (between batches).
  uint64_t stored_bytes() const { return store_.bytes(); }

 private:
  void slice_residues(uint64_t k, DeepSieveScratch& scratch);
  // Returns the multiples checked by stepping.
  uint64_t sieve_primes(const DeepSieveScratch& scratch);
  // Clears candidate bit `bit` (a hit removed) if it is set.
  void remove(uint64_t bit);

  mp_number origin_;
  uint64_t limit_;
  ResidueKernel kernel_;
  uint64_t slice_width_;  // fixed for the run, so that stored slices stay the batches' slices
  DeepResidueStore store_;

  // The batch.
  int64_t first_window_ = 0;
  std::vector<std::vector<int32_t>> hits_;
  std::unique_ptr<PreparedNumber> base_;  // origin of window first_window_
  PreparedNumber distance_{0};            // first_window_ * 1,000,000
  uint64_t span_ = 0;                     // numbers in the batch: windows * 1,000,000
  std::vector<uint64_t> candidates_;      // bit floor(x / 10): the hit at x - x mod 10 + 1 is left
  // Bit j: word j of candidates_ held a hit at the start. Read-only while threads
  // sieve; 1/64 of the bitmap's size, so that most multiples, which fall on no
  // hit, are turned away from a table that stays in the level-2 cache.
  std::vector<uint64_t> summary_;
  uint64_t no_candidate_ = 0;  // a bit whose summary bit is never set
  DeepPrimeSlices slices_;
  std::atomic<uint64_t> next_slice_{0};
  std::atomic<uint64_t> primes_sieved_{0};
  std::atomic<uint64_t> stored_primes_sieved_{0};
  std::atomic<uint64_t> multiples_checked_{0};
};
