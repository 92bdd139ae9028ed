// Division against GMP on random operands whose sizes cross the single-digit,
// long-division and recursive-division thresholds, with every sign combination.
#include <gmp.h>
#include <gtest/gtest.h>

#include <utility>

#include "mp/mp_base.h"
#include "tests/mp_div/div_support.h"
#include "tests/support/gmp_oracle.h"

namespace {

const int kSizes[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 1000};

// Checks mp_divrem (truncating), mp_mod and, unless the operands are large,
// mp_divrem without quotient (floored) on za / zb against GMP.
void check_all_routines(mpz_srcptr za, mpz_srcptr zb, bool large = false) {
  Mpz zq, zr, zm;
  mpz_tdiv_qr(zq, zr, za, zb);
  mpz_fdiv_r(zm, za, zb);
  mp_number a, b, q, r, m, rfloor;
  from_mpz(za, a);
  from_mpz(zb, b);
  mp_divrem(a, b, &q, &r);
  ASSERT_TRUE(same_value(q, zq));
  ASSERT_TRUE(same_value(r, zr));
  mp_mod(a, b, m);
  ASSERT_TRUE(same_value(m, zm));
  if (large) return;
  mp_divrem(a, b, nullptr, &rfloor);
  ASSERT_TRUE(same_value(rfloor, zm));
}

TEST(DivisionRandom, EverySizePairAndSignAgainstGmp) {
  Operands ops;
  for (int adigits : kSizes) {
    for (int bdigits : kSizes) {
      if (bdigits == 0) continue;
      for (int signs = 0; signs < 4; ++signs) {
        SCOPED_TRACE(::testing::Message() << adigits << " / " << bdigits << " digits, signs " << signs);
        Mpz za, zb;
        ops.any(za, adigits, false);
        ops.any(zb, bdigits, false);
        if (signs & 1) mpz_neg(za, za);
        if (signs & 2) mpz_neg(zb, zb);
        check_all_routines(za, zb);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Dividend longer than the divisor by the recursive threshold and around it, so
// both sides of the path choice are exercised with uniform and run-shaped operands.
TEST(DivisionRandom, AroundTheRecursiveThreshold) {
  Operands ops;
  const std::pair<int, int> shapes[] = {
      {66, 33}, {67, 33}, {65, 33}, {64, 32}, {500, 33}, {66, 34}, {97, 64},
      {98, 64}, {200, 100}, {300, 101}, {2000, 1000}, {1300, 1000}, {3000, 40}, {700, 333}};
  for (auto [adigits, bdigits] : shapes) {
    for (int trial = 0; trial < 4; ++trial) {
      SCOPED_TRACE(::testing::Message() << adigits << " / " << bdigits << " digits, trial " << trial);
      Mpz za, zb;
      if (trial < 2) {
        ops.uniform(za, adigits);
        ops.uniform(zb, bdigits);
      } else {
        ops.runs(za, adigits);
        ops.runs(zb, bdigits);
      }
      if (trial & 1) mpz_neg(za, za);
      if (trial == 1 || trial == 2) mpz_neg(zb, zb);
      check_all_routines(za, zb);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(DivisionRandom, TenThousandDigitOperands) {
  Operands ops;
  const std::pair<int, int> shapes[] = {{20000, 10000}, {10000, 33}, {10050, 10000}};
  for (auto [adigits, bdigits] : shapes) {
    SCOPED_TRACE(::testing::Message() << adigits << " / " << bdigits << " digits");
    Mpz za, zb;
    ops.any(za, adigits, true);
    ops.any(zb, bdigits, true);
    check_all_routines(za, zb, true);
    if (HasFatalFailure()) return;
  }
}

// The long division alone, also where mp_divrem would take the recursive path,
// with either output absent.
TEST(LongDivisionRandom, DirectCallsAgainstGmp) {
  Operands ops;
  for (int adigits : kSizes) {
    for (int bdigits : kSizes) {
      if (bdigits == 0) continue;
      Mpz za, zb, zq, zr;
      ops.any(za, adigits, true);
      ops.any(zb, bdigits, true);
      mpz_tdiv_qr(zq, zr, za, zb);
      mp_number a, b, q, r, qonly, ronly;
      from_mpz(za, a);
      from_mpz(zb, b);
      s_mp_div(a, b, &q, &r);
      s_mp_div(a, b, &qonly, nullptr);
      s_mp_div(a, b, nullptr, &ronly);
      ASSERT_TRUE(same_value(q, zq)) << adigits << " / " << bdigits;
      ASSERT_TRUE(same_value(r, zr)) << adigits << " / " << bdigits;
      ASSERT_TRUE(same_value(qonly, zq)) << adigits << " / " << bdigits;
      ASSERT_TRUE(same_value(ronly, zr)) << adigits << " / " << bdigits;
    }
  }
}

}  // namespace
