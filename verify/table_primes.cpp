// The table's primes from the library's generator, and which of them divide a number.
#include "verify/table_primes.h"

#include <algorithm>
#include <stdexcept>

#include "mp/mp_base.h"
#include "numth/mp_prime.h"
#include "numth/mp_residues.h"

// Fills the list in ascending order, which the binary search in contains and the ordered result of
// dividing rest on; 2 and 5 are left out.
TablePrimes::TablePrimes() {
  primes_.reserve(COUNT);
  primes_.push_back(3);
  prime_sieve sieve{};
  prime_sieve_init(sieve, 7);
  // A value of 1 or less also ends the loop, and the count check below then throws.
  for (int32_t p = prime_sieve_next(sieve); p > 1 && p <= LARGEST; p = prime_sieve_next(sieve)) primes_.push_back(p);
  prime_sieve_clear(sieve);
  if (primes_.size() != COUNT) throw std::runtime_error("the prime generator gave too few table primes (out of memory?)");
}

bool TablePrimes::contains(const mp_int& f) const {
  int32_t value = 0;
  // mp_is_longint must run first, since it fills value for the search.
  return mp_is_longint(f, value) && std::binary_search(primes_.begin(), primes_.end(), value);
}

std::vector<int32_t> TablePrimes::dividing(const mp_int& a) const {
  std::vector<int32_t> residues(primes_.size());
  mp_mod_ints(a, primes_.data(), static_cast<int32_t>(primes_.size()), residues.data());
  std::vector<int32_t> divisors;
  for (size_t i = 0; i < primes_.size(); ++i)
    if (residues[i] == 0) divisors.push_back(primes_[i]);
  return divisors;
}
