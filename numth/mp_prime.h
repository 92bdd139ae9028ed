// Segmented sieve of Eratosthenes over the odd numbers: yields the primes in
// increasing order from any start value up to 2^31 - 1.
#pragma once

#include <cstdint>

constexpr int32_t SIEVE_PRIME_COUNT = 4792;
// The odd primes 3 .. 46349: every prime up to sqrt(2^31) and one more.
extern const uint16_t sieve_primes[SIEVE_PRIME_COUNT];

struct prime_sieve {
  int32_t* offsets;  // per table prime: byte index of its next odd multiple
  uint8_t* marks;    // byte j: segment * 65536 + 2j + 1 is composite
  int32_t segment;   // current segment; 32768 or more means exhausted
  int32_t next_index;
};

// Allocates both blocks (mp_getmem) and resets; without them the record is exhausted.
void prime_sieve_init(prime_sieve& sieve, int32_t start);
// Positions the generator at the least prime >= start (2 for any start up to 2).
void prime_sieve_reset(prime_sieve& sieve, int32_t start);
// The next prime, or 1 once the primes below 2^31 are used up (or memory was missing).
int32_t prime_sieve_next(prime_sieve& sieve);
// Releases both blocks and leaves the record exhausted; init it again to reuse it.
void prime_sieve_clear(prime_sieve& sieve);
// Marks the odd multiples of the table primes in the current segment.
void prime_sieve_fill(prime_sieve& sieve);
