// The fast counting pass. Only positions ending in 1, 3, 7 and 9 are ever read, so
// a window is held as four 32-bit cells per scan step, one per residue class
// (search/class_cells.h). Three stages count into them: the four smallest primes
// copied in from a periodic pattern (ClassPattern), the other primes below 62,500
// stepping through each class (ClassStreams), and the larger primes from buckets
// (BucketSieve), which count in a byte per cell of their own; the counter of a
// position is the sum of both. Same counters as the plain pass at every position
// read (with tags, while the small primes' sum stays below 2^24: always when fewer
// than 257 divide).
#pragma once

#include <cstdint>
#include <vector>

#include "search/bucket_sieve.h"
#include "search/class_pattern.h"
#include "search/class_streams.h"
#include "search/window_sieve.h"

class ClassWindowSieve : public WindowSieve {
 public:
  explicit ClassWindowSieve(const PrimeTable& table);

  // Free when `window` is the next one; a short way ahead, the buckets are carried
  // through the windows skipped; otherwise every prime is placed afresh. A new
  // sieve is placed by its first place() or count() (at window 0), not before.
  void place(int64_t window) override;
  void count(bool tags) override;
  int64_t window() const override { return counted_window_; }
  void find_hits(std::vector<int32_t>& positions) const override;
  uint8_t counter(int32_t position) const override;
  // The sum of the small table primes dividing the number: that prime itself where
  // the counter is 1 and fewer than 257 table primes divide (what tags require).
  uint32_t small_prime(int32_t position) const override;

  // Bytes this sieve holds on the heap (cells, marks, pattern, streams, buckets).
  size_t memory_bytes() const;

 private:
  void place_afresh(int64_t window);
  void sieve_cells(bool tags);

  const PrimeTable& table_;
  std::vector<uint32_t> cells_;       // 4 per scan step, classes 1, 3, 7, 9; a spare one
  std::vector<uint8_t> large_marks_;  // per cell, the bucketed primes' count
  ClassPattern pattern_;
  ClassStreams streams_;
  BucketSieve buckets_;

  bool placed_ = false;      // the primes have been placed
  int64_t next_window_ = 0;  // the window the next count() describes
  int64_t counted_window_ = -1;
};
