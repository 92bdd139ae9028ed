// Recursive division called directly, and the digit-wise or that joins its blocks.
#include <gmp.h>
#include <gtest/gtest.h>

#include "mp/mp_base.h"
#include "tests/mp_div/div_support.h"
#include "tests/support/gmp_oracle.h"

namespace {

enum class Divisor { Random, TopBitOnly, AllOnes };

// A divisor of exactly `bits` bits of the given form.
void make_divisor(Operands& ops, mpz_ptr z, unsigned long bits, Divisor form) {
  switch (form) {
    case Divisor::Random: exact_bits(ops, z, bits, false); break;
    case Divisor::AllOnes: exact_bits(ops, z, bits, true); break;
    case Divisor::TopBitOnly:
      mpz_set_ui(z, 0);
      mpz_setbit(z, bits - 1);
      break;
  }
}

void check_recdiv(mpz_srcptr za, mpz_srcptr zb) {
  Mpz zq, zr;
  mpz_tdiv_qr(zq, zr, za, zb);
  mp_number a, b, q, r;
  from_mpz(za, a);
  from_mpz(zb, b);
  s_mp_recdiv(a, b, true, r, q);
  EXPECT_TRUE(same_value(q, zq));
  EXPECT_TRUE(same_value(r, zr));
  EXPECT_TRUE(same_value(a, za)) << "A is only read";
  EXPECT_TRUE(same_value(b, zb)) << "B is only read";
}

// Divisor bit lengths odd and even, of three forms; dividends of random length,
// of a length that is an exact multiple of s (empty top block), and with long
// runs of zero and one bits.
TEST(RecursiveDivision, DivisorFormsAndBitLengths) {
  Operands ops;
  const unsigned long divisor_bits[] = {33 * 31 + 1, 33 * 31 + 2, 40 * 31, 40 * 31 + 7, 101 * 31 + 4};
  for (unsigned long s : divisor_bits) {
    for (Divisor form : {Divisor::Random, Divisor::TopBitOnly, Divisor::AllOnes}) {
      for (int dividend = 0; dividend < 3; ++dividend) {
        SCOPED_TRACE(::testing::Message() << "s " << s << " form " << static_cast<int>(form)
                                          << " dividend " << dividend);
        Mpz za, zb;
        make_divisor(ops, zb, s, form);
        if (dividend == 0) exact_bits(ops, za, 3 * s, false);        // multiple of s
        if (dividend == 1) exact_bits(ops, za, 3 * s + 1 + ops.below(s - 1), false);
        if (dividend == 2) ops.runs(za, static_cast<int>(s / DIGIT_BIT) * 4);
        check_recdiv(za, zb);
      }
    }
  }
}

TEST(RecursiveDivision, SmallDividendsAndQuotientOne) {
  Operands ops;
  Mpz zb, za;
  exact_bits(ops, zb, 50 * 31 + 3, false);
  for (int c = 0; c < 4; ++c) {
    if (c == 0) mpz_set_ui(za, 0);
    if (c == 1) mpz_sub_ui(za, zb, 1);  // below B
    if (c == 2) mpz_set(za, zb);        // exactly B
    if (c == 3) mpz_mul_2exp(za, zb, 1);
    check_recdiv(za, zb);
  }
}

// A low cutoff makes even small divisors recurse several levels deep, through
// both the odd and the even split at every level.
TEST(RecursiveDivision, DeepRecursionWithLowCutoff) {
  Operands ops;
  Setting<uint16_t> cutoff(mp_recdiv_cutoff, 2);
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    Mpz za, zb;
    const unsigned long s = 3 * 31 + ops.below(20 * 31);
    make_divisor(ops, zb, s, static_cast<Divisor>(ops.below(3)));
    exact_bits(ops, za, s + 1 + ops.below(4 * s), ops.below(5) == 0);
    check_recdiv(za, zb);
    // The division core on the same operands, negated.
    Mpz zq, zr;
    mpz_tdiv_qr(zq, zr, za, zb);
    mpz_neg(za, za);
    mpz_neg(zq, zq);
    mpz_neg(zr, zr);
    mp_number a, b, q, r;
    from_mpz(za, a);
    from_mpz(zb, b);
    s_mp_divrem(a, b, &q, &r);
    EXPECT_TRUE(same_value(q, zq));
    EXPECT_TRUE(same_value(r, zr));
  }
}

TEST(RecursiveDivision, WithoutQuotientLeavesQUntouched) {
  Operands ops;
  Mpz za, zb, zq, zr, marker;
  ops.uniform(za, 120);
  ops.uniform(zb, 40);
  mpz_tdiv_qr(zq, zr, za, zb);
  mpz_set_si(marker, -987654321);
  mp_number a, b, q, r;
  from_mpz(za, a);
  from_mpz(zb, b);
  from_mpz(marker, q);
  s_mp_recdiv(a, b, false, r, q);
  EXPECT_TRUE(same_value(q, marker));
  EXPECT_TRUE(same_value(r, zr));
}

TEST(DigitwiseOr, ZeroLengthsSignsAndAliasing) {
  Operands ops;
  struct Case {
    int adigits, bdigits;
    bool aneg, bneg;
  };
  const Case cases[] = {{0, 0, false, false}, {0, 5, false, true}, {5, 0, true, false}, {3, 3, false, false},
                        {2, 7, true, false},  {7, 2, false, true}, {4, 4, true, true}};
  for (const Case& c : cases) {
    Mpz za, zb, want;
    ops.any(za, c.adigits, false);
    ops.any(zb, c.bdigits, false);
    mpz_ior(want, za, zb);
    if ((c.aneg && c.adigits > 0) || (c.bneg && c.bdigits > 0)) mpz_neg(want, want);
    if (c.aneg) mpz_neg(za, za);
    if (c.bneg) mpz_neg(zb, zb);
    SCOPED_TRACE(::testing::Message() << c.adigits << " | " << c.bdigits);
    for (int into = 0; into < 3; ++into) {
      mp_number a, b, fresh;
      from_mpz(za, a);
      from_mpz(zb, b);
      // A fresh output first holds a longer value, so its old top digits must be cleared.
      Mpz junk;
      Operands::all_ones(junk, 9);
      from_mpz(junk, fresh);
      mp_int& c_out = into == 0 ? fresh.v : into == 1 ? a.v : b.v;
      mp_or(a, b, c_out);
      EXPECT_TRUE(same_value(c_out, want)) << "into " << into;
    }
  }
}

}  // namespace
