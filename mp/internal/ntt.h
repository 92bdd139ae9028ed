// Internal to the library, not installed: products and squares of very long
// operands by number-theoretic transforms on 64-bit words.
//
// Each word of an operand is one coefficient. The cyclic convolution of the two
// coefficient sequences is computed modulo three primes below 2^62 (transforms
// of a power-of-two length), and the exact coefficients, each below
// length * 2^128 < 2^152, are recovered by the Chinese remainder theorem and added
// up with their carries into the product. Every step is exact integer arithmetic.
#pragma once

#include <cstdint>

#include "mp/internal/words.h"

// The longest product the transforms can form, in words: a transform length of
// 2^24, which covers two operands of MP_MAXDIGITS 31-bit digits.
constexpr int32_t NTT_MAX_PRODUCT_WORDS = int32_t{1} << 24;

// r[0 .. an+bn) := a[0 .. an) * b[0 .. bn), words least significant first.
// Requires an >= 1, bn >= 1 and an + bn <= NTT_MAX_PRODUCT_WORDS (else
// MPAssertionFailed). r may be the same array as a or b (the operands are read
// in full before r is written) but must not overlap them partially.
// Takes one block of 6 * L words from mp_getmem, L the transform length (the
// power of two from an + bn - 1 up); raises MPXMemory "mpw_ntt_mul: alloc" when it
// cannot be had, with r unchanged.
void mpw_ntt_mul(mp_word* r, const mp_word* a, int32_t an, const mp_word* b, int32_t bn);

// r[0 .. 2an) := a[0 .. an)^2, with the same rules (2 * an words at most
// NTT_MAX_PRODUCT_WORDS); one block of 5 * L words, MPXMemory "mpw_ntt_sqr: alloc".
void mpw_ntt_sqr(mp_word* r, const mp_word* a, int32_t an);
