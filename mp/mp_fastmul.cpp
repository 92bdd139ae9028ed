// Sub-quadratic products and squares: Karatsuba (two pieces, three sub-products) and
// Toom-3 (three pieces, five sub-products at 0, 1, -1, 2 and infinity).
//
// Operands are cut into read-only views (s_mp_slice), so every routine works on
// magnitudes. Sub-products go back through mp_mul / mp_sqr, which pick the method
// for each piece's size. The output is written only by the last sub-product or the
// final assembly, after which no view is read, so it may be one of the inputs.
//
// The assembly works in place in the output, grown once to the product's size: the
// lowest coefficient (below B^(2k), as a product of two k-digit pieces) is shifted in
// under the highest, and the others are added at their digit offsets.
#include <algorithm>

#include "mp/mp_base.h"
#include "mp/mp_digits.h"
#include "mp/mp_temporaries.h"

namespace {

// a := a / 3 in place: the magnitude, truncated; a keeps its sign unless it becomes
// zero. From the top digit down with remainder r < 3, the quotient digit is
// (r * B + d) / 3, a division by a constant that compiles to a multiplication. As
// B = 2 (mod 3), the next remainder is (2r + d mod 3) mod 3: only that small
// recurrence is serial, the quotient digits are computed off it.
void div3(mp_int& a) {
  uint32_t r = 0;
  for (int32_t i = a.used - 1; i >= 0; --i) {
    const mp_digit d = a.pdigits[i];
    a.pdigits[i] = static_cast<mp_digit>(((uint64_t{r} << DIGIT_BIT) | d) / 3);
    const uint32_t t = 2 * r + d % 3;  // at most 6
    r = (0x924u >> (2 * t)) & 3;       // t mod 3, from a table of 2-bit entries
  }
  mp_clamp(a);
}

}  // namespace

void mp_karatsuba_mul(const mp_int& a, const mp_int& b, mp_int& c) {
  if (mp_error != 0) return;
  const int32_t m = std::max(a.used, b.used);
  if (m == 0) {
    mp_zero(c);
    return;
  }
  const int32_t k = (m + 1) / 2;
  const int32_t total = a.used + b.used;
  mp_temporaries<2> temps;
  auto& [t1, t2] = temps.v;
  mp_init_size2(t1, t2, 2 * k + 4);
  if (mp_error != 0) return;
  mp_int x0{}, x1{}, y0{}, y1{};
  s_mp_slice(a, 0, k - 1, x0);
  s_mp_slice(a, k, a.used - 1, x1);
  s_mp_slice(b, 0, k - 1, y0);
  s_mp_slice(b, k, b.used - 1, y1);

  s_mp_add(x1, x0, t1);
  s_mp_add(y1, y0, t2);
  mp_mul(t1, t2, t1);  // (x1 + x0)(y1 + y0)
  mp_mul(x0, y0, t2);
  mp_mul(x1, y1, c);  // last read of the views
  s_mp_sub(t1, t2, t1);
  s_mp_sub(t1, c, t1);  // x1*y0 + x0*y1

  if (c.alloc < total) mp_grow(c, total);
  mp_shift_in(c, t2, 2 * k);
  mp_add_at(c, t1, k);
}

void mp_karatsuba_sqr(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  if (a.used == 0) {
    mp_zero(b);
    return;
  }
  const int32_t k = (a.used + 1) / 2;
  const int32_t total = 2 * a.used;
  mp_temporaries<2> temps;
  auto& [t0, t1] = temps.v;
  mp_init_size2(t0, t1, 2 * k + 4);
  if (mp_error != 0) return;
  mp_int x0{}, x1{};
  s_mp_slice(a, 0, k - 1, x0);
  s_mp_slice(a, k, a.used - 1, x1);

  s_mp_add(x1, x0, t1);
  // (x1 + x0)^2 goes through the still unused T0, as a square in place would need
  // a new array.
  mp_sqr(t1, t0);
  mp_exch(t0, t1);
  mp_sqr(x0, t0);
  mp_sqr(x1, b);  // last read of the views
  s_mp_sub(t1, t0, t1);
  s_mp_sub(t1, b, t1);  // 2*x0*x1

  if (b.alloc < total) mp_grow(b, total);
  mp_shift_in(b, t0, 2 * k);
  mp_add_at(b, t1, k);
}

