// The vector Montgomery columns in AVX2 lanes, on digits of 24 to 28 bits: the
// square's columns and the reduction's columns summed four at a time by vector
// multiply-adds (vpmuludq, vpaddq), eight columns per block, the reduction's
// digits q and the carries found column by column in scalar code.
#include <immintrin.h>

#include <algorithm>

#include "mp/internal/vector_columns.h"
#include "mp/mp_types.h"

namespace {

constexpr int32_t WIDEST_DIGIT = 28;
constexpr int32_t NARROWEST_DIGIT = 24;

#if defined(__x86_64__) && defined(__GNUC__)

#define NORVANE_AVX2 __attribute__((target("avx2"), always_inline)) inline

NORVANE_AVX2 __m256i load4(const mp_word* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// acc + s * p[0 .. 4), lane by lane (the low 32 bits of each lane multiplied).
NORVANE_AVX2 __m256i madd(__m256i acc, __m256i s, const mp_word* p) {
  return _mm256_add_epi64(acc, _mm256_mul_epu32(s, load4(p)));
}

// The multipliers of x_i against four lanes of a block near the diagonal: x_i in
// lane 0 (its square) and 2 x_i above (the cross products); or nothing in lanes 0
// and 1, x_i in lane 2 and 2 x_i in lane 3. x2i = 2 x_i.
NORVANE_AVX2 __m256i edge0(mp_word xi, mp_word x2i) {
  return _mm256_blend_epi32(_mm256_set1_epi64x(static_cast<long long>(x2i)),
                            _mm256_set1_epi64x(static_cast<long long>(xi)), 0x03);
}
NORVANE_AVX2 __m256i edge2(mp_word xi, mp_word x2i) {
  const __m256i lane2 = _mm256_blend_epi32(_mm256_set1_epi64x(static_cast<long long>(x2i)),
                                           _mm256_set1_epi64x(static_cast<long long>(xi)), 0x30);
  return _mm256_blend_epi32(_mm256_setzero_si256(), lane2, 0xF0);
}

// Adds s_i * v[c - i .. c - i + 8) over i in [lo, hi) to the eight lanes of low
// and high, two i at a time so that four sums are in flight.
NORVANE_AVX2 void scan(__m256i& low, __m256i& high, const mp_word* s, const mp_word* v, int32_t c, int32_t lo,
                       int32_t hi) {
  __m256i low2 = _mm256_setzero_si256(), high2 = _mm256_setzero_si256();
  int32_t i = lo;
  for (; i + 1 < hi; i += 2) {
    const __m256i a = _mm256_set1_epi64x(static_cast<long long>(s[i]));
    const __m256i b = _mm256_set1_epi64x(static_cast<long long>(s[i + 1]));
    low = madd(low, a, v + c - i);
    high = madd(high, a, v + c - i + 4);
    low2 = madd(low2, b, v + c - i - 1);
    high2 = madd(high2, b, v + c - i + 3);
  }
  if (i < hi) {
    const __m256i a = _mm256_set1_epi64x(static_cast<long long>(s[i]));
    low = madd(low, a, v + c - i);
    high = madd(high, a, v + c - i + 4);
  }
  low = _mm256_add_epi64(low, low2);
  high = _mm256_add_epi64(high, high2);
}

// Adds the columns k .. k + 8 of x^2 (x2 = 2x) to low and high: the products
// x_i x_j with i < j once, doubled, and the squares.
NORVANE_AVX2 void add_square_columns(__m256i& low, __m256i& high, const mp_word* x, const mp_word* x2, int32_t d,
                                     int32_t k) {
  // Lane l holds column c = k + l = 2h + l. Every i below h pairs with a larger
  // j = c - i in all lanes; i = h .. h + 3 does so only in the lanes above 2(i - h).
  const int32_t h = k / 2;
  scan(low, high, x2, x, k, std::max(0, k - d + 1), h);
  low = madd(low, edge0(x[h], x2[h]), x + h);
  high = madd(high, _mm256_set1_epi64x(static_cast<long long>(x2[h])), x + h + 4);
  low = madd(low, edge2(x[h + 1], x2[h + 1]), x + h - 1);
  high = madd(high, _mm256_set1_epi64x(static_cast<long long>(x2[h + 1])), x + h + 3);
  high = madd(high, edge0(x[h + 2], x2[h + 2]), x + h + 2);
  high = madd(high, edge2(x[h + 3], x2[h + 3]), x + h + 1);
}

// y := (x^2 or, without `square`, x) / R mod m, with y2 = 2y: below 2m for x below
// 4m, at most m without `square`. Column c is the sum of the square's products
// x_i x_j (i + j = c), of the reduction's q_i m_j and of the carry, block by block:
// first the square's and those of the digits q found before the block, in
// vectors (none of which waits for the carries of the block before); then, column
// by column, the products of its own earlier q's, its q (clearing the column) and
// the carry. y is apart from x.
template <bool square>
__attribute__((target("avx2"))) void montgomery_columns(mp_word* y, mp_word* y2, mp_word* q, const mp_word* x,
                                                        const mp_word* x2, const mp_word* m, int32_t d, int32_t w,
                                                        mp_word k0) {
  const mp_word mask = (mp_word{1} << w) - 1;
  mp_word carry = 0;
  mp_word sums[MPV_BLOCK];
  for (int32_t k = 0; k < 2 * d; k += MPV_BLOCK) {
    __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
    if (square) {
      add_square_columns(low, high, x, x2, d, k);
    } else if (k < d) {
      low = load4(x + k);
      high = load4(x + k + 4);
    }
    scan(low, high, q, m, k, std::max(0, k - d + 1), std::min(k, d));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4), high);
    if (k < d) {
      mp_word* const qk = q + k;
#pragma GCC unroll 8
      for (int l = 0; l < MPV_BLOCK; ++l) {
        mp_word s = sums[l] + carry;
#pragma GCC unroll 8
        for (int j = 0; j < l; ++j) s += qk[j] * m[l - j];
        qk[l] = (s * k0) & mask;
        carry = (s + qk[l] * m[0]) >> w;
      }
    } else {
#pragma GCC unroll 8
      for (int l = 0; l < MPV_BLOCK; ++l) {
        const mp_word s = sums[l] + carry;
        y[k - d + l] = s & mask;
        y2[k - d + l] = 2 * (s & mask);
        carry = s >> w;
      }
    }
  }
}

