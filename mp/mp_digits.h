// Digit-array helpers shared by the product routines (mp_mul.cpp, mp_fastmul.cpp).
#pragma once

#include <algorithm>
#include <cstring>

#include "mp/mp_types.h"

// t := t + r * B^offset in place, carries propagated upwards. t's array must hold
// the sum; t.used grows to cover the digits written.
inline void mp_add_at(mp_int& t, const mp_int& r, int32_t offset) {
  mp_digit* const pt = t.pdigits + offset;
  const mp_digit* const pr = r.pdigits;
  mp_digit carry = 0;
  int32_t i = 0;
  for (; i < r.used; ++i) {
    const mp_digit s = pt[i] + pr[i] + carry;
    pt[i] = s & MP_MASK;
    carry = s >> DIGIT_BIT;
  }
  for (; carry != 0; ++i) {
    const mp_digit s = pt[i] + carry;
    pt[i] = s & MP_MASK;
    carry = s >> DIGIT_BIT;
  }
  if (i > 0) t.used = std::max(t.used, offset + i);
}

// a := a * B^k + r for r below B^k (r.used <= k), by moving a's digits up and
// copying r's into the gap. a's array must hold a.used + k digits when a is not zero,
// r.used digits when it is.
inline void mp_shift_in(mp_int& a, const mp_int& r, int32_t k) {
  if (a.used > 0) {
    std::memmove(a.pdigits + k, a.pdigits, static_cast<size_t>(a.used) * sizeof(mp_digit));
    std::memset(a.pdigits + r.used, 0, static_cast<size_t>(k - r.used) * sizeof(mp_digit));
    a.used += k;
  } else {
    a.used = r.used;  // the digits above were zero already
  }
  if (r.used > 0) std::memcpy(a.pdigits, r.pdigits, static_cast<size_t>(r.used) * sizeof(mp_digit));
}
