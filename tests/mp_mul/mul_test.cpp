// mp_mul and mp_sqr against GMP: operand sizes across every threshold of the
// dispatch, balanced and unbalanced, every sign combination, outputs aliased to the
// inputs, and operands with runs of zero digits.
#include <gmp.h>
#include <gtest/gtest.h>

#include "mp/mp_base.h"
#include "tests/mp_mul/mul_support.h"
#include "tests/support/gmp_oracle.h"

namespace {

void square_by_mul(const mp_int& a, mp_int& b) { mp_mul(a, a, b); }

TEST(Mul, EverySizePairAndSignAgainstGmp) {
  Operands ops;
  for (int m : kMulSizes) {
    for (int n : kMulSizes) {
      for (int signs = 0; signs < 4; ++signs) {
        SCOPED_TRACE(::testing::Message() << m << " x " << n << " digits, signs " << signs);
        Mpz za, zb;
        ops.any(za, m, false);
        ops.any(zb, n, false);
        if (signs & 1) mpz_neg(za, za);
        if (signs & 2) mpz_neg(zb, zb);
        check_product(mp_mul, za, zb, false);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(Mul, AllOnesDigits) {
  for (int m : kMulSizes) {
    for (int n : kMulSizes) {
      SCOPED_TRACE(::testing::Message() << m << " x " << n << " digits");
      Mpz za, zb;
      Operands::all_ones(za, m);
      Operands::all_ones(zb, n);
      mpz_neg(zb, zb);
      check_product(mp_mul, za, zb, false);
      if (HasFailure()) return;
    }
  }
}

// Shapes at the edges of the dispatch: single digits, school-book with a long
// operand, chunked with and without a top chunk, just below chunking, Toom-3 with an
// empty top piece.
TEST(Mul, DispatchEdges) {
  const int pairs[][2] = {{1, 1},   {1, 2},  {2, 1},   {1, 500}, {500, 1}, {15, 1000}, {1000, 15},
                          {16, 40}, {40, 16}, {20, 40}, {20, 39}, {31, 31}, {31, 61},   {32, 63},
                          {63, 32}, {16, 32}, {16, 31}, {17, 1000}, {33, 100}, {64, 129}};
  Operands ops(7);
  for (const auto& p : pairs) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(::testing::Message() << p[0] << " x " << p[1] << " digits, round " << round);
      Mpz za, zb;
      ops.any(za, p[0], true);
      ops.any(zb, p[1], true);
      check_product(mp_mul, za, zb, false);
      if (HasFailure()) return;
    }
  }
}

// Operands with whole pieces or chunks made of zero digits: the views of those
// pieces are empty or shorter than the piece, and a shortened chunk may be chunked
// again with the roles of the operands swapped.
TEST(Mul, RunsOfZeroDigits) {
  struct Case {
    int m, n;      // digit counts
    int lo, hi;    // digits lo..hi-1 of a are zero
    bool b_too;    // the same run is cleared in b
  };
  const Case cases[] = {
      {48, 48, 0, 24, false},    // Karatsuba: low half of a zero
      {48, 48, 0, 24, true},     // ... of both
      {48, 40, 10, 24, false},   // low half shortened
      {96, 96, 32, 64, false},   // Toom-3: middle third of a zero
      {96, 96, 32, 64, true},    // ... of both
      {96, 96, 0, 64, false},    // low two thirds zero
      {96, 70, 0, 32, true},     // low thirds zero
      {96, 96, 50, 64, false},   // middle piece with leading zero digits
      {200, 40, 40, 80, false},  // chunked: one chunk of a zero
      {200, 40, 60, 80, false},  // a chunk of 20 digits, chunked again against 40
      {200, 40, 0, 199, false},  // only the top digit left
      {130, 130, 44, 87, false}, // Toom-3 below the top level
  };
  Operands ops(11);
  for (const Case& c : cases) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(::testing::Message() << c.m << " x " << c.n << ", zero digits " << c.lo << ".."
                                        << c.hi - 1 << (c.b_too ? " in both" : "") << ", round " << round);
      Mpz za, zb;
      ops.any(za, c.m, true);
      ops.any(zb, c.n, true);
      zero_digits(za, c.lo, c.hi);
      if (c.b_too) zero_digits(zb, c.lo, c.hi);
      check_product(mp_mul, za, zb, false);
      check_product(mp_mul, zb, za, false);
      if (HasFailure()) return;
    }
  }
}

TEST(Mul, ZeroOperandGivesNonNegativeZero) {
  mp_number zero, minus_three("-3"), c;
  mp_set_int(c, 99);
  mp_mul(minus_three, zero, c);
  EXPECT_TRUE(well_formed(c));
  EXPECT_EQ(c.v.used, 0);
  mp_set_int(c, 99);
  mp_mul(zero, minus_three, c);
  EXPECT_TRUE(well_formed(c));
  EXPECT_EQ(c.v.used, 0);
}

TEST(Sqr, EverySizeAndShapeAgainstGmp) {
  const int extra[] = {3, 127, 128, 129, 200};
  Operands ops(3);
  auto run = [&](int m) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(::testing::Message() << m << " digits, round " << round);
      Mpz za;
      ops.any(za, m, true);
      check_square(mp_sqr, za);
      check_square(square_by_mul, za);
    }
  };
  for (int m : kMulSizes) run(m);
  for (int m : extra) run(m);
}

TEST(Sqr, AllOnesAndZeroThirds) {
  for (int m : {1, 31, 32, 63, 64, 65, 96, 100, 1000}) {
    SCOPED_TRACE(::testing::Message() << m << " digits");
    Mpz za;
    Operands::all_ones(za, m);
    mpz_neg(za, za);
    check_square(mp_sqr, za);
    zero_digits(za, m / 3, 2 * m / 3);  // pieces made of zero digits
    check_square(mp_sqr, za);
  }
}

TEST(Mul, TenThousandDigits) {
  Operands ops(5);
  const int pairs[][2] = {{10000, 10000}, {10000, 6000}, {100, 10000}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(::testing::Message() << p[0] << " x " << p[1] << " digits");
    Mpz za, zb;
    ops.uniform(za, p[0]);
    ops.runs(zb, p[1]);
    mpz_neg(za, za);
    check_product(mp_mul, za, zb, false);
  }
  Mpz za;
  ops.runs(za, 10000);
  check_square(mp_sqr, za);
}

}  // namespace
