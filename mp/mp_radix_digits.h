// Division by a fixed divisor of the radix conversion (a radix or a power of it),
// shared by the chunk writer and the divide-and-conquer writer.
#pragma once

#include <cstdint>

#include "mp/mp_base.h"

// Division by a fixed d (2 <= d < 2^31) through multiplications instead of one
// hardware division per step. inv = floor((2^64 - 1) / d) underestimates 2^64 / d
// by less than one, so for x < d * 2^31 the quotient estimate floor(x * inv / 2^64)
// is short by at most one, which one comparison corrects.
class RadixDivider {
 public:
  explicit RadixDivider(mp_digit d) : d_(d), inv_(UINT64_MAX / d) {}
  // q := x div d, returns x mod d; requires x < d * 2^31.
  mp_digit divide(uint64_t x, mp_digit& q) const {
    uint64_t estimate = static_cast<uint64_t>((static_cast<unsigned __int128>(x) * inv_) >> 64);
    uint64_t r = x - estimate * d_;
    if (r >= d_) {
      r -= d_;
      ++estimate;
    }
    q = static_cast<mp_digit>(estimate);
    return static_cast<mp_digit>(r);
  }

 private:
  uint64_t d_;
  uint64_t inv_;
};

// t := t div d in place for a non-negative t, without a new array; returns t mod d.
// The digits are divided from the most significant end, each step dividing
// remainder * 2^31 + digit, which stays below d * 2^31.
inline mp_digit divide_in_place(mp_int& t, const RadixDivider& divider) {
  mp_digit rem = 0;
  for (int32_t i = t.used - 1; i >= 0; --i)
    rem = divider.divide((static_cast<uint64_t>(rem) << DIGIT_BIT) | t.pdigits[i], t.pdigits[i]);
  mp_clamp(t);
  return rem;
}
