// How deep the deep sieve may go in a run without ever dropping a find: every deep
// prime must lie below the smallest cofactor q = member / f the run can meet, so
// that a prime q is never divisible by one.
#pragma once

#include <cstdint>

#include "mp/mp_types.h"

// The largest depth allowed for a run whose first window starts at `first_origin`
// (a multiple of 10) with largest small divisor `max_divisor` as the run bounds it:
// floor(first_origin / f_max) with f_max = min(max_divisor, 32767) (at least 2),
// which lies below every member / f, since members exceed first_origin and f <=
// f_max. 0 (the deep sieve off) when that leaves no prime above the table: a
// negative, zero or short origin. At most DEEP_SIEVE_MAX_LIMIT.
uint64_t deep_sieve_limit(const mp_int& first_origin, int32_t max_divisor);

// Far beyond any depth worth sieving, and within the primes' 64-bit range.
constexpr uint64_t DEEP_SIEVE_MAX_LIMIT = uint64_t{1} << 62;
