// Small-factor search by trial division and the base-2 Fermat probable-prime test.
#pragma once

#include <cstdint>

#include "mp/mp_types.h"

// Bit b of byte k is set when 16k + 2b + 1 is prime (odd numbers below 65536).
extern const uint8_t odd_prime_bitmap[4096];
extern const uint8_t odd_bit_mask[16];

// The largest prime the small-factor search tries.
constexpr uint32_t MP_SMALL_FACTOR_LIMIT = 32767;

// f := the least prime dividing a (sign ignored) in [f0, m] with m = min(fmax, 32767),
// else 0; 0 for a = 0, 1, -1. An f0 of 0 or 1 means 2; an f0 above m tests m alone.
// Leaves f unwritten while mp_error is set.
void mp_small_factor(const mp_int& a, uint32_t f0, uint32_t fmax, uint32_t& f);
// True when n is odd, at least 3, and 2^(n-1) = 1 (mod n).
bool mp_is_psp2(const mp_int& n);
