// The fast counting pass. Only positions ending in 1, 3, 7 and 9 are ever read, so
// a window is held as four 32-bit cells per scan step, one per residue class
// (400,000 cells): the count of table primes in the top byte and, with tags, the
// sum of the small table primes in the low 24 bits, both kept by one addition per
// mark. The four smallest primes are copied in from a periodic pattern and the
// other primes below 62,500 step through each class. Every larger prime waits in a
// bucket under the next segment (an eighth of a window) or, above 500,000, the
// next window it marks, so a window touches only the large primes that mark it,
// each once per bucket. Those count in a byte per cell of their own, which stays
// in cache under their scattered marks; the counter of a position is the sum of
// both. Same counters as the plain pass at every position read (with tags, while
// the small primes' sum stays below 2^24: always when fewer than 257 divide).
#pragma once

#include <cstdint>
#include <vector>

#include "search/large_buffer.h"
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
  uint8_t counter(int32_t position) const override {
    const size_t c = cell_index(position);
    return static_cast<uint8_t>((cells_[c] >> 24) + large_marks_[c]);
  }
  // The sum of the small table primes dividing the number: that prime itself where
  // the counter is 1 and fewer than 257 table primes divide (what tags require).
  uint32_t small_prime(int32_t position) const override { return cells_[cell_index(position)] & SMALL_PRIME_MASK; }

  // Bytes this sieve holds on the heap (cells, marks, pattern, streams, buckets).
  size_t memory_bytes() const;

 private:
  static constexpr uint32_t COUNT_ONE = 1u << 24;
  static constexpr uint32_t SMALL_PRIME_MASK = COUNT_ONE - 1;

  // A prime below the bucketed ones: the cell of its next multiple in each class
  // (stepping 4 * prime cells within a class).
  struct ClassStream {
    uint32_t prime;
    uint32_t next[4];
  };

  // Lists of 6-byte entries under the slots of a ring (a slot per segment or window
  // ahead, numbered modulo 2^64), kept in fixed-size blocks of a pool sized for the
  // entries: a list's newest block is the only one partly filled.
  class BucketRing {
   public:
    // Empty, with room for `entries` in blocks of `block_entries`.
    void reset(size_t entries, uint32_t slots, uint32_t block_entries);
    void file(uint64_t slot, uint64_t entry);
    // Empties the slot: each entry marks its cell of `marks` (when COUNT) and is
    // filed under the slot of its next mark, SPAN scan steps a slot.
    template <uint32_t SPAN, bool COUNT>
    void sieve(uint64_t slot, uint8_t* marks);
    size_t memory_bytes() const;

   private:
    void open_block(size_t slot);

    uint64_t slot_mask_ = 0;
    uint32_t block_entries_ = 0;
    size_t block_bytes_ = 0;
    LargeBuffer<uint8_t> bytes_;
    std::vector<int32_t> next_;    // per block: the next (older, full) block of its list, or -1
    std::vector<int32_t> head_;    // per slot: its newest block, or -1
    std::vector<uint8_t*> write_;  // per slot: where the newest block takes its next entry
    std::vector<uint8_t*> end_;    // per slot: where that block is full
    int32_t free_ = -1;            // list of free blocks
  };

  static size_t cell_index(int32_t position);
  void place_afresh(int64_t window);
  void place_streams(int64_t window);
  void build_pattern();
  void sieve_cells(bool tags);
  void copy_pattern(uint32_t from, uint32_t to, bool tags);
  void mark_streams(size_t first, size_t last, uint32_t end, bool tags);
  template <bool COUNT>
  void sieve_buckets(int64_t window);

  const PrimeTable& table_;
  std::vector<uint32_t> cells_;       // 4 per scan step, classes 1, 3, 7, 9; a spare one
  std::vector<uint8_t> large_marks_;  // per cell, the bucketed primes' count
  std::vector<uint32_t> pattern_;     // cells of two periods of the pattern primes, tagged
  int32_t pattern_period_ = 1;        // scan steps per period
  size_t pattern_end_ = 0;            // table entries in the pattern
  size_t pattern_phase_cells_ = 0;    // the pattern's cell at the window's first cell
  size_t blocked_streams_end_ = 0;    // streams sieved block by block end here
  std::vector<ClassStream> streams_;
  size_t near_begin_ = 0;  // table entries of the primes bucketed by segment
  size_t far_begin_ = 0;   // table entries of the primes bucketed by window
  BucketRing near_;        // slot: segment
  BucketRing far_;         // slot: window

  bool placed_ = false;      // the primes have been placed
  int64_t next_window_ = 0;  // the window the next count() describes
  int64_t counted_window_ = -1;
};
