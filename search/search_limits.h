// The fixed limits of the quadruplet search: the sizes of its table and window and
// the rules of its member test. Tunables of our own methods live in search_tuning.h.
#pragma once

#include <cstdint>

#include "numth/mp_numth.h"

constexpr int32_t PRIME_TABLE_ENTRIES = 1800000;  // entries 1..1,799,999 are used
constexpr int32_t USED_TABLE_ENTRIES = PRIME_TABLE_ENTRIES - 1;
constexpr int32_t LARGEST_TABLE_PRIME = 29005549;  // the prime in entry 1,799,999
constexpr int32_t SIEVE_WINDOW_SIZE = 1000000;     // numbers per window
constexpr int32_t SCAN_STEPS = SIEVE_WINDOW_SIZE / 10;  // candidates per window: positions 1, 11, .., 999,991
constexpr int32_t LARGEST_SMALL_DIVISOR = MP_SMALL_FACTOR_LIMIT;  // the small-factor search stops here
constexpr uint32_t COFACTOR_CHECK_LIMIT = 512;     // q is checked for primes from f to here
constexpr int32_t MEMBER_STEPS[4] = {0, 2, 6, 8};  // the members n, n+2, n+6, n+8
