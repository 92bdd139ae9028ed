// Test support: mp_int <-> GMP conversions, invariant checks, owning wrappers and
// random operands that cross the library's size thresholds.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mp/mp_base.h"
#include "tests/support/mp_gmp.h"

// An initialised number that releases itself.
struct Num {
  mp_int v;
  Num() { mp_init(v); }
  explicit Num(const char* decimal) {
    mp_init(v);
    mp_read_decimal(v, decimal);
  }
  ~Num() { mp_clear(v); }
  Num(const Num&) = delete;
  Num& operator=(const Num&) = delete;
  operator mp_int&() { return v; }
  operator const mp_int&() const { return v; }
  mp_int* operator&() { return &v; }
};

// A GMP integer that releases itself.
struct Mpz {
  mpz_t z;
  Mpz() { mpz_init(z); }
  explicit Mpz(const char* decimal) { mpz_init_set_str(z, decimal, 10); }
  ~Mpz() { mpz_clear(z); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  operator mpz_ptr() { return z; }
  operator mpz_srcptr() const { return z; }
};


// The record invariants: used <= alloc, digits below 2^31, zero tail, clamped form.
::testing::AssertionResult well_formed(const mp_int& a);
// well_formed and equal in value to z.
::testing::AssertionResult same_value(const mp_int& a, mpz_srcptr z);

// Random operands, reproducible from a seed.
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
  // One of the shapes above, chosen at random, negated half of the time when signed_.
  void any(mpz_ptr z, int digits, bool allow_negative);
  unsigned long below(unsigned long n);  // uniform in [0, n)

 private:
  gmp_randstate_t state_;
};

// Resets the allocation limit of the heap helpers when it leaves scope.
struct AllocLimit {
  explicit AllocLimit(int64_t successes) { mp_set_alloc_limit(successes); }
  ~AllocLimit() { mp_set_alloc_limit(-1); }
};
