// Recursive division (Burnikel-Ziegler) on non-negative numbers: a two-by-one
// division that recurses through a three-by-two division, with block sizes in
// bits. Splitting uses shifts and masks, joining uses the carry-free mp_or.
#include <algorithm>

#include "mp/mp_base.h"
#include "mp/mp_temporaries.h"

namespace {

// Digits needed for a number of `bits` bits.
int32_t digits_for(int32_t bits) { return (bits + DIGIT_BIT - 1) / DIGIT_BIT; }

// T := (A shr lo) mod 2^len, in one pass over just the digits of A that the
// field spans. T is distinct from A; A is non-negative.
void bit_field(const mp_int& A, int32_t lo, int32_t len, mp_int& T) {
  if (mp_error) return;
  const int32_t first = lo / DIGIT_BIT;
  const int32_t r = lo % DIGIT_BIT;
  len = std::max(len, 0);
  const int32_t want = digits_for(len);
  const int32_t avail = A.used - first;  // digits of A from the field's first one up
  const int32_t used = std::clamp(avail, 0, want);
  if (T.alloc < used) {
    mp_grow(T, used);
    if (mp_error) return;
  }
  mp_digit* t = T.pdigits;
  if (used > 0) {
    // Each digit of the field joins the top of one digit of A with the bottom
    // of the next (none past A's top); a shift by 31 of a 31-bit digit gives 0.
    const mp_digit* a = A.pdigits + first;
    const int32_t inner = std::min(used, avail - 1);  // digits with a next one in A
    for (int32_t i = 0; i < inner; ++i) t[i] = ((a[i] >> r) | (a[i + 1] << (DIGIT_BIT - r))) & MP_MASK;
    if (inner < used) t[inner] = a[inner] >> r;
    if (used == want && len % DIGIT_BIT != 0) t[used - 1] &= (mp_digit{1} << (len % DIGIT_BIT)) - 1;
  }
  for (int32_t i = used; i < T.used; ++i) t[i] = 0;
  T.used = used;
  T.sign = 0;
  mp_clamp(T);
}

// Z := Z or X * 2^bit, in place and in one pass, for non-negative X and Z and
// X distinct from Z. Digits of Z at or above Z.used are zero, so the shifted
// digits of X can be or-ed in wherever they land.
void or_shifted(const mp_int& X, int32_t bit, mp_int& Z) {
  if (mp_error || X.used == 0) return;
  const int32_t offset = bit / DIGIT_BIT;
  const int32_t r = bit % DIGIT_BIT;
  const int32_t top = offset + X.used + 1;  // one digit for the bits shifted out of X's top
  if (Z.alloc < top) {
    mp_grow(Z, top);
    if (mp_error) return;
  }
  const mp_digit* x = X.pdigits;
  mp_digit* z = Z.pdigits + offset;
  mp_digit carry = 0;
  for (int32_t i = 0; i < X.used; ++i) {
    z[i] |= ((x[i] << r) | carry) & MP_MASK;
    carry = x[i] >> (DIGIT_BIT - r);
  }
  z[X.used] |= carry;
  Z.used = std::max(Z.used, top);
  mp_clamp(Z);
}

}  // namespace

void s_mp_recdiv(const mp_int& A, const mp_int& B, bool wantq, mp_int& R, mp_int& Q) {
  if (mp_error) return;
  // A long division in base 2^s, one s-bit block of A per step. The temporaries
  // get their final sizes at once: T holds a two-block dividend, Q1 a block
  // quotient.
  const int32_t s = mp_bitsize(B);
  const int32_t n = mp_bitsize(A) / s;
  mp_temporaries<2> temps;
  auto& [Q1, T] = temps.v;
  mp_init_size(Q1, digits_for(s) + 1);
  mp_init_size(T, digits_for(2 * s) + 1);
  if (mp_error) return;
  if (wantq) mp_zero(Q);
  // The top block has fewer than s bits, so it is below B.
  bit_field(A, s * n, s, R);
  for (int32_t j = n - 1; j >= 0; --j) {
    bit_field(A, s * j, s, T);
    or_shifted(R, s, T);  // T = R * 2^s + block j < B * 2^s
    s_mp_div_2by1(T, B, s, Q1, R);
    // Each block quotient goes straight to its place, which keeps this loop
    // linear in the quotient's length.
    if (wantq) or_shifted(Q1, s * j, Q);
  }
}

