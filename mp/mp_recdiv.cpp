// Recursive division (Burnikel-Ziegler) on non-negative numbers: a two-by-one
// division that recurses through a three-by-two division, with block sizes in
// bits. Splitting uses shifts and masks, joining uses the carry-free mp_or.
#include <algorithm>

#include "mp/mp_base.h"
#include "mp/mp_temporaries.h"

namespace {

// Q := Q or Q1 * 2^bit, in place, with T as scratch. Placing each block
// quotient at its final position keeps the top level linear in the quotient's
// length, where shifting the whole quotient per block would be quadratic.
void or_block(const mp_int& Q1, int32_t bit, mp_int& T, mp_int& Q) {
  if (Q1.used == 0) return;
  const int32_t offset = bit / DIGIT_BIT;
  mp_shl(Q1, bit % DIGIT_BIT, T);
  if (mp_error) return;
  const int32_t top = offset + T.used;
  if (Q.alloc < top) {
    mp_grow(Q, top);
    if (mp_error) return;
  }
  for (int32_t i = 0; i < T.used; ++i) Q.pdigits[offset + i] |= T.pdigits[i];
  Q.used = std::max(Q.used, top);  // the digits between lie in Q's zero tail
}

}  // namespace

void s_mp_recdiv(const mp_int& A, const mp_int& B, bool wantq, mp_int& R, mp_int& Q) {
  if (mp_error) return;
  // A long division in base 2^s, one s-bit block of A per step.
  const int32_t s = mp_bitsize(B);
  const int32_t n = mp_bitsize(A) / s;
  mp_temporaries<2> temps;
  auto& [Q1, T] = temps.v;
  mp_init2(Q1, T);
  if (mp_error) return;
  if (wantq) mp_zero(Q);
  // The top block has fewer than s bits, so it is below B.
  mp_shr(A, s * n, R);
  mp_mod_2k(R, s, R);
  for (int32_t j = n - 1; j >= 0; --j) {
    // Block j of A, shifted out of a view of just the digits it spans, so that
    // a step costs O(s) rather than O(bits(A)).
    mp_int V{};
    const int32_t lo = s * j / DIGIT_BIT;
    s_mp_slice(A, lo, (s * j + s - 1) / DIGIT_BIT, V);
    mp_shr(V, s * j - lo * DIGIT_BIT, T);
    mp_mod_2k(T, s, T);
    mp_shl(R, s, R);
    mp_or(R, T, T);  // T = R * 2^s + block j < B * 2^s
    s_mp_div_2by1(T, B, s, Q1, R);
    if (wantq) or_block(Q1, s * j, T, Q);
  }
}

void s_mp_div_2by1(const mp_int& A, const mp_int& B, int32_t s, mp_int& Q, mp_int& R) {
  if (mp_error) return;
  if (B.used <= mp_recdiv_cutoff) {
    s_mp_div(A, B, &Q, &R);
    return;
  }
  mp_temporaries<4> temps;
  auto& [X0, X1, X2, X3] = temps.v;
  mp_init4(X0, X1, X2, X3);
  if (mp_error) return;
  if (s % 2 == 0) {
    const int32_t h = s / 2;
    mp_div_2k(B, h, X0, &X1);  // divisor halves
    mp_shr(A, s, X3);          // top two quarters of A
    mp_shr(A, h, Q);
    mp_mod_2k(Q, h, Q);  // third quarter of A
    s_mp_div_3by2(X3, Q, B, X0, X1, h, false, X2, R);  // high half of the quotient
    mp_mod_2k(A, h, X3);                                // lowest quarter of A
    s_mp_div_3by2(R, X3, B, X0, X1, h, false, Q, R);  // low half of the quotient
    mp_shl(X2, h, X2);
    mp_or(X2, Q, Q);
  } else {
    // Divide 2A by 2B, whose bit length s + 1 is even; the quotient is the
    // same and the remainder twice the one wanted.
    const int32_t s1 = s + 1;
    const int32_t h = s1 / 2;
    mp_shl(B, 1, X3);
    mp_div_2k(X3, h, X0, &X1);
    mp_shl(A, 1, X3);
    mp_shr(X3, s1, X2);
    mp_shr(X3, h, Q);
    mp_mod_2k(Q, h, Q);
    s_mp_div_3by2(X2, Q, B, X0, X1, h, true, X2, R);
    mp_mod_2k(X3, h, X3);
    s_mp_div_3by2(R, X3, B, X0, X1, h, true, Q, R);
    mp_shl(X2, h, X2);
    mp_or(X2, Q, Q);
    mp_div_2(R);
  }
}

void s_mp_div_3by2(const mp_int& Ahi, const mp_int& Alo, const mp_int& B, const mp_int& Bhi,
                   const mp_int& Blo, int32_t h, bool doubled, mp_int& Q, mp_int& R) {
  if (mp_error) return;
  mp_temporaries<1> temps;
  mp_int& T = temps.v[0];
  mp_init(T);
  if (mp_error) return;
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
  // The estimate is at most two too large.
  if (R.sign == 1) {
    if (doubled)
      mp_shl(B, 1, T);
    else
      mp_copy(B, T);
    do {
      if (mp_error) return;
      mp_dec(Q);
      mp_add(R, T, R);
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
