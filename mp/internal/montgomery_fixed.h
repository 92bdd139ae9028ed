// Internal: Montgomery squares on a fixed, small number of 64-bit words, for the
// Fermat test of short moduli (montgomery_words.*). Square and reduction are one
// pass of product scanning: column by column, the column's products are summed in
// three words held in registers and its digit of the reduction is found at once;
// with the length known at compile time every loop unrolls into straight-line code
// (the pragmas ask for it: GCC keeps the loops otherwise), which no row of
// multiply-adds over memory matches at these lengths.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "mp/internal/words.h"

// A sum of products in three words, c0 the lowest.
struct mpw_column_sum {
  mp_word c0 = 0, c1 = 0, c2 = 0;

  // += a * b
  [[gnu::always_inline]] void add_product(mp_word a, mp_word b) {
    using u128 = unsigned __int128;
    const u128 p = static_cast<u128>(a) * b;
    u128 low = (static_cast<u128>(c1) << 64 | c0) + p;
    c2 += low < p;
    c0 = static_cast<mp_word>(low);
    c1 = static_cast<mp_word>(low >> 64);
  }
  // += 2 s
  [[gnu::always_inline]] void add_twice(const mpw_column_sum& s) {
    using u128 = unsigned __int128;
    const u128 twice = (static_cast<u128>(s.c1) << 64 | s.c0) << 1;
    const u128 low = (static_cast<u128>(c1) << 64 | c0) + twice;
    c2 += 2 * s.c2 + (s.c1 >> 63) + (low < twice);
    c0 = static_cast<mp_word>(low);
    c1 = static_cast<mp_word>(low >> 64);
  }
  // Drops c0: the sum of the next column's carry.
  [[gnu::always_inline]] void shift() {
    c0 = c1;
    c1 = c2;
    c2 = 0;
  }
};

// x := x^2 * 2^(-64 N) mod m for x below the odd m of N words; minv is
// mpw_montgomery_inverse(m[0]). Column k of x^2 + q m (q the reduction's digits,
// found as the columns below N are cleared) is the doubled sum of x_i x_j for
// i < j, the square x_(k/2)^2, the products q_i m_(k-i) and the carry; columns N to
// 2N - 1 are the result, less m when it is at least m.
template <int N>
void mpw_sqr_redc_fixed(mp_word* x, const mp_word* m, mp_word minv) {
  mp_word q[N], r[N];
  mpw_column_sum sum;
#pragma GCC unroll 64
  for (int k = 0; k < 2 * N - 1; ++k) {
    const int low = k < N ? 0 : k - N + 1;
    mpw_column_sum cross;
#pragma GCC unroll 64
    for (int i = low; i < k - i; ++i) cross.add_product(x[i], x[k - i]);
    sum.add_twice(cross);
    if (k % 2 == 0) sum.add_product(x[k / 2], x[k / 2]);
#pragma GCC unroll 64
    for (int i = low; i < (k < N ? k : N); ++i) sum.add_product(q[i], m[k - i]);
    if (k < N) {
      q[k] = sum.c0 * minv;
      sum.add_product(q[k], m[0]);
    } else {
      r[k - N] = sum.c0;
    }
    sum.shift();
  }
  r[N - 1] = sum.c0;
  // The result is below 2m: take r - m unless that borrows beyond the bit above r.
  mp_word d[N];
  mp_word borrow = 0;
#pragma GCC unroll 64
  for (int i = 0; i < N; ++i) {
    const unsigned __int128 s = static_cast<unsigned __int128>(r[i]) - m[i] - borrow;
    d[i] = static_cast<mp_word>(s);
    borrow = static_cast<mp_word>(s >> 64) & 1;
  }
  const bool below = sum.c1 < borrow;
#pragma GCC unroll 64
  for (int i = 0; i < N; ++i) x[i] = below ? r[i] : d[i];
}

// The kernels by length: entry n - 1 serves n words.
using mpw_sqr_redc_fixed_fn = void (*)(mp_word*, const mp_word*, mp_word);
template <size_t... I>
constexpr auto mpw_sqr_redc_fixed_table(std::index_sequence<I...>) {
  return std::array<mpw_sqr_redc_fixed_fn, sizeof...(I)>{mpw_sqr_redc_fixed<static_cast<int>(I) + 1>...};
}
inline constexpr auto MPW_SQR_REDC_FIXED =
    mpw_sqr_redc_fixed_table(std::make_index_sequence<MPW_SQR_REDC_FIXED_MAX_WORDS>());
