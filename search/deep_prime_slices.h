// The deep primes of a batch, LARGEST_TABLE_PRIME < p <= depth, cut into slices of
// consecutive numbers that threads take one at a time; each slice's primes come
// from primesieve (the table keeps the specified generator).
#pragma once

#include <cstdint>
#include <vector>

class DeepPrimeSlices {
 public:
  DeepPrimeSlices() = default;
  // The primes in (LARGEST_TABLE_PRIME, depth] in slices `width` numbers wide
  // (width >= 1); none for a depth at or below the table's largest prime.
  DeepPrimeSlices(uint64_t depth, uint64_t width);

  uint64_t count() const { return count_; }
  uint64_t depth() const { return depth_; }
  uint64_t width() const { return width_; }
  // Slices of this width that end at or below `depth` (all of their numbers).
  static uint64_t whole_slices(uint64_t depth, uint64_t width);
  // primes := the primes of slice k < count(), ascending (its old contents dropped).
  void generate(uint64_t k, std::vector<uint64_t>& primes) const;

 private:
  uint64_t depth_ = 0;
  uint64_t width_ = 1;
  uint64_t count_ = 0;
};
