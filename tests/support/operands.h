// Random operands for the tests, fuzz targets and benchmarks, reproducible from a
// seed, in shapes that reach the carries and the size thresholds of the library.
#pragma once

#include <gmp.h>

#include <cstdint>

// A stream of random numbers from one seed.
class Operands {
 public:
  explicit Operands(unsigned long seed = 20261215);
  ~Operands();
  Operands(const Operands&) = delete;
  Operands& operator=(const Operands&) = delete;

  // Exactly `digits` base-2^31 digits (0 gives zero), non-negative.
  void uniform(mpz_ptr z, int digits);
  // Long runs of zero and one bits (mpz_rrandomb), exactly `digits` digits.
  void runs(mpz_ptr z, int digits);
  // Every digit 0x7FFFFFFF.
  static void all_ones(mpz_ptr z, int digits);
  // One of the shapes above, chosen at random, negated half of the time when
  // allow_negative.
  void any(mpz_ptr z, int digits, bool allow_negative);
  // Uniform below 2^bits with the top bit set: exactly `bits` bits (bits >= 1).
  void exact_bits(mpz_ptr z, unsigned long bits);
  unsigned long below(unsigned long n);  // uniform in [0, n)

 private:
  gmp_randstate_t state_;
};

// z := a random number of exactly `bits` bits; the same seed gives the same number.
void random_mpz(mpz_ptr z, int32_t bits, unsigned long seed);
