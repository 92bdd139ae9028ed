// Small helpers shared by the multiplication tests.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "mp/mp_base.h"
#include "tests/support/gmp_oracle.h"

// Operand sizes that cross every threshold of the product and square dispatch.
inline const int kMulSizes[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 1000};

// Clears digits lo..hi-1 of z (a run of zero digits inside an operand).
inline void zero_digits(mpz_ptr z, int lo, int hi) {
  for (mp_bitcnt_t bit = static_cast<mp_bitcnt_t>(lo) * DIGIT_BIT;
       bit < static_cast<mp_bitcnt_t>(hi) * DIGIT_BIT; ++bit)
    mpz_clrbit(z, bit);
}

// Sets the four size thresholds for one test, restoring them on exit.
struct Cutoffs {
  uint16_t saved[4] = {mp_karatsuba_mul_cutoff, mp_toom3_mul_cutoff, mp_karatsuba_sqr_cutoff,
                       mp_toom3_sqr_cutoff};
  Cutoffs(uint16_t kmul, uint16_t tmul, uint16_t ksqr, uint16_t tsqr) {
    mp_karatsuba_mul_cutoff = kmul;
    mp_toom3_mul_cutoff = tmul;
    mp_karatsuba_sqr_cutoff = ksqr;
    mp_toom3_sqr_cutoff = tsqr;
  }
  ~Cutoffs() {
    mp_karatsuba_mul_cutoff = saved[0];
    mp_toom3_mul_cutoff = saved[1];
    mp_karatsuba_sqr_cutoff = saved[2];
    mp_toom3_sqr_cutoff = saved[3];
  }
};

// The product routines (c := a * b) and square routines (b := a^2) under test.
using BinaryRoutine = void (*)(const mp_int&, const mp_int&, mp_int&);
using UnaryRoutine = void (*)(const mp_int&, mp_int&);

// Expected |a| * |b| or a * b.
inline void expected_product(mpz_srcptr za, mpz_srcptr zb, bool magnitudes, mpz_ptr want) {
  mpz_mul(want, za, zb);
  if (magnitudes) mpz_abs(want, want);
}

// Checks mul(a, b, c) for c distinct from, equal to a, and equal to b.
inline void check_product(BinaryRoutine mul, mpz_srcptr za, mpz_srcptr zb, bool magnitudes) {
  Mpz want;
  expected_product(za, zb, magnitudes, want);
  {
    mp_number a, b, c;
    from_mpz(za, a);
    from_mpz(zb, b);
    mp_set_pow2(c, 2500 * DIGIT_BIT);  // an old value, longer than most products, that must vanish
    c.v.sign = 1;
    mul(a, b, c);
    EXPECT_TRUE(same_value(c, want)) << "separate output";
    Mpz za2, zb2;
    to_mpz(a, za2);
    to_mpz(b, zb2);
    EXPECT_EQ(mpz_cmp(za2, za), 0) << "input a changed";
    EXPECT_EQ(mpz_cmp(zb2, zb), 0) << "input b changed";
  }
  {
    mp_number a, b;
    from_mpz(za, a);
    from_mpz(zb, b);
    mul(a, b, a);
    EXPECT_TRUE(same_value(a, want)) << "output is a";
  }
  {
    mp_number a, b;
    from_mpz(za, a);
    from_mpz(zb, b);
    mul(a, b, b);
    EXPECT_TRUE(same_value(b, want)) << "output is b";
  }
}

// Checks sqr(a, b) for b distinct from and equal to a.
inline void check_square(UnaryRoutine sqr, mpz_srcptr za) {
  Mpz want;
  mpz_mul(want, za, za);
  {
    mp_number a, b;
    from_mpz(za, a);
    mp_set_pow2(b, 2500 * DIGIT_BIT);
    b.v.sign = 1;
    sqr(a, b);
    EXPECT_TRUE(same_value(b, want)) << "separate output";
    Mpz za2;
    to_mpz(a, za2);
    EXPECT_EQ(mpz_cmp(za2, za), 0) << "input changed";
  }
  {
    mp_number a;
    from_mpz(za, a);
    sqr(a, a);
    EXPECT_TRUE(same_value(a, want)) << "output is the input";
  }
}
