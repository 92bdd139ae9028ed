// The primes a run's small-factor search covers.
#include "search/divisor_range.h"

#include "search/prime_generator.h"

// Draws primes until one exceeds highest() and drops that one; with both bounds at 32767, a
// composite, the list is empty.
std::vector<int32_t> primes_searched(const DivisorRange& range) {
  std::vector<int32_t> primes;
  PrimeGenerator generator(range.lowest(), "primes_searched");
  for (int32_t p = generator.next(); p <= range.highest(); p = generator.next()) primes.push_back(p);
  return primes;
}
