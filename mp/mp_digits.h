// Digit-level helpers shared by the library's routines: in-place additions at a
// digit offset (products) and division by a fixed digit through its reciprocal
// (single-digit division, remainders, radix conversion).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mp/mp_base.h"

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

// Division by a fixed d (1 <= d < 2^32) through multiplications instead of one
// hardware division per step. inv = floor((2^64 - 1) / d) underestimates 2^64 / d
// by less than one, so the quotient estimate floor(x * inv / 2^64) is short by at
// most one for x < 2^63 and by at most two for any 64-bit x.
class mp_digit_divider {
 public:
  explicit mp_digit_divider(uint32_t d) : d_(d), inv_(UINT64_MAX / d) {}
  // q := x div d, returns x mod d; requires x < d * 2^31, so that q fits a digit.
  mp_digit divide(uint64_t x, mp_digit& q) const {
    uint64_t quotient = estimate(x);
    uint64_t r = x - quotient * d_;
    if (r >= d_) {
      r -= d_;
      ++quotient;
    }
    q = static_cast<mp_digit>(quotient);
    return static_cast<mp_digit>(r);
  }
  // x mod d for any 64-bit x.
  uint64_t remainder(uint64_t x) const {
    uint64_t r = x - estimate(x) * d_;
    while (r >= d_) r -= d_;
    return r;
  }

 private:
  uint64_t estimate(uint64_t x) const {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(x) * inv_) >> 64);
  }
  uint64_t d_;
  uint64_t inv_;
};

// t := t div d in place for a non-negative t, without a new array; returns t mod d.
// The digits are divided from the most significant end, each step dividing
// remainder * 2^31 + digit, which stays below d * 2^31.
inline mp_digit mp_divide_in_place(mp_int& t, const mp_digit_divider& divider) {
  mp_digit rem = 0;
  for (int32_t i = t.used - 1; i >= 0; --i)
    rem = divider.divide((static_cast<uint64_t>(rem) << DIGIT_BIT) | t.pdigits[i], t.pdigits[i]);
  mp_clamp(t);
  return rem;
}
