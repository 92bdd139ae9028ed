// Internal: the Montgomery squares of the Fermat exponentiation (mp_fermat.cpp) on
// short digits in the 64-bit lanes of AVX2 vectors, for processors that have AVX2.
#pragma once

#include <cstdint>

#include "mp/internal/words.h"

// Arithmetic modulo an odd m of n words in Montgomery form with digits of w bits
// (w from 28 down to 24, the most the size allows), D digits, R = 2^(w D) at least
// 16 m. A square sums each column of x^2 and of the reduction's q m in one 64-bit
// lane without carrying (the digit size keeps every column below 2^64), four
// columns per vector, and carries once per column. Values stay below 4m between
// the steps; the last step leaves the form and reduces fully. m and the scratch
// belong to the caller and outlive the object.
class mpv_montgomery {
 public:
  // Whether a modulus of `bits` bits has a digit size (true up to 786,000 bits).
  static bool fits(int64_t bits);
  // Words of scratch for a modulus of `bits` bits that fits.
  static int64_t scratch_words(int64_t bits);

  mpv_montgomery(const mp_word* m, int32_t n, mp_word* scratch);

  // x := the form of 2.
  void set_two();
  // x := 2x (x below 2m).
  void twice();
  // x := x^2 / R (x below 4m; afterwards below 2m).
  void square();
  // x := x / R mod m, below m: the normal form, which is_one and low_word read.
  void leave_form();
  // Whether x is 1; its lowest 64 bits.
  bool is_one() const;
  mp_word low_word() const;

 private:
  const mp_word* mw_;  // the modulus in words
  int32_t n_;
  int32_t w_;
  int32_t d_;
  mp_word mask_;  // 2^w - 1
  mp_word k0_;    // -m^-1 mod 2^w
  // The digits of m, of the reduction's q, of x and 2x, and of the next x and its
  // double; each array has zero digits around it.
  mp_word* m_;
  mp_word* q_;
  mp_word* x_;
  mp_word* x2_;
  mp_word* y_;
  mp_word* y2_;
};
