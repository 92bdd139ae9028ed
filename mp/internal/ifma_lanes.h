// Internal to the IFMA kernels (vector_columns_ifma.cpp, ifma_karatsuba.cpp): the
// column sums of products of 52-bit digits in the eight 64-bit lanes of an AVX-512
// vector. A product's low 52 bits go to its column's lane of `lo`, its high 52 bits
// to the same lane of `hi`, which stands for the column above. Digit arrays are
// read up to eight digits beyond either end (MPV_PAD zero digits there).
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <algorithm>

#include "mp/internal/vector_columns.h"

#define NORVANE_IFMA __attribute__((target("avx512f,avx512ifma"), always_inline)) inline

namespace ifma_lanes {

NORVANE_IFMA __m512i load8(const mp_word* p) { return _mm512_loadu_si512(p); }
NORVANE_IFMA __m512i broadcast(mp_word v) { return _mm512_set1_epi64(static_cast<long long>(v)); }

// acc_lo, acc_hi += the low and the high halves of a * v, lane by lane.
NORVANE_IFMA void madd(__m512i& acc_lo, __m512i& acc_hi, __m512i a, __m512i v) {
  acc_lo = _mm512_madd52lo_epu64(acc_lo, a, v);
  acc_hi = _mm512_madd52hi_epu64(acc_hi, a, v);
}

// Over i in [from, to): the low halves of s_i * v[c - i .. c - i + 8) added to the
// eight lanes of lo, their high halves to those of hi. The windows of v move down
// one digit per i: eight of them come from two loads, B = v[c - i .. c - i + 8)
// and A = the eight digits below, as alignr(B, A, 8 - j), and A is the next B, so
// that a product costs one broadcast and no unaligned vector load. Four pairs of
// sums are in flight.
NORVANE_IFMA void scan(__m512i& lo, __m512i& hi, const mp_word* s, const mp_word* v, int32_t c, int32_t from,
                       int32_t to) {
  __m512i lo1 = _mm512_setzero_si512(), hi1 = _mm512_setzero_si512();
  __m512i lo2 = _mm512_setzero_si512(), hi2 = _mm512_setzero_si512();
  __m512i lo3 = _mm512_setzero_si512(), hi3 = _mm512_setzero_si512();
  int32_t i = from;
  if (i + 7 < to) {
    __m512i b = load8(v + c - i);
    for (; i + 7 < to; i += 8) {
      const __m512i a = load8(v + c - i - 8);
      madd(lo, hi, broadcast(s[i]), b);
      madd(lo1, hi1, broadcast(s[i + 1]), _mm512_alignr_epi64(b, a, 7));
      madd(lo2, hi2, broadcast(s[i + 2]), _mm512_alignr_epi64(b, a, 6));
      madd(lo3, hi3, broadcast(s[i + 3]), _mm512_alignr_epi64(b, a, 5));
      madd(lo, hi, broadcast(s[i + 4]), _mm512_alignr_epi64(b, a, 4));
      madd(lo1, hi1, broadcast(s[i + 5]), _mm512_alignr_epi64(b, a, 3));
      madd(lo2, hi2, broadcast(s[i + 6]), _mm512_alignr_epi64(b, a, 2));
      madd(lo3, hi3, broadcast(s[i + 7]), _mm512_alignr_epi64(b, a, 1));
      b = a;
    }
  }
  for (; i < to; ++i) madd(lo, hi, broadcast(s[i]), load8(v + c - i));
  lo = _mm512_add_epi64(_mm512_add_epi64(lo, lo1), _mm512_add_epi64(lo2, lo3));
  hi = _mm512_add_epi64(_mm512_add_epi64(hi, hi1), _mm512_add_epi64(hi2, hi3));
}

// Adds the columns k .. k + 8 of x^2 (k even) to lo and hi: the products x_i x_j
// with i < j once, doubled, then the squares.
NORVANE_IFMA void add_square_columns(__m512i& lo, __m512i& hi, const mp_word* x, int32_t d, int32_t k) {
  // Lane l holds column c = k + l = 2h + l. Every i below h pairs with a larger
  // j = c - i in all lanes; i = h + e (e < 4) does so only in the lanes above 2e.
  const int32_t h = k / 2;
  __m512i cross_lo = _mm512_setzero_si512(), cross_hi = _mm512_setzero_si512();
  scan(cross_lo, cross_hi, x, x, k, std::max(0, k - d + 1), h);
  for (int32_t e = 0; e < 4; ++e) {
    const auto above = static_cast<__mmask8>(0xFE << (2 * e));
    const __m512i a = broadcast(x[h + e]), v = load8(x + h - e);
    cross_lo = _mm512_mask_madd52lo_epu64(cross_lo, above, a, v);
    cross_hi = _mm512_mask_madd52hi_epu64(cross_hi, above, a, v);
  }
  lo = _mm512_add_epi64(lo, _mm512_add_epi64(cross_lo, cross_lo));
  hi = _mm512_add_epi64(hi, _mm512_add_epi64(cross_hi, cross_hi));
  // x_(h+e)^2 in lane 2e: its low half in column k + 2e, its high half in the
  // column above, which is lane 2e of hi.
  const __m512i pairs = _mm512_maskz_permutexvar_epi64(0xFF, _mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0), load8(x + h));
  lo = _mm512_mask_madd52lo_epu64(lo, 0x55, pairs, pairs);
  hi = _mm512_mask_madd52hi_epu64(hi, 0x55, pairs, pairs);
}

}  // namespace ifma_lanes

#endif
