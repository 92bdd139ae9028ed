// The run origin's residues of the smaller deep primes, kept across batches: a later
// batch then pays for such a prime only the carry to its first window, not the
// prime's generation and the residue of a number of hundreds of words. Slices are
// kept whole, as the batch sieve cuts them, 5 bytes a prime (the half gap to the
// prime before, and the residue below 2^32).
#pragma once

#include <cstdint>
#include <vector>

constexpr uint64_t STORED_BYTES_PER_PRIME = 5;
// Primes and residues of stored slices fit 32 bits.
constexpr uint64_t STORED_PRIME_LIMIT = uint64_t{1} << 32;

class DeepResidueStore {
 public:
  DeepResidueStore() = default;
  // Room for slices 0 .. slices - 1 (none held yet).
  explicit DeepResidueStore(uint64_t slices) : slices_(slices) {}

  uint64_t slices() const { return slices_.size(); }
  bool holds(uint64_t k) const { return k < slices_.size() && slices_[k].held; }
  // Slice k (held): its primes, ascending, and the origin's residues of them.
  void read(uint64_t k, std::vector<uint64_t>& primes, std::vector<uint64_t>& residues) const;
  // Keeps slice k < slices(): its primes (ascending, below STORED_PRIME_LIMIT) and the
  // origin's residues of them. A slice with a gap of 512 or more (none below 2^32)
  // is not kept.
  void keep(uint64_t k, const std::vector<uint64_t>& primes, const std::vector<uint64_t>& residues);
  // Bytes held.
  uint64_t bytes() const;

  // Threads: slice k is read or kept by one thread at a time (the one sieving it);
  // different slices by any threads at once.

 private:
  struct Slice {
    bool held = false;
    uint32_t first_prime = 0;
    std::vector<uint8_t> half_gaps;  // (p_i - p_(i-1)) / 2 for i >= 1
    std::vector<uint32_t> residues;
  };
  std::vector<Slice> slices_;
};
