// Internal to the library, not installed: division on 64-bit words, the long
// division and the recursive division (Burnikel-Ziegler) under mp_div.cpp and
// mp_recdiv.cpp. Numbers are little-endian word arrays given by a pointer and a
// length (mp/internal/words.h); the divisor is normalised, its top word having the
// top bit set, and the caller passes the scratch in.
#pragma once

#include <cstdint>

#include "mp/internal/words.h"

// The reciprocals of a normalised divisor d[0 .. n) that every quotient estimate
// uses: of its top word alone and of its top two words.
struct mpw_div_inverse {
  explicit mpw_div_inverse(const mp_word* d, int32_t n);
  mp_word top;      // d[n - 1]
  mp_word next;     // d[n - 2], 0 for a one-word divisor
  mp_word inv_2by1; // floor((2^128 - 1) / top) - 2^64
  mp_word inv_3by2; // floor((2^192 - 1) / (top * 2^64 + next)) - 2^64
};

// Long division. x[0 .. nx) with nx >= n >= 1, whose top n words are below d:
// q[0 .. nx - n) := x div d, x[0 .. n) := x mod d, x[n .. nx) := 0.
// q apart from x and d; no scratch.
void mpw_div_basecase(mp_word* q, mp_word* x, int32_t nx, const mp_word* d, int32_t n,
                      const mpw_div_inverse& inv);

// A one-word divisor d > 0 prepared for mpw_divrem_1: shifted until its top bit is
// set, with the reciprocal of the shifted word.
struct mpw_divisor_1 {
  explicit mpw_divisor_1(mp_word d);
  int shift;
  mp_word normalized;  // d << shift
  mp_word inv;         // floor((2^128 - 1) / normalized) - 2^64
};
// q := a div d (n words, q may be a); returns a mod d. The number is shifted on
// the fly, so that every step is a division by the normalised divisor.
mp_word mpw_divrem_1(mp_word* q, const mp_word* a, int32_t n, const mpw_divisor_1& d);

// Words of scratch that mpw_div_recursive needs for a divisor of n words.
int64_t mpw_div_scratch(int32_t n);

// Division whose quotient is formed in blocks of n words, each block by the
// recursive two-by-one and three-by-two steps, which end in the long division
// once the divisor holds at most mp_recdiv_cutoff digits. Same contract as
// mpw_div_basecase; scratch of mpw_div_scratch(n) words.
void mpw_div_recursive(mp_word* q, mp_word* x, int32_t nx, const mp_word* d, int32_t n,
                       const mpw_div_inverse& inv, mp_word* scratch);

// ---- Numbers divided on words (mp_div.cpp) ----
// q := |a| div |b| and r := |a| mod |b| for b not zero, by the long division or
// (recursive) the division of mpw_div_recursive; either output may be absent. A
// non-zero quotient gets the sign qsign, a non-zero remainder rsign. The outputs
// may be a, b or each other (then r wins); they are written only after the
// scratch and their arrays are had, so a failed allocation leaves every number
// as it was.
void mp_divide_words(const mp_int& a, const mp_int& b, mp_int* q, mp_int* r, bool recursive, uint16_t qsign,
                     uint16_t rsign);
