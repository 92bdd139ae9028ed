// Internal: products, squares and Montgomery squares on a fixed, small number of
// 64-bit words. With the length known at compile time every loop unrolls into
// straight-line code (the pragmas ask for it: GCC keeps the loops otherwise), which
// beats the general kernels of words.h on a few words (short products, the Fermat
// test of short cofactors).
#pragma once

#include <cstdint>

#include "mp/internal/words.h"

// The longest operands, in words, of the fixed-length products and squares.
constexpr int32_t MPW_FIXED_MAX_WORDS = 8;
// The longest modulus, in words, of the fixed-length Montgomery squares: up to
// here the straight-line code beats the general rows (at 12 words by 15 %, at 16
// no longer; measured on an AMD EPYC, family 25).
constexpr int32_t MPW_SQR_REDC_FIXED_MAX_WORDS = 12;

// r[0 .. 2N) := a * b, operand by operand in straight-line code.
template <int N>
[[gnu::always_inline]] inline void mpw_mul_fixed(mp_word* r, const mp_word* a, const mp_word* b) {
  using u128 = unsigned __int128;
  mp_word t[2 * N] = {};
  #pragma GCC unroll 64
  for (int i = 0; i < N; ++i) {
    mp_word carry = 0;
    #pragma GCC unroll 64
    for (int j = 0; j < N; ++j) {
      const u128 s = static_cast<u128>(a[j]) * b[i] + t[i + j] + carry;
      t[i + j] = static_cast<mp_word>(s);
      carry = static_cast<mp_word>(s >> 64);
    }
    t[i + N] = carry;
  }
  #pragma GCC unroll 64
  for (int i = 0; i < 2 * N; ++i) r[i] = t[i];
}

// t[0 .. 2N) := a^2: each cross product once, doubled, then the squares of the words.
template <int N>
[[gnu::always_inline]] inline void mpw_sqr_fixed(mp_word* t, const mp_word* x) {
  using u128 = unsigned __int128;
  #pragma GCC unroll 64
  for (int i = 0; i < 2 * N; ++i) t[i] = 0;
  #pragma GCC unroll 64
  for (int i = 0; i < N - 1; ++i) {
    mp_word carry = 0;
    #pragma GCC unroll 64
    for (int j = i + 1; j < N; ++j) {
      const u128 s = static_cast<u128>(x[i]) * x[j] + t[i + j] + carry;
      t[i + j] = static_cast<mp_word>(s);
      carry = static_cast<mp_word>(s >> 64);
    }
    t[i + N] = carry;
  }
  t[2 * N - 1] = t[2 * N - 2] >> 63;
  #pragma GCC unroll 64
  for (int i = 2 * N - 2; i > 0; --i) t[i] = (t[i] << 1) | (t[i - 1] >> 63);
  t[0] <<= 1;
  mp_word carry = 0;
  #pragma GCC unroll 64
  for (int i = 0; i < N; ++i) {
    u128 s = static_cast<u128>(x[i]) * x[i] + t[2 * i] + carry;
    t[2 * i] = static_cast<mp_word>(s);
    s = static_cast<u128>(t[2 * i + 1]) + static_cast<mp_word>(s >> 64);
    t[2 * i + 1] = static_cast<mp_word>(s);
    carry = static_cast<mp_word>(s >> 64);
  }
}

// x := x^2 * 2^(-64 N) mod m for x below the odd m of N words; minv is
// mpw_montgomery_inverse(m[0]). The square is reduced word by word in a local array.
template <int N>
void mpw_sqr_redc_fixed(mp_word* x, const mp_word* m, mp_word minv) {
  using u128 = unsigned __int128;
  mp_word t[2 * N];
  mpw_sqr_fixed<N>(t, x);
  mp_word top = 0;  // bit 128 N of the sum being reduced
  #pragma GCC unroll 64
  for (int i = 0; i < N; ++i) {
    const mp_word q = t[i] * minv;
    mp_word c = 0;
    #pragma GCC unroll 64
    for (int j = 0; j < N; ++j) {
      const u128 s = static_cast<u128>(q) * m[j] + t[i + j] + c;
      t[i + j] = static_cast<mp_word>(s);
      c = static_cast<mp_word>(s >> 64);
    }
    const u128 s = static_cast<u128>(t[i + N]) + c + top;
    t[i + N] = static_cast<mp_word>(s);
    top = static_cast<mp_word>(s >> 64);
  }
  // x := the sum, less m when it is at least m, which the subtraction's borrow and
  // the bit above the sum tell.
  mp_word d[N];
  mp_word borrow = 0;
  #pragma GCC unroll 64
  for (int i = 0; i < N; ++i) {
    const u128 s = static_cast<u128>(t[i + N]) - m[i] - borrow;
    d[i] = static_cast<mp_word>(s);
    borrow = static_cast<mp_word>(s >> 64) & 1;
  }
  const bool below = top < borrow;
  #pragma GCC unroll 64
  for (int i = 0; i < N; ++i) x[i] = below ? t[i + N] : d[i];
}

// The kernels by length: entry n - 1 serves n words.
using mpw_mul_fixed_fn = void (*)(mp_word*, const mp_word*, const mp_word*);
using mpw_sqr_fixed_fn = void (*)(mp_word*, const mp_word*);
using mpw_sqr_redc_fixed_fn = void (*)(mp_word*, const mp_word*, mp_word);
inline constexpr mpw_mul_fixed_fn MPW_MUL_FIXED[MPW_FIXED_MAX_WORDS] = {
    mpw_mul_fixed<1>, mpw_mul_fixed<2>, mpw_mul_fixed<3>, mpw_mul_fixed<4>,
    mpw_mul_fixed<5>, mpw_mul_fixed<6>, mpw_mul_fixed<7>, mpw_mul_fixed<8>};
inline constexpr mpw_sqr_fixed_fn MPW_SQR_FIXED[MPW_FIXED_MAX_WORDS] = {
    mpw_sqr_fixed<1>, mpw_sqr_fixed<2>, mpw_sqr_fixed<3>, mpw_sqr_fixed<4>,
    mpw_sqr_fixed<5>, mpw_sqr_fixed<6>, mpw_sqr_fixed<7>, mpw_sqr_fixed<8>};
inline constexpr mpw_sqr_redc_fixed_fn MPW_SQR_REDC_FIXED[MPW_SQR_REDC_FIXED_MAX_WORDS] = {
    mpw_sqr_redc_fixed<1>, mpw_sqr_redc_fixed<2>,  mpw_sqr_redc_fixed<3>,  mpw_sqr_redc_fixed<4>,
    mpw_sqr_redc_fixed<5>, mpw_sqr_redc_fixed<6>,  mpw_sqr_redc_fixed<7>,  mpw_sqr_redc_fixed<8>,
    mpw_sqr_redc_fixed<9>, mpw_sqr_redc_fixed<10>, mpw_sqr_redc_fixed<11>, mpw_sqr_redc_fixed<12>};
