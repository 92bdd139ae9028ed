// Small-factor search by trial division and the base-2 Fermat probable-prime test.
#pragma once

#include <cstdint>

#include "mp/mp_types.h"

// Bit b of byte k is set when 16k + 2b + 1 is prime (odd numbers below 65536).
extern const uint8_t odd_prime_bitmap[4096];
extern const uint8_t odd_bit_mask[16];

// f := the least prime in [f0, min(fmax, 32767)] (f0 = 0 meaning 2) dividing a, else 0.
void mp_small_factor(const mp_int& a, uint32_t f0, uint32_t fmax, uint32_t& f);
// True when n is odd, at least 3, and 2^(n-1) = 1 (mod n).
bool mp_is_psp2(const mp_int& n);
