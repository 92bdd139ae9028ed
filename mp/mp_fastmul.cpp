// Sub-quadratic products and squares: Karatsuba (two pieces, three sub-products) and
// Toom-3 (three pieces, five sub-products at 0, 1, -1, 2 and infinity); and the
// entry of every product that mp_mul and mp_sqr form on words (the chunked product
// of unbalanced operands, the longer school-book products, the transform product).
//
// The numbers are repacked into 64-bit words once per call and the whole recursion
// runs on words (mp/internal/words_mul.cpp), its levels chosen by the library's
// cutoffs in digits (mpw_product_method). One block of scratch serves every
// level (the transform product takes a block of its own). The output is grown and
// written only at the end, after the operands have been read, so it may be one of
// the inputs, and a failed allocation leaves it as it was.
#include <algorithm>

#include "mp/internal/words.h"
#include "mp/mp_base.h"

void mp_mul_words(const mp_int& a, const mp_int& b, mp_int& c, mpw_method method) {
  if (a.used == 0 || b.used == 0) {
    mp_zero(c);
    return;
  }
  int32_t an = mpw_words_for_digits(a.used);
  int32_t bn = mpw_words_for_digits(b.used);
  const int32_t rn = an + bn;
  const int32_t digits = a.used + b.used;
  if (digits > MP_MAXDIGITS) mp_grow(c, digits);  // raises MPXMaxDigits before any work
  const bool recursive = method != mpw_method::ntt && method != mpw_method::basecase;
  mpw_buffer buffer(int64_t{rn} + rn + (recursive ? mpw_mul_scratch(an, bn) : 0));
  mp_word* const pa = buffer.get();
  mp_word* const pb = pa + an;
  mp_word* const pr = pb + bn;
  mp_word* const scratch = pr + rn;
  mpw_pack(pa, a.pdigits, a.used);
  mpw_pack(pb, b.pdigits, b.used);
  an = mpw_normalized(pa, an);
  bn = mpw_normalized(pb, bn);
  if (an >= bn)
    mpw_mul_by(method, pr, pa, an, pb, bn, scratch);
  else
    mpw_mul_by(method, pr, pb, bn, pa, an, scratch);
  if (c.alloc < digits) mp_grow(c, digits);
  mpw_store(c, pr, an + bn, digits, 0);
}

void mp_sqr_words(const mp_int& a, mp_int& b, mpw_method method) {
  if (a.used == 0) {
    mp_zero(b);
    return;
  }
  int32_t n = mpw_words_for_digits(a.used);
  const int32_t digits = 2 * a.used;
  if (digits > MP_MAXDIGITS) mp_grow(b, digits);  // raises MPXMaxDigits before any work
  const bool recursive = method != mpw_method::ntt && method != mpw_method::basecase;
  mpw_buffer buffer(int64_t{3} * n + (recursive ? mpw_mul_scratch(n, n) : 0));
  mp_word* const pa = buffer.get();
  mp_word* const pr = pa + n;
  mp_word* const scratch = pr + 2 * n;
  mpw_pack(pa, a.pdigits, a.used);
  n = mpw_normalized(pa, n);
  mpw_sqr_by(method, pr, pa, n, scratch);
  if (b.alloc < digits) mp_grow(b, digits);
  mpw_store(b, pr, 2 * n, digits, 0);
}

void mp_karatsuba_mul(const mp_int& a, const mp_int& b, mp_int& c) {
  if (mp_error != 0) return;
  mp_mul_words(a, b, c, mpw_method::karatsuba);
}

void mp_karatsuba_sqr(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  mp_sqr_words(a, b, mpw_method::karatsuba);
}

void mp_toom3_mul(const mp_int& a, const mp_int& b, mp_int& c) {
  if (mp_error != 0) return;
  mp_mul_words(a, b, c, mpw_method::toom3);
}

void mp_toom3_sqr(const mp_int& a, mp_int& b) {
  if (mp_error != 0) return;
  mp_sqr_words(a, b, mpw_method::toom3);
}
