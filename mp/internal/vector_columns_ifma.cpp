// The vector Montgomery columns in AVX-512 lanes, on digits of 52 bits: every
// product of two digits adds its low 52 bits to its column's lane and its high 52
// bits to a second vector whose lane holds the column above (vpmadd52luq,
// vpmadd52huq), eight columns per vector; the reduction's digits q and the
// carries are found column by column in scalar code, on 128-bit sums.
#include <immintrin.h>

#include <algorithm>

#include "mp/internal/vector_columns.h"
#include "mp/mp_types.h"

namespace {

constexpr int32_t DIGIT = 52;
constexpr mp_word DIGIT_MASK = (mp_word{1} << DIGIT) - 1;

#if defined(__x86_64__) && defined(__GNUC__)

using u128 = unsigned __int128;

#define NORVANE_IFMA __attribute__((target("avx512f,avx512ifma"), always_inline)) inline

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

// y := (x^2 or, without `square`, x) / R mod m: below 2m for x below 4m, at most
// m without `square`. Column c is the sum of the low halves of its products, the
// high halves of those of column c - 1, and the carry; block by block, first the
// square's products and those of the digits q found before the block, in vectors;
// then, column by column, the products of the block's own earlier q's (whole, on
// 128 bits), its q (clearing the column) and the carry. y is apart from x.
template <bool square>
__attribute__((target("avx512f,avx512ifma"))) void montgomery_columns(mp_word* y, mp_word* q, const mp_word* x,
                                                                      const mp_word* m, int32_t d, mp_word k0) {
  mp_word carry = 0;
  mp_word high_below = 0;  // the high halves of the vector products of the column before
  alignas(64) mp_word lows[MPV_BLOCK];
  alignas(64) mp_word highs[MPV_BLOCK];
  for (int32_t k = 0; k < 2 * d; k += MPV_BLOCK) {
    __m512i lo = _mm512_setzero_si512(), hi = _mm512_setzero_si512();
    if (square)
      add_square_columns(lo, hi, x, d, k);
    else if (k < d)
      lo = load8(x + k);
    scan(lo, hi, q, m, k, std::max(0, k - d + 1), std::min(k, d));
    _mm512_store_si512(lows, lo);
    _mm512_store_si512(highs, hi);
    if (k < d) {
      mp_word* const qk = q + k;
#pragma GCC unroll 8
      for (int l = 0; l < MPV_BLOCK; ++l) {
        u128 s = u128{carry} + lows[l] + high_below;
        high_below = highs[l];
#pragma GCC unroll 8
        for (int j = 0; j < l; ++j) s += u128{qk[j]} * m[l - j];
        qk[l] = (static_cast<mp_word>(s) * k0) & DIGIT_MASK;
        s += u128{qk[l]} * m[0];
        carry = static_cast<mp_word>(s >> DIGIT);
      }
    } else {
#pragma GCC unroll 8
      for (int l = 0; l < MPV_BLOCK; ++l) {
        const u128 s = u128{carry} + lows[l] + high_below;
        high_below = highs[l];
        y[k - d + l] = static_cast<mp_word>(s) & DIGIT_MASK;
        carry = static_cast<mp_word>(s >> DIGIT);
      }
    }
  }
}

#undef NORVANE_IFMA

#endif

}  // namespace

// d digits of 52 bits. A lane adds at most 2d + 1 halves below 2^52: the doubled
// cross products (d), the square (1) and the reduction's products (d).
mpv_layout mpv_ifma_layout(int64_t bits) {
  const int64_t digits = (bits + 4 + DIGIT - 1) / DIGIT;
  const int64_t d = (digits + MPV_BLOCK - 1) / MPV_BLOCK * MPV_BLOCK;
  if ((2 * d + 1) > (int64_t{1} << (64 - DIGIT))) return {};
  return {DIGIT, static_cast<int32_t>(d)};
}

void mpv_ifma_columns(bool square, mp_word* y, mp_word* q, const mp_word* x, const mp_word* m, int32_t d,
                      mp_word k0) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (square)
    montgomery_columns<true>(y, q, x, m, d, k0);
  else
    montgomery_columns<false>(y, q, x, m, d, k0);
#else
  static_cast<void>(square), static_cast<void>(y), static_cast<void>(q), static_cast<void>(x),
      static_cast<void>(m), static_cast<void>(d), static_cast<void>(k0);
  MP_ASSERT(false, "the IFMA squares need an x86-64 processor");
#endif
}
