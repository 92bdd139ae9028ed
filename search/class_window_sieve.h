// The fast counting pass. Only positions ending in 1, 3, 7 and 9 are ever read, so
// a window is held as four 32-bit cells per scan step, one per residue class
// (400,000 cells): the count of table primes in the top byte and, with tags, the
// sum of the small table primes in the low 24 bits, both kept by one addition per
// mark. The four smallest primes are copied in from a periodic pattern, the other
// primes below a cutoff step through each class, and every larger prime waits in
// a bucket under the window it next marks, so a window touches only the large
// primes that mark it; they count in a byte per cell of their own, small enough
// to stay in the level-2 cache under their scattered marks. The counter of a
// position is the sum of both. Same counters as the plain pass at every position
// read.
#pragma once

#include <cstdint>
#include <vector>

#include "search/window_sieve.h"

class ClassWindowSieve : public WindowSieve {
 public:
  explicit ClassWindowSieve(const PrimeTable& table);

  // Free when `window` is the next one; a short way ahead, the buckets are carried
  // through the windows skipped; otherwise every prime is placed afresh.
  void place(int64_t window) override;
  void count(bool tags) override;
  int64_t window() const override { return counted_window_; }
  void find_hits(std::vector<int32_t>& positions) const override;
  uint8_t counter(int32_t position) const override {
    const size_t c = cell_index(position);
    return static_cast<uint8_t>((cells_[c] >> 24) + large_marks_[c]);
  }
  // The sum of the small table primes dividing the number: that prime itself where
  // the counter is 1 and fewer than 257 table primes divide (what tags require).
  uint32_t small_prime(int32_t position) const override { return cells_[cell_index(position)] & SMALL_PRIME_MASK; }

  // Bytes this sieve holds on the heap (cells, pattern, streams and buckets).
  size_t memory_bytes() const;

 private:
  static constexpr uint32_t COUNT_ONE = 1u << 24;
  static constexpr uint32_t SMALL_PRIME_MASK = COUNT_ONE - 1;

  // A prime below the bucket cutoff: the cell of its next multiple in each class
  // (stepping 4 * prime cells within a class).
  struct ClassStream {
    uint32_t prime;
    uint32_t next[4];
  };

  static size_t cell_index(int32_t position);
  void place_afresh(int64_t window);
  void place_streams(int64_t window);
  void build_pattern();
  void copy_pattern(int64_t window, bool tags);
  void sieve_streams(size_t first, size_t last, uint32_t block, bool tags);
  template <bool COUNT>
  void sieve_bucket(int64_t window);

  // Buckets: a ring of lists of fixed-size blocks of 6-byte entries (position in
  // the window, prime, the prime's class modulo 10), one list per window ahead.
  void clear_buckets();
  void file(int64_t window, uint64_t entry);
  int32_t take_block();

  const PrimeTable& table_;
  std::vector<uint32_t> cells_;       // 4 per scan step, classes 1, 3, 7, 9
  std::vector<uint8_t> large_marks_;  // per cell, the bucketed primes' count
  std::vector<uint32_t> pattern_;  // cells of two periods of the pattern primes, tagged
  int32_t pattern_period_ = 1;     // scan steps per period
  size_t pattern_end_ = 0;         // table entries in the pattern
  size_t blocked_end_ = 0;         // streams sieved block by block end here
  std::vector<ClassStream> streams_;
  size_t bucket_begin_ = 0;        // table entry of the first bucketed prime

  std::vector<uint8_t> block_bytes_;
  std::vector<int32_t> block_next_;  // the next block of the same list, or -1
  std::vector<int32_t> block_used_;  // entries in the block
  std::vector<int32_t> slot_head_;   // per window of the ring: its newest block, or -1
  int32_t free_block_ = -1;          // list of free blocks

  int64_t next_window_ = 0;  // the window the next count() describes
  int64_t counted_window_ = -1;
};
