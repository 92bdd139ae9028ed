// The library's segmented prime generator as an owner: started at construction,
// released on every way out.
#pragma once

#include <cstdint>
#include <string>

#include "mp/mp_types.h"
#include "numth/mp_prime.h"

class PrimeGenerator {
 public:
  // user: the routine named when memory for the generator cannot be had.
  PrimeGenerator(int32_t start, const char* user) : user_(user) { prime_sieve_init(sieve_, start); }
  ~PrimeGenerator() { prime_sieve_clear(sieve_); }
  PrimeGenerator(const PrimeGenerator&) = delete;
  PrimeGenerator& operator=(const PrimeGenerator&) = delete;

  // The next prime (below 2^31 - 1).
  int32_t next() {
    const int32_t p = prime_sieve_next(sieve_);
    // The generator answers 1 only when its memory could not be had.
    if (p == 1) throw MPXMemory(std::string(user_) + ": out of memory");
    return p;
  }

 private:
  const char* user_;
  prime_sieve sieve_{};
};
