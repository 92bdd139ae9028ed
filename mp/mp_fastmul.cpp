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

// The interpolation and assembly of Toom-3 products and squares. From the values at
// 0, -1, 1 and 2 (p0, pm1, p1, p2) and at infinity (already in out), it forms the
// coefficients of B^0 .. B^(4k) in p0, pm1, p1, p2 and out (every division is
// exact), then out := the sum of coefficient i times B^(i k), grown once to total.
void toom3_interpolate(mp_int& p0, mp_int& pm1, mp_int& p1, mp_int& p2, mp_int& out, int32_t k,
                       int32_t total) {
  mp_sub(p2, pm1, p2);
  div3(p2);
  mp_sub(p1, pm1, pm1);
  mp_div_2(pm1);
  s_mp_sub(p1, p0, p1);
  s_mp_sub(p2, p1, p2);
  mp_div_2(p2);
  s_mp_sub(p2, out, p2);
  s_mp_sub(p2, out, p2);
  s_mp_sub(p1, out, p1);
  s_mp_sub(p1, pm1, p1);
  s_mp_sub(pm1, p2, pm1);

  if (out.alloc < total) mp_grow(out, total);
  mp_shift_in(out, p0, 4 * k);
  mp_add_at(out, pm1, k);
  mp_add_at(out, p1, 2 * k);
  mp_add_at(out, p2, 3 * k);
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

  toom3_interpolate(w0, w1, w2, w3, c, k, total);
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

  toom3_interpolate(s0, s1, s2, s3, b, k, total);
}
