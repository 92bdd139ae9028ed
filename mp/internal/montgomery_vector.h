// Internal: the Montgomery squares of the Fermat exponentiation (mp_fermat.cpp) on
// short digits in the 64-bit lanes of vectors, for processors that have them: AVX2
// on digits of 24 to 28 bits, or AVX-512 with the IFMA instructions on digits of
// 52 bits.
#pragma once

#include <cstdint>

#include "mp/internal/words.h"

// The vector instructions a square runs on (vector_columns.h has the kernels).
enum class mpv_kernel {
  avx2,  // vpmuludq: 32x32-bit lane products of digits of 24 to 28 bits
  ifma,  // vpmadd52luq / vpmadd52huq: 52x52-bit lane products, low and high halves
};

// Arithmetic modulo an odd m of n words in Montgomery form on D digits of w bits
// (D a multiple of 8, w D >= bits + 4, so that R = 2^(w D) is at least 16 m). A
// square sums each column of x^2 and of the reduction's q m in 64-bit lanes
// without carrying (the kernel's digit size and D keep every lane below 2^64),
// eight columns per block, and carries once per column. Values stay below 4m
// between the steps; the last step leaves the form and reduces fully. m and the
// scratch belong to the caller and outlive the object.
class mpv_montgomery {
 public:
  // Whether a modulus of `bits` bits has a layout on the kernel (AVX2: up to
  // 786,000 bits; IFMA: up to 106,000 bits).
  static bool fits(mpv_kernel kernel, int64_t bits);
  // Words of scratch for a modulus of `bits` bits that fits.
  static int64_t scratch_words(mpv_kernel kernel, int64_t bits);

  mpv_montgomery(mpv_kernel kernel, const mp_word* m, int32_t n, mp_word* scratch);

  // x := the value of the xn words x (in form, below 4m, of at most D digits).
  void set_form(const mp_word* x, int32_t xn);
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
  // y := (x^2 or, without `square`, x) / R by the kernel's columns.
  void columns(bool square);

  mpv_kernel kernel_;
  const mp_word* mw_;  // the modulus in words
  int32_t n_;
  int32_t w_;
  int32_t d_;
  mp_word mask_;  // 2^w - 1
  mp_word k0_;    // -m^-1 mod 2^w
  // The digits of m, of the reduction's q, of x and 2x, and of the next x and its
  // double (the doubles for the AVX2 kernel alone); each array has zero digits
  // around it.
  mp_word* m_;
  mp_word* q_;
  mp_word* x_;
  mp_word* x2_;
  mp_word* y_;
  mp_word* y2_;
};
