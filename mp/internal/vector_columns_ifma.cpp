// The vector Montgomery columns in AVX-512 lanes, on digits of 52 bits: every
// product of two digits adds its low 52 bits to its column's lane and its high 52
// bits to a second vector whose lane holds the column above (vpmadd52luq,
// vpmadd52huq), eight columns per vector; the reduction's digits q and the
// carries are found column by column in scalar code, on 128-bit sums.
#include <algorithm>

#include "mp/internal/ifma_lanes.h"
#include "mp/internal/vector_columns.h"
#include "mp/mp_types.h"

namespace {

constexpr int32_t DIGIT = MPV_IFMA_BITS;
constexpr mp_word DIGIT_MASK = (mp_word{1} << DIGIT) - 1;

#if defined(__x86_64__) && defined(__GNUC__)

using u128 = unsigned __int128;
using namespace ifma_lanes;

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
