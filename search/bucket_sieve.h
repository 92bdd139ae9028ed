// The class sieve's large primes (above 62,500): each waits in a bucket under the
// next segment (an eighth of a window) it marks or, above 500,000, the next window
// it marks, so that a window touches only the large primes that mark it, each once
// per bucket. They count in a byte per cell of their own, which stays in cache
// under their scattered marks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/bucket_pool.h"
#include "search/prime_table.h"

class BucketSieve {
 public:
  explicit BucketSieve(const PrimeTable& table) : table_(table) {}

  // The first table entry whose prime is large enough for a bucket.
  size_t first_entry() const;
  // The primes of table entries `first` on (from first_entry() on), each filed
  // under the bucket of its first multiple that `window` reads.
  void place(size_t first, int64_t window);
  // The primes in the buckets of `window` count in `marks` (one byte per cell of
  // the window, added to) and move on to the buckets of their next multiples.
  void mark(int64_t window, uint8_t* marks);
  // The same without marking: the buckets carried through a window skipped.
  void skip(int64_t window);

  size_t memory_bytes() const { return near_.memory_bytes() + far_.memory_bytes(); }

 private:
  // Lists of 6-byte entries under the slots of a ring (a slot per segment or window
  // ahead, numbered modulo 2^64), in the blocks of a pool sized for the entries: a
  // list's newest block is the only one partly filled.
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
    BucketPool pool_;
    std::vector<int32_t> head_;    // per slot: its newest block, or -1
    std::vector<uint8_t*> write_;  // per slot: where the newest block takes its next entry
    std::vector<uint8_t*> end_;    // per slot: where that block is full
  };

  template <bool COUNT>
  void sieve(int64_t window, uint8_t* marks);

  const PrimeTable& table_;
  size_t far_begin_ = 0;  // table entries of the primes bucketed by window
  BucketRing near_;       // slot: segment
  BucketRing far_;        // slot: window
};
