// Stored residues of the smaller deep primes (see deep_residue_store.h).
#include "search/deep_residue_store.h"

#include <cstddef>

// Packs a slice's primes into a first prime and one-byte half gaps, beside 32-bit residues, and
// unpacks them by a running sum. A slice must have been kept before it is read, since read does
// not check held.
void DeepResidueStore::read(uint64_t k, std::vector<uint64_t>& primes, std::vector<uint64_t>& residues) const {
  const Slice& s = slices_[k];
  primes.resize(s.residues.size());
  residues.assign(s.residues.begin(), s.residues.end());
  if (primes.empty()) return;
  uint64_t p = s.first_prime;
  primes[0] = p;
  // The sum runs in p: first prime 101 with half gaps 1 and 2 gives 103, then 107.
  for (size_t i = 1; i < primes.size(); ++i) primes[i] = p += 2 * uint64_t{s.half_gaps[i - 1]};
}

void DeepResidueStore::keep(uint64_t k, const std::vector<uint64_t>& primes, const std::vector<uint64_t>& residues) {
  Slice s;
  if (!primes.empty()) {
    if (primes.back() >= STORED_PRIME_LIMIT) return;
    s.first_prime = static_cast<uint32_t>(primes[0]);
    s.half_gaps.reserve(primes.size() - 1);
    for (size_t i = 1; i < primes.size(); ++i) {
      const uint64_t half_gap = (primes[i] - primes[i - 1]) / 2;
      // Leaving before slices_ is written keeps the slice's earlier state.
      if (half_gap > 255) return;
      s.half_gaps.push_back(static_cast<uint8_t>(half_gap));
    }
    s.residues.assign(residues.begin(), residues.end());
  }
  s.held = true;
  slices_[k] = std::move(s);
}

uint64_t DeepResidueStore::bytes() const {
  uint64_t n = 0;
  for (const Slice& s : slices_) n += s.half_gaps.capacity() + s.residues.capacity() * sizeof(uint32_t);
  return n;
}