void s_mp_div_2by1(const mp_int& A, const mp_int& B, int32_t s, mp_int& Q, mp_int& R) {
  if (mp_error) return;
  if (B.used <= mp_recdiv_cutoff) {
    s_mp_div(A, B, &Q, &R);
    return;
  }
  // An odd s is handled by dividing 2A by 2B, whose bit length s + 1 is even;
  // the quotient is the same and the remainder twice the one wanted. The
  // fields of the doubles are read from A and B one bit lower (sh = 1), and the
  // low fields are doubled in place.
  const int32_t sh = s % 2;
  const bool doubled = sh != 0;
  const int32_t h = (s + sh) / 2;
  // Sized once: X0, X1 the divisor halves, X2 the high quotient half, X3 the
  // top half of the dividend and then its lowest quarter.
  mp_temporaries<4> temps;
  auto& [X0, X1, X2, X3] = temps.v;
  mp_init_size(X0, digits_for(h) + 1);
  mp_init_size(X1, digits_for(h) + 1);
  mp_init_size(X2, digits_for(h) + 1);
  mp_init_size(X3, digits_for(s + sh) + 1);
  if (mp_error) return;
  bit_field(B, h - sh, h, X0);  // divisor halves
  bit_field(B, 0, h - sh, X1);
  if (doubled) mp_mul_2(X1);
  bit_field(A, s, s + sh, X3);  // top two quarters of the dividend
  bit_field(A, h - sh, h, Q);   // its third quarter
  s_mp_div_3by2(X3, Q, B, X0, X1, h, doubled, X2, R);  // high half of the quotient
  bit_field(A, 0, h - sh, X3);                         // lowest quarter of the dividend
  if (doubled) mp_mul_2(X3);
  s_mp_div_3by2(R, X3, B, X0, X1, h, doubled, Q, R);  // low half of the quotient
  or_shifted(X2, h, Q);
  if (doubled) mp_div_2(R);
}

void s_mp_div_3by2(const mp_int& Ahi, const mp_int& Alo, const mp_int& B, const mp_int& Bhi,
                   const mp_int& Blo, int32_t h, bool doubled, mp_int& Q, mp_int& R) {
  if (mp_error) return;
  // T, sized once, holds in turn the top of Ahi, a copy of Ahi, the product
  // Q * Blo and 2B: each has at most 2h bits.
  mp_temporaries<1> temps;
  mp_int& T = temps.v[0];
  mp_init_size(T, 2 * digits_for(h) + 1);
  if (mp_error) return;
  // Estimate Q from Ahi and Bhi alone.
  bit_field(Ahi, h, mp_bitsize(Ahi) - h, T);  // Ahi shr h
  if (mp_cmp_mag(T, Bhi) < 0) {
    const mp_int* N = &Ahi;
    if (&Q == &Ahi || &R == &Ahi) {  // Q and R may be Ahi: divide a copy
      mp_copy(Ahi, T);
      N = &T;
    }
    s_mp_div_2by1(*N, Bhi, h, Q, R);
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
    if (doubled) mp_shl1(B, T);
    const mp_int& D = doubled ? T : B;
    do {
      if (mp_error) return;
      mp_dec(Q);
      mp_add(R, D, R);
      if (mp_error) return;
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
  if (c.alloc < m) {
    mp_grow(c, m);
    if (mp_error) return;
  }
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
  for (int32_t i = k; i < m; ++i) cd[i] = longer[i];
  for (int32_t i = m; i < old; ++i) cd[i] = 0;
  c.used = m;
  c.sign = sign;
  mp_clamp(c);
}
