// Division on 64-bit words. Quotient words are estimated without a division
// instruction, from precomputed reciprocals of the divisor's top words (the
// two-by-one and three-by-two divisions of Moeller and Granlund, "Improved division
// by invariant integers", 2011). The recursive division follows Burnikel and
// Ziegler, "Fast recursive division", 1998, on word-sized blocks.
#include "mp/internal/division.h"

#include <algorithm>

#include "mp/mp_types.h"

namespace {

using u128 = unsigned __int128;

mp_word high(u128 x) { return static_cast<mp_word>(x >> 64); }

// floor((2^128 - 1) / d) - 2^64 for d with its top bit set.
mp_word reciprocal_2by1(mp_word d) {
  const u128 numerator = (static_cast<u128>(~d) << 64) | ~mp_word{0};
  return static_cast<mp_word>(numerator / d);
}

// floor((2^192 - 1) / (d1 * 2^64 + d0)) - 2^64 for d1 with its top bit set, from
// v = reciprocal_2by1(d1) by at most four corrections.
mp_word reciprocal_3by2(mp_word d1, mp_word d0, mp_word v) {
  mp_word p = d1 * v + d0;
  if (p < d0) {
    --v;
    if (p >= d1) {
      --v;
      p -= d1;
    }
    p -= d1;
  }
  const u128 t = static_cast<u128>(v) * d0;
  const mp_word t1 = high(t), t0 = static_cast<mp_word>(t);
  p += t1;
  if (p < t1) {
    --v;
    if (p > d1 || (p == d1 && t0 >= d0)) --v;
  }
  return v;
}

// q := <u1, u0> div d, r := <u1, u0> mod d, for u1 < d; v = reciprocal_2by1(d).
mp_word div_2by1(mp_word u1, mp_word u0, mp_word d, mp_word v, mp_word& r) {
  u128 q = static_cast<u128>(v) * u1 + ((static_cast<u128>(u1) << 64) | u0);
  mp_word q1 = high(q) + 1;
  const mp_word q0 = static_cast<mp_word>(q);
  mp_word rem = u0 - q1 * d;
  if (rem > q0) {
    --q1;
    rem += d;
  }
  if (rem >= d) {
    ++q1;
    rem -= d;
  }
  r = rem;
  return q1;
}

// q := <u2, u1, u0> div <d1, d0>, <r1, r0> := the remainder, for <u2, u1> below
// <d1, d0>; v = reciprocal_3by2(d1, d0).
mp_word div_3by2(mp_word u2, mp_word u1, mp_word u0, mp_word d1, mp_word d0, mp_word v, mp_word& r1,
                 mp_word& r0) {
  const u128 q = static_cast<u128>(v) * u2 + ((static_cast<u128>(u2) << 64) | u1);
  mp_word q1 = high(q);
  const mp_word q0 = static_cast<mp_word>(q);
  const u128 d = (static_cast<u128>(d1) << 64) | d0;
  u128 r = (static_cast<u128>(u1 - q1 * d1) << 64) | u0;
  r -= static_cast<u128>(d0) * q1;
  r -= d;
  ++q1;
  if (high(r) >= q0) {
    --q1;
    r += d;
  }
  if (r >= d) {
    ++q1;
    r -= d;
  }
  r1 = high(r);
  r0 = static_cast<mp_word>(r);
  return q1;
}

// r := r - a * b (n words); returns the word to subtract from r[n].
mp_word submul_1(mp_word* r, const mp_word* a, int32_t n, mp_word b) {
  mp_word borrow = 0;
  for (int32_t i = 0; i < n; ++i) {
    const u128 p = static_cast<u128>(a[i]) * b + borrow;
    const mp_word lo = static_cast<mp_word>(p);
    const mp_word x = r[i];
    r[i] = x - lo;
    borrow = high(p) + (x < lo);
  }
  return borrow;
}

// The long division by a one-word divisor.
void div_basecase_1(mp_word* q, mp_word* x, int32_t nx, mp_word d, mp_word v) {
  mp_word r = x[nx - 1];
  x[nx - 1] = 0;
  for (int32_t j = nx - 2; j >= 0; --j) {
    q[j] = div_2by1(r, x[j], d, v, r);
    x[j] = 0;
  }
  x[0] = r;
}

// True when a divisor of n words fills at most mp_recdiv_cutoff digits, or is one
// word that cannot be split: the recursion ends in the long division there.
bool ends_recursion(int32_t n) { return n <= 1 || mpw_digits_for_words(n) <= mp_recdiv_cutoff; }

// One block of quotient words. X = x[0 .. n + k) with k <= n and x[k .. n + k)
// below D = d[0 .. n): q[0 .. k) := X div D, x[0 .. n) := X mod D, x[n .. n + k)
// := 0. With k = n this is the two-by-one step, which forms the quotient in two
// halves; with k < n the three-by-two step, which estimates the quotient from the
// top k words of D (a two-by-one step of k words) and corrects the estimate, at
// most twice, after subtracting its product with the other words of D.
void div_block(mp_word* q, mp_word* x, const mp_word* d, int32_t n, int32_t k, const mpw_div_inverse& inv,
               mp_word* scratch) {
  if (ends_recursion(n)) {
    mpw_div_basecase(q, x, n + k, d, n, inv);
    return;
  }
  if (k == n) {
    const int32_t low = n / 2;
    div_block(q + low, x + low, d, n, n - low, inv, scratch);
    div_block(q, x, d, n, low, inv, scratch);
    return;
  }
  const int32_t l = n - k;
  const mp_word* const d1 = d + l;  // the top k words of D, normalised like D
  // The word above x[n - 1], as a signed value in two's complement: 0 or 1 before
  // the product is subtracted, 0 or -1 after it, and 0 once corrected.
  mp_word top;
  if (mpw_cmp(x + n, d1, k) < 0) {
    div_block(q, x + l, d1, k, k, inv, scratch);  // x[l .. l + k) := the remainder
    top = 0;
  } else {
    // The top k words of X equal D1: the estimate is 2^(64 k) - 1, with the
    // remainder X div 2^(64 l) - estimate * D1 = (those words - D1) * 2^(64 k) + D1.
    std::fill(q, q + k, ~mp_word{0});
    mpw_zero(x + n, k);
    top = mpw_add_n(x + l, x + l, d1, k);
  }
  // x := x - estimate * (the low l words of D); a borrow below the word `top`
  // makes the remainder negative, and each correction adds D back.
  mp_word* const product = scratch;
  mpw_mul(product, q, k, d, l, scratch + n);
  top -= mpw_sub_n(x, x, product, n);
  while (top != 0) {
    top += mpw_add_n(x, x, d, n);
    mpw_sub_1(q, q, k, 1);
  }
}

}  // namespace

