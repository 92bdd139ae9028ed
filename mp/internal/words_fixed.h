// Internal: products and squares on a fixed, small number of 64-bit words. With
// the length known at compile time every loop unrolls into straight-line code (the
// pragmas ask for it: GCC keeps the loops otherwise), which beats the general
// kernels of words.h on a few words.
#pragma once

#include <cstdint>

#include "mp/internal/words.h"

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

// The kernels by length: entry n - 1 serves n words.
using mpw_mul_fixed_fn = void (*)(mp_word*, const mp_word*, const mp_word*);
using mpw_sqr_fixed_fn = void (*)(mp_word*, const mp_word*);
inline constexpr mpw_mul_fixed_fn MPW_MUL_FIXED[MPW_FIXED_MAX_WORDS] = {
    mpw_mul_fixed<1>, mpw_mul_fixed<2>, mpw_mul_fixed<3>, mpw_mul_fixed<4>,
    mpw_mul_fixed<5>, mpw_mul_fixed<6>, mpw_mul_fixed<7>, mpw_mul_fixed<8>};
inline constexpr mpw_sqr_fixed_fn MPW_SQR_FIXED[MPW_FIXED_MAX_WORDS] = {
    mpw_sqr_fixed<1>, mpw_sqr_fixed<2>, mpw_sqr_fixed<3>, mpw_sqr_fixed<4>,
    mpw_sqr_fixed<5>, mpw_sqr_fixed<6>, mpw_sqr_fixed<7>, mpw_sqr_fixed<8>};
