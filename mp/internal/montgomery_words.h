// Internal: arithmetic modulo an odd number of 64-bit words in Montgomery form,
// the steps of the Fermat exponentiation (mp_fermat.cpp).
#pragma once

#include <cstdint>

#include "mp/internal/montgomery_fixed.h"
#include "mp/internal/words.h"

// Arithmetic modulo an odd m of n words (top word not zero) in Montgomery form,
// R = 2^(64 n), on a value x of its own that is kept below m. Two ways of reducing
// a square: word by word (one multiply-add row per word; for short moduli fused
// with the square in straight-line code), or by products for long moduli: with
// u = (t mod R) * (-m^-1 mod R) mod R, t + u m is divisible by R, and (t + u m) / R
// is below 2m. m and the scratch belong to the caller and outlive the object.
class mpw_montgomery {
 public:
  // How a square is reduced: in the straight-line code for n words (n at most
  // MPW_SQR_REDC_FIXED_MAX_WORDS), word by word, or by products.
  enum class method { fixed, word_by_word, by_products };

  // Words of scratch for a modulus of n words.
  static int64_t scratch_words(int32_t n);

  mpw_montgomery(const mp_word* m, int32_t n, method how, mp_word* scratch);

  // x := the form of 2.
  void set_two();
  // x := 2x mod m.
  void twice();
  // x := x^2 / R mod m.
  void square();
  // x := x / R mod m, below m: the normal form, which is_one and low_word read.
  void leave_form();
  // Whether x is 1; its lowest 64 bits.
  bool is_one() const;
  mp_word low_word() const { return x_[0]; }

 private:
  void reduce();
  void negative_inverse();

  const mp_word* m_;
  int32_t n_;
  mp_word minv_;  // -m^-1 mod 2^64
  bool by_products_;
  mpw_sqr_redc_fixed_fn fixed_ = nullptr;  // the square of a short modulus, reduced word by word
  mp_word* x_;
  mp_word* t_;
  mp_word* u_;
  mp_word* v_;
  mp_word* mneg_;
  mp_word* next_;
};
