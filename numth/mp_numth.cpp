// Least prime factor in a small range by trial division, and the base-2 Fermat test.
#include "numth/mp_numth.h"

#include <algorithm>

#include "mp/mp_base.h"
#include "numth/interruptible_fermat.h"

namespace {

constexpr int32_t PRODUCT_3_TO_23 = 111546435;  // 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23
constexpr uint32_t PRIMES_3_TO_23[] = {3, 5, 7, 11, 13, 17, 19, 23};

bool is_odd_prime_below_65536(uint32_t i) { return odd_prime_bitmap[i >> 4] & odd_bit_mask[i & 15]; }

}  // namespace

void mp_small_factor(const mp_int& a, uint32_t f0, uint32_t fmax, uint32_t& f) {
  if (mp_error) return;
  const uint32_t m = std::min(fmax, MP_SMALL_FACTOR_LIMIT);
  // The range is [start, m]. A lower bound of 0 or 1 means 2; one above m leaves m alone.
  uint32_t start = f0 <= 2 ? 2 : std::min(f0, m);
  f = 0;
  if (a.used == 0 || (a.used == 1 && a.pdigits[0] < 2)) return;
  if (start > m) return;  // only when m is below 2
  if (start == 2) {
    if ((a.pdigits[0] & 1) == 0) {
      f = 2;
      return;
    }
    start = 3;
  }
  uint32_t i = start | 1;
  if (start == 3) {
    // One multi-precision remainder serves all primes from 3 to 23.
    int32_t r = 0;
    mp_mod_int(a, PRODUCT_3_TO_23, r);
    if (mp_error) return;
    for (uint32_t p : PRIMES_3_TO_23) {
      if (p > m) return;
      if (static_cast<uint32_t>(r) % p == 0) {
        f = p;
        return;
      }
    }
    i = 29;
  }
  for (; i <= m; i += 2) {
    if (!is_odd_prime_below_65536(i)) continue;
    int32_t r = 0;
    mp_mod_int(a, static_cast<int32_t>(i), r);
    if (mp_error) return;
    if (r == 0) {
      f = i;
      return;
    }
  }
}

bool mp_is_psp2(const mp_int& n) { return mp_fermat_test(n, {}) == mp_fermat_outcome::passes; }
