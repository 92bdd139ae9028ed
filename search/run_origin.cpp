// The origins of a run's windows.
#include "search/run_origin.h"

#include "mp/mp_base.h"
#include "search/search_limits.h"

void read_run_origin(const std::string& start_text, mp_int& origin) {
  mp_read_decimal(origin, start_text);
  int32_t r = 0;
  mp_mod_int(origin, 10, r);
  mp_add_d(origin, static_cast<mp_digit>((10 - r) % 10), origin);
}

void window_origin(const mp_int& origin, int64_t window, mp_int& out) {
  // out := window * 1,000,000 from the 31-bit digits of the product (below 2^63),
  // then plus the origin.
  const uint64_t advance = static_cast<uint64_t>(window) * SIEVE_WINDOW_SIZE;
  mp_set(out, static_cast<mp_digit>(advance >> (2 * DIGIT_BIT)));
  for (int shift = DIGIT_BIT; shift >= 0; shift -= DIGIT_BIT) {
    mp_lshd(out, 1);
    mp_add_d(out, static_cast<mp_digit>((advance >> shift) & MP_MASK), out);
  }
  mp_add(out, origin, out);
}
