// Sub-quadratic products and squares: Karatsuba (two pieces, three sub-products) and
// Toom-3 (three pieces, five sub-products at 0, 1, -1, 2 and infinity).
//
// Operands are cut into read-only views (s_mp_slice), so every routine works on
// magnitudes. Sub-products go back through mp_mul / mp_sqr, which pick the method
// for each piece's size. The output is written only by the last sub-product or the
// final assembly, after which no view is read, so it may be one of the inputs.
#include <algorithm>

#include "mp/mp_base.h"
#include "mp/mp_temporaries.h"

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
  mp_lshd(c, k);
  s_mp_add(c, t1, c);
  mp_lshd(c, k);
  s_mp_add(c, t2, c);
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
  mp_sqr(t1, t1);  // (x1 + x0)^2
  mp_sqr(x0, t0);
  mp_sqr(x1, b);  // last read of the views
  s_mp_sub(t1, t0, t1);
  s_mp_sub(t1, b, t1);  // 2*x0*x1

  if (b.alloc < total) mp_grow(b, total);
  mp_lshd(b, k);
  s_mp_add(b, t1, b);
  mp_lshd(b, k);
  s_mp_add(b, t0, b);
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
  mp_init5(w0, w1, w2, w3, w4);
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
  mp_mul(a2, b2, w4);  // p(infinity); last read of the views

  // Interpolation: w0..w4 become the coefficients of B^0 .. B^(4k). Exact divisions.
  mp_digit rem = 0;
  mp_sub(w3, w1, w3);
  s_mp_div_d(w3, 3, &w3, rem);
  mp_sub(w2, w1, w1);
  mp_div_2(w1);
  s_mp_sub(w2, w0, w2);
  s_mp_sub(w3, w2, w3);
  mp_div_2(w3);
  s_mp_sub(w3, w4, w3);
  s_mp_sub(w3, w4, w3);
  s_mp_sub(w2, w4, w2);
  s_mp_sub(w2, w1, w2);
  s_mp_sub(w1, w3, w1);

  // Assembly in Horner form: c := (((w4 B^k + w3) B^k + w2) B^k + w1) B^k + w0.
  if (c.alloc < total) mp_grow(c, total);
  mp_lshd2(w4, c, k);
  s_mp_add(c, w3, c);
  mp_lshd(c, k);
  s_mp_add(c, w2, c);
  mp_lshd(c, k);
  s_mp_add(c, w1, c);
  mp_lshd(c, k);
  s_mp_add(c, w0, c);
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
  mp_init4(s0, s1, s2, s3);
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
  mp_sqr(s1, s1);  // p(-1)
  mp_sqr(s3, s3);  // p(2)
  mp_sqr(a0, s0);  // p(0)
  mp_sqr(a2, b);  // p(infinity); last read of the views

  // Interpolation: s0..s3 and b become the coefficients of B^0 .. B^(4k).
  mp_digit rem = 0;
  mp_sub(s3, s1, s3);
  s_mp_div_d(s3, 3, &s3, rem);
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
  for (const mp_int* s : {&s3, &s2, &s1, &s0}) {
    mp_lshd(b, k);
    s_mp_add(b, *s, b);
  }
}