mpw_div_inverse::mpw_div_inverse(const mp_word* d, int32_t n)
    : top(d[n - 1]),
      next(n >= 2 ? d[n - 2] : 0),
      inv_2by1(reciprocal_2by1(top)),
      inv_3by2(n >= 2 ? reciprocal_3by2(top, next, inv_2by1) : 0) {}

void mpw_div_basecase(mp_word* q, mp_word* x, int32_t nx, const mp_word* d, int32_t n,
                      const mpw_div_inverse& inv) {
  if (n == 1) {
    div_basecase_1(q, x, nx, inv.top, inv.inv_2by1);
    return;
  }
  const mp_word d1 = inv.top, d0 = inv.next;
  // Step j divides x[j .. j + n], whose top n words are below D, by D.
  for (int32_t j = nx - n - 1; j >= 0; --j) {
    mp_word* const w = x + j;
    const mp_word u2 = w[n], u1 = w[n - 1], u0 = w[n - 2];
    mp_word qj;
    if (u2 == d1 && u1 == d0) {
      // The three-by-two estimate would not fit a word; the quotient is 2^64 - 1.
      qj = ~mp_word{0};
      submul_1(w, d, n, qj);
    } else {
      mp_word r1, r0;
      qj = div_3by2(u2, u1, u0, d1, d0, inv.inv_3by2, r1, r0);
      const mp_word borrow = submul_1(w, d, n - 2, qj);
      const mp_word borrow0 = r0 < borrow;
      r0 -= borrow;
      const mp_word borrow1 = r1 < borrow0;
      r1 -= borrow0;
      w[n - 2] = r0;
      w[n - 1] = r1;
      if (borrow1) {  // the estimate was one too large
        mpw_add_n(w, w, d, n);
        --qj;
      }
    }
    w[n] = 0;
    q[j] = qj;
  }
}

mpw_divisor_1::mpw_divisor_1(mp_word d)
    : shift(__builtin_clzll(d)), normalized(d << shift), inv(reciprocal_2by1(normalized)) {}

mp_word mpw_divrem_1(mp_word* q, const mp_word* a, int32_t n, const mpw_divisor_1& d) {
  if (n <= 0) return 0;
  const int s = d.shift;
  // The words of a * 2^s from the top; the first remainder is the bits shifted out.
  mp_word r = s == 0 ? 0 : a[n - 1] >> (WORD_BITS - s);
  for (int32_t i = n - 1; i >= 0; --i) {
    const mp_word u = s == 0 ? a[i] : (a[i] << s) | (i > 0 ? a[i - 1] >> (WORD_BITS - s) : 0);
    q[i] = div_2by1(r, u, d.normalized, d.inv, r);
  }
  return r >> s;
}

int64_t mpw_div_scratch(int32_t n) { return n + mpw_mul_scratch(n, n); }

void mpw_div_recursive(mp_word* q, mp_word* x, int32_t nx, const mp_word* d, int32_t n,
                       const mpw_div_inverse& inv, mp_word* scratch) {
  // The top block takes what the full blocks of n words below it leave.
  const int32_t qn = nx - n;
  if (qn <= 0) return;
  int32_t j = qn - ((qn - 1) % n + 1);
  div_block(q + j, x + j, d, n, qn - j, inv, scratch);
  for (j -= n; j >= 0; j -= n) div_block(q + j, x + j, d, n, n, inv, scratch);
}