#undef NORVANE_AVX2

#endif

}  // namespace

// The widest digit size w whose d digits keep every column below 2^64: a column
// adds at most d products of the square and d of the reduction, each below 2^(2w),
// and the carry of the column before, below 2^(64 - w).
mpv_layout mpv_avx2_layout(int64_t bits) {
  using u128 = unsigned __int128;
  for (int32_t w = WIDEST_DIGIT; w >= NARROWEST_DIGIT; --w) {
    const int64_t digits = (bits + 4 + w - 1) / w;
    const int64_t d = (digits + MPV_BLOCK - 1) / MPV_BLOCK * MPV_BLOCK;
    if ((static_cast<u128>(2 * d) << (2 * w)) + (u128{1} << (64 - w)) <= (u128{1} << 64))
      return {w, static_cast<int32_t>(d)};
  }
  return {};
}

void mpv_avx2_columns(bool square, mp_word* y, mp_word* y2, mp_word* q, const mp_word* x, const mp_word* x2,
                      const mp_word* m, int32_t d, int32_t w, mp_word k0) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (square)
    montgomery_columns<true>(y, y2, q, x, x2, m, d, w, k0);
  else
    montgomery_columns<false>(y, y2, q, x, x2, m, d, w, k0);
#else
  MP_ASSERT(false, "the AVX2 squares need an x86-64 processor");
#endif
}
