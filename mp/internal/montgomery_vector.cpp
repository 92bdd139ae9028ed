// Montgomery squares on short digits in AVX2 lanes: the square's columns and the
// reduction's columns summed four at a time by vector multiply-adds (product
// scanning, eight columns per block), the reduction's digits q and the carries
// found column by column in scalar code.
#include "mp/internal/montgomery_vector.h"

#include <immintrin.h>

#include <algorithm>

#include "mp/mp_types.h"

namespace {

using u128 = unsigned __int128;

// Columns per block of the product scanning, and zero digits kept on both sides
// of every digit array, so that a block reads up to PAD digits beyond either end
// without a test.
constexpr int32_t BLOCK = 8;
constexpr int32_t PAD = 8;
constexpr int32_t WIDEST_DIGIT = 28;
constexpr int32_t NARROWEST_DIGIT = 24;

struct Layout {
  int32_t w = 0;  // 0: none fits
  int32_t d = 0;
};

// The widest digit size w whose D digits (a multiple of BLOCK, w D >= bits + 4, so
// that R >= 16 m) keep every column below 2^64: a column adds at most D products
// of the square and D of the reduction, each below 2^(2w), and the carry of the
// column before, below 2^(64 - w).
Layout layout_for(int64_t bits) {
  for (int32_t w = WIDEST_DIGIT; w >= NARROWEST_DIGIT; --w) {
    const int64_t digits = (bits + 4 + w - 1) / w;
    const int64_t d = (digits + BLOCK - 1) / BLOCK * BLOCK;
    if ((static_cast<u128>(2 * d) << (2 * w)) + (u128{1} << (64 - w)) <= (u128{1} << 64))
      return {w, static_cast<int32_t>(d)};
  }
  return {};
}

// digits[0 .. d) := the w-bit digits of the n words `words` (zero above them).
void to_digits(mp_word* digits, int32_t d, int32_t w, const mp_word* words, int32_t n) {
  const mp_word mask = (mp_word{1} << w) - 1;
  for (int32_t i = 0; i < d; ++i) {
    const int64_t bit = int64_t{i} * w;
    const int64_t word = bit / WORD_BITS;
    const int shift = static_cast<int>(bit % WORD_BITS);
    mp_word v = word < n ? words[word] >> shift : 0;
    if (shift + w > WORD_BITS && word + 1 < n) v |= words[word + 1] << (WORD_BITS - shift);
    digits[i] = v & mask;
  }
}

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
  mp_word sums[BLOCK];
  for (int32_t k = 0; k < 2 * d; k += BLOCK) {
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
      for (int l = 0; l < BLOCK; ++l) {
        mp_word s = sums[l] + carry;
#pragma GCC unroll 8
        for (int j = 0; j < l; ++j) s += qk[j] * m[l - j];
        qk[l] = (s * k0) & mask;
        carry = (s + qk[l] * m[0]) >> w;
      }
    } else {
#pragma GCC unroll 8
      for (int l = 0; l < BLOCK; ++l) {
        const mp_word s = sums[l] + carry;
        y[k - d + l] = s & mask;
        y2[k - d + l] = 2 * (s & mask);
        carry = s >> w;
      }
    }
  }
}

#undef NORVANE_AVX2

#else

// Without AVX2 the Fermat test never constructs this class (mpw_vector_kernels()).
template <bool square>
void montgomery_columns(mp_word*, mp_word*, mp_word*, const mp_word*, const mp_word*, const mp_word*, int32_t,
                        int32_t, mp_word) {
  MP_ASSERT(false, "the vector squares need AVX2");
}

#endif

}  // namespace

bool mpv_montgomery::fits(int64_t bits) { return layout_for(bits).w != 0; }

int64_t mpv_montgomery::scratch_words(int64_t bits) { return 6 * (layout_for(bits).d + 2 * int64_t{PAD}); }

mpv_montgomery::mpv_montgomery(const mp_word* m, int32_t n, mp_word* scratch) : mw_(m), n_(n) {
  const int64_t bits = mpw_bit_length(m, n);
  const Layout layout = layout_for(bits);
  w_ = layout.w;
  d_ = layout.d;
  mask_ = (mp_word{1} << w_) - 1;
  k0_ = mpw_montgomery_inverse(m[0]) & mask_;
  mpw_zero(scratch, static_cast<int32_t>(scratch_words(bits)));
  mp_word* arrays[6];
  for (int i = 0; i < 6; ++i) arrays[i] = scratch + PAD + i * (d_ + 2 * int64_t{PAD});
  m_ = arrays[0];
  q_ = arrays[1];
  x_ = arrays[2];
  x2_ = arrays[3];
  y_ = arrays[4];
  y2_ = arrays[5];
  to_digits(m_, d_, w_, m, n);
}

void mpv_montgomery::set_two() {
  // 2R mod m in words, from 2^(bits - 1) (below m) by doublings, then in digits.
  mp_word* const r = y_;
  const int64_t bits = mpw_bit_length(mw_, n_);
  mpw_zero(r, n_);
  r[(bits - 1) / WORD_BITS] = mp_word{1} << ((bits - 1) % WORD_BITS);
  for (int64_t k = bits - 1; k <= int64_t{w_} * d_; ++k) {
    const mp_word carry = mpw_lshift(r, r, n_, 1);
    if (carry != 0 || mpw_cmp(r, mw_, n_) >= 0) mpw_sub_n(r, r, mw_, n_);
  }
  to_digits(x_, d_, w_, r, n_);
  for (int32_t i = 0; i < d_; ++i) x2_[i] = 2 * x_[i];
}

void mpv_montgomery::twice() {
  for (int32_t i = d_ - 1; i > 0; --i) x_[i] = ((x_[i] << 1) & mask_) | (x_[i - 1] >> (w_ - 1));
  x_[0] = (x_[0] << 1) & mask_;
  for (int32_t i = 0; i < d_; ++i) x2_[i] = 2 * x_[i];
}

void mpv_montgomery::square() {
  montgomery_columns<true>(y_, y2_, q_, x_, x2_, m_, d_, w_, k0_);
  std::swap(x_, y_);
  std::swap(x2_, y2_);
}

void mpv_montgomery::leave_form() {
  // The columns give x / R at most m, and equal to m only for a multiple of m,
  // which no power of 2 is modulo an odd m > 1.
  montgomery_columns<false>(y_, y2_, q_, x_, x2_, m_, d_, w_, k0_);
  std::swap(x_, y_);
  std::swap(x2_, y2_);
}

bool mpv_montgomery::is_one() const { return x_[0] == 1 && mpw_normalized(x_ + 1, d_ - 1) == 0; }

mp_word mpv_montgomery::low_word() const {
  mp_word low = 0;
  for (int32_t i = 0; i * w_ < WORD_BITS; ++i) low |= x_[i] << (i * w_);
  return low;
}
