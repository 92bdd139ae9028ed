// Recursive division (Burnikel-Ziegler) on non-negative numbers: the entry points
// of the top level and of the two-by-one step, which hand the division to the
// recursion on 64-bit words (mp/internal/division.cpp, ending in the long division
// once the divisor holds at most mp_recdiv_cutoff digits); the three-by-two step on
// numbers; and mp_or, which joins a remainder with the next digits of a dividend.
#include <algorithm>

#include "mp/internal/digits.h"
#include "mp/internal/division.h"
#include "mp/internal/temporaries.h"
#include "mp/mp_base.h"

void s_mp_recdiv(const mp_int& A, const mp_int& B, bool wantq, mp_int& R, mp_int& Q) {
  if (mp_error) return;
  mp_divide_words(A, B, wantq ? &Q : nullptr, &R, true, 0, 0);
}

void s_mp_div_2by1(const mp_int& A, const mp_int& B, int32_t /*s*/, mp_int& Q, mp_int& R) {
  if (mp_error) return;
  if (B.used <= mp_recdiv_cutoff)
    s_mp_div(A, B, &Q, &R);
  else
    mp_divide_words(A, B, &Q, &R, true, 0, 0);
}

void s_mp_div_3by2(const mp_int& Ahi, const mp_int& Alo, const mp_int& B, const mp_int& Bhi,
                   const mp_int& Blo, int32_t h, bool doubled, mp_int& Q, mp_int& R) {
  if (mp_error) return;
  mp_temporaries<1> temps;
  mp_int& T = temps.v[0];
  mp_init(T);
  // Estimate Q from Ahi and Bhi alone.
  mp_shr(Ahi, h, T);
  if (mp_cmp_mag(T, Bhi) < 0) {
    mp_copy(Ahi, T);  // Q and R may be Ahi
    s_mp_div_2by1(T, Bhi, h, Q, R);
  } else {
    // Q = 2^h - 1, R = Ahi - Q * Bhi.
    mp_shl(Bhi, h, T);
    mp_sub(Ahi, T, R);
    mp_add(R, Bhi, R);
    mp_set_pow2(Q, h);
    mp_dec(Q);
  }
  // R := R * 2^h + Alo - Q * Blo, the remainder belonging to the estimate.
  mp_mul(Q, Blo, T);
  mp_shl(R, h, R);
  mp_or(R, Alo, R);
  mp_sub(R, T, R);
  // The estimate is at most two too large; add the divisor back.
  if (R.sign == 1) {
    if (doubled)
      mp_shl1(B, T);
    else
      mp_copy(B, T);
    do {
      mp_dec(Q);
      mp_add(R, T, R);
    } while (R.sign == 1);
  }
}

void mp_or(const mp_int& a, const mp_int& b, mp_int& c) {
  if (mp_error) return;
  const int32_t au = a.used;
  const int32_t bu = b.used;
  const int32_t m = std::max(au, bu);
  if (m == 0) {
    mp_zero(c);
    return;
  }
  if (au == 0) {
    mp_copy(b, c);
    return;
  }
  if (bu == 0) {
    mp_copy(a, c);
    return;
  }
  if (c.alloc < m) mp_grow(c, m);
  // c may be a or b: its array is looked up after the growth, and the counts
  // and signs of a and b were read before c's fields change.
  const int32_t k = std::min(au, bu);
  const uint16_t sign = (a.sign == 1 || b.sign == 1) ? 1 : 0;
  const mp_digit* ad = a.pdigits;
  const mp_digit* bd = b.pdigits;
  const mp_digit* longer = au >= bu ? ad : bd;
  mp_digit* cd = c.pdigits;
  const int32_t old = c.used;
  for (int32_t i = 0; i < k; ++i) cd[i] = ad[i] | bd[i];
  mpd_copy(cd + k, longer + k, m - k);
  mpd_zero(cd + m, old - m);
  c.used = m;
  c.sign = sign;
  mp_clamp(c);
}
