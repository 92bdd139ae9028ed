// The exactness limit of the deep sieve (see deep_sieve_limit.h).
#include "search/deep_sieve_limit.h"

#include <algorithm>

#include "mp/mp_number.h"
#include "search/search_limits.h"

uint64_t deep_sieve_limit(const mp_int& first_origin, int32_t max_divisor) {
  if (first_origin.sign != 0 || first_origin.used == 0) return 0;
  const int32_t f_max = std::clamp(max_divisor, 2, LARGEST_SMALL_DIVISOR);
  mp_number quotient;
  mp_digit remainder = 0;
  s_mp_div_d(first_origin, static_cast<mp_digit>(f_max), &quotient, remainder);
  // The quotient's bits up to DEEP_SIEVE_MAX_LIMIT (62 bits: three digits).
  if (mp_bitsize(quotient) > 62) return DEEP_SIEVE_MAX_LIMIT;
  uint64_t limit = 0;
  for (int32_t i = quotient.v.used - 1; i >= 0; --i) limit = (limit << DIGIT_BIT) | quotient.v.pdigits[i];
  limit = std::min(limit, DEEP_SIEVE_MAX_LIMIT);
  return limit > static_cast<uint64_t>(LARGEST_TABLE_PRIME) ? limit : 0;
}
