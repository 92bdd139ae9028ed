// Small helpers shared by the division tests.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include "tests/support/gmp_oracle.h"

// a := v.
inline void set_si(mp_int& a, long v) {
  Mpz z;
  mpz_set_si(z, v);
  from_mpz(z, a);
}

// z := 2^bits - 1 when ones, else a random number of exactly `bits` bits.
inline void exact_bits(Operands& ops, mpz_ptr z, unsigned long bits, bool ones) {
  mpz_set_ui(z, 0);
  if (ones) {
    mpz_setbit(z, bits);
    mpz_sub_ui(z, z, 1);
    return;
  }
  ops.runs(z, static_cast<int>(bits / DIGIT_BIT) + 1);
  mpz_fdiv_r_2exp(z, z, bits - 1);
  mpz_setbit(z, bits - 1);
}
