// Internal to the vector Montgomery squares (montgomery_vector.*): the column
// kernels of each instruction set and the digit layouts they allow. A kernel forms
// y := (x^2 or x) / R mod m by product scanning, eight columns per block: the
// square's products and those of the reduction's digits q found before the block
// in vectors, then, column by column in scalar code, the products of the block's
// own q's, its next q (clearing the column) and the carry.
#pragma once

#include <cstdint>

#include "mp/internal/words.h"

// Columns per block, and zero digits kept on both sides of every digit array, so
// that a block reads up to MPV_PAD digits beyond either end without a test.
constexpr int32_t MPV_BLOCK = 8;
constexpr int32_t MPV_PAD = 8;

// A modulus's digits: w bits each (0: no layout fits), d of them, a multiple of
// MPV_BLOCK with w d >= bits + 4.
struct mpv_layout {
  int32_t w = 0;
  int32_t d = 0;
};
mpv_layout mpv_avx2_layout(int64_t bits);
mpv_layout mpv_ifma_layout(int64_t bits);

// The kernels. Digit arrays of d digits of w bits, padded as above; q receives the
// reduction's digits; y is apart from x. With `square`, x below 4m gives y below
// 2m; without, x below 2m gives y at most m. The AVX2 kernel also reads x2 = 2x
// and writes y2 = 2y; k0 = -m^-1 mod 2^w.
void mpv_avx2_columns(bool square, mp_word* y, mp_word* y2, mp_word* q, const mp_word* x, const mp_word* x2,
                      const mp_word* m, int32_t d, int32_t w, mp_word k0);
void mpv_ifma_columns(bool square, mp_word* y, mp_word* q, const mp_word* x, const mp_word* m, int32_t d,
                      mp_word k0);