void mp_toom3_mul(const mp_int& a, const mp_int& b, mp_int& c) {
  if (mp_error != 0) return;
  if (a.used == 0 || b.used == 0) {
    mp_zero(c);
    return;
  }
  const int32_t k = (std::max(a.used, b.used) + 2) / 3;
  const int32_t total = a.used + b.used;
  mp_temporaries<5> temps;
  auto& [w0, w1, w2, w3, w4] = temps.v;
  for (mp_int& w : temps.v) mp_init_size(w, 2 * k + 4);  // room for every sub-product
  if (mp_error != 0) return;
  mp_int a0{}, a1{}, a2{}, b0{}, b1{}, b2{};
  s_mp_slice(a, 0, k - 1, a0);
  s_mp_slice(a, k, 2 * k - 1, a1);
  s_mp_slice(a, 2 * k, a.used - 1, a2);
  s_mp_slice(b, 0, k - 1, b0);
  s_mp_slice(b, k, 2 * k - 1, b1);
  s_mp_slice(b, 2 * k, b.used - 1, b2);

  // Evaluation at -1, 1, 2, 0 and infinity.
  s_mp_add(a0, a2, w0);
  s_mp_add(b0, b2, w4);
  mp_sub(w0, a1, w3);  // a(-1), may be negative
  s_mp_add(w0, a1, w0);  // a(1)
  mp_sub(w4, b1, w2);  // b(-1)
  s_mp_add(w4, b1, w4);  // b(1)
  mp_mul(w3, w2, w1);  // p(-1)
  mp_mul(w0, w4, w2);  // p(1)
  s_mp_add(w0, a2, w0);
  mp_mul_2(w0);
  s_mp_sub(w0, a0, w0);  // a(2) = a0 + 2*a1 + 4*a2
  s_mp_add(w4, b2, w4);
  mp_mul_2(w4);
  s_mp_sub(w4, b0, w4);  // b(2)
  mp_mul(w0, w4, w3);  // p(2)
  mp_mul(a0, b0, w0);  // p(0)
  mp_mul(a2, b2, c);  // p(infinity), straight into the output; last read of the views

  // Interpolation: w0..w3 and c become the coefficients of B^0 .. B^(4k). Exact divisions.
  mp_sub(w3, w1, w3);
  div3(w3);
  mp_sub(w2, w1, w1);
  mp_div_2(w1);
  s_mp_sub(w2, w0, w2);
  s_mp_sub(w3, w2, w3);
  mp_div_2(w3);
  s_mp_sub(w3, c, w3);
  s_mp_sub(w3, c, w3);
  s_mp_sub(w2, c, w2);
  s_mp_sub(w2, w1, w2);
  s_mp_sub(w1, w3, w1);

  if (c.alloc < total) mp_grow(c, total);
  mp_shift_in(c, w0, 4 * k);
  mp_add_at(c, w1, k);
  mp_add_at(c, w2, 2 * k);
  mp_add_at(c, w3, 3 * k);
}

void mp_toom3_sqr(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  if (a.used == 0) {
    mp_zero(b);
    return;
  }
  const int32_t k = (a.used + 2) / 3;
  const int32_t total = 2 * a.used;  // noted now: b may be a
  mp_temporaries<4> temps;
  auto& [s0, s1, s2, s3] = temps.v;
  for (mp_int& s : temps.v) mp_init_size(s, 2 * k + 4);  // room for every sub-product
  if (mp_error != 0) return;
  mp_int a0{}, a1{}, a2{};
  s_mp_slice(a, 0, k - 1, a0);
  s_mp_slice(a, k, 2 * k - 1, a1);
  s_mp_slice(a, 2 * k, a.used - 1, a2);

  // Evaluation at 1, -1, 2, 0 and infinity.
  s_mp_add(a0, a2, s3);
  mp_sub(s3, a1, s1);  // a(-1)
  s_mp_add(s3, a1, s3);  // a(1)
  mp_sqr(s3, s2);  // p(1)
  s_mp_add(s3, a2, s3);
  mp_mul_2(s3);
  s_mp_sub(s3, a0, s3);  // a(2)
  // The squares of S1 and S3 go through the still unused S0, as a square in place
  // would need a new array.
  mp_sqr(s1, s0);  // p(-1)
  mp_exch(s0, s1);
  mp_sqr(s3, s0);  // p(2)
  mp_exch(s0, s3);
  mp_sqr(a0, s0);  // p(0)
  mp_sqr(a2, b);  // p(infinity); last read of the views

  // Interpolation: s0..s3 and b become the coefficients of B^0 .. B^(4k).
  mp_sub(s3, s1, s3);
  div3(s3);
  mp_sub(s2, s1, s1);
  mp_div_2(s1);
  s_mp_sub(s2, s0, s2);
  s_mp_sub(s3, s2, s3);
  mp_div_2(s3);
  s_mp_sub(s3, b, s3);
  s_mp_sub(s3, b, s3);
  s_mp_sub(s2, b, s2);
  s_mp_sub(s2, s1, s2);
  s_mp_sub(s1, s3, s1);

  if (b.alloc < total) mp_grow(b, total);
  mp_shift_in(b, s0, 4 * k);
  mp_add_at(b, s1, k);
  mp_add_at(b, s2, 2 * k);
  mp_add_at(b, s3, 3 * k);
}
