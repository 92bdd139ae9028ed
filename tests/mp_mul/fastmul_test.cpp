// Karatsuba and Toom-3 called directly (including operand sizes the dispatch never
// passes), and the whole dispatch with lowered thresholds, so that deep recursion
// with tiny pieces is exercised on small operands.
#include <gmp.h>
#include <gtest/gtest.h>

#include <utility>

#include "mp/mp_base.h"
#include "tests/mp_mul/mul_support.h"
#include "tests/support/gmp_oracle.h"

namespace {

const std::pair<const char*, BinaryRoutine> kProducts[] = {{"karatsuba", mp_karatsuba_mul},
                                                            {"toom3", mp_toom3_mul}};
const std::pair<const char*, UnaryRoutine> kSquares[] = {{"karatsuba", mp_karatsuba_sqr},
                                                          {"toom3", mp_toom3_sqr}};

TEST(FastMul, ProductsOfMagnitudesForAnySizes) {
  // Includes sizes where the high piece of one operand is a single digit, so the
  // last sub-product multiplies by one digit straight into an output that may be
  // the other operand, whose view it reads.
  const int pairs[][2] = {{0, 0},    {0, 5},   {5, 0},     {1, 1},     {1, 2},    {2, 1},
                          {3, 3},    {3, 4},   {4, 3},     {2, 7},     {1, 100},  {100, 1},
                          {51, 100}, {100, 51}, {5, 200},  {16, 16},   {16, 31},  {31, 16},
                          {32, 63},  {63, 32},  {64, 64},  {65, 200},  {200, 65}, {100, 100},
                          {333, 334}, {1000, 1000}};
  Operands ops(31);
  for (const auto& [name, mul] : kProducts) {
    for (const auto& p : pairs) {
      for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(::testing::Message() << name << " " << p[0] << " x " << p[1] << ", round " << round);
        Mpz za, zb;
        ops.any(za, p[0], true);
        ops.any(zb, p[1], true);
        check_product(mul, za, zb, true);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(FastMul, OutputIsBothInputs) {
  Operands ops(37);
  for (const auto& [name, mul] : kProducts) {
    for (int m : {1, 5, 40, 100}) {
      SCOPED_TRACE(::testing::Message() << name << " " << m << " digits");
      Mpz za, want;
      ops.any(za, m, true);
      mpz_mul(want, za, za);
      mp_number a;
      from_mpz(za, a);
      mul(a, a, a);
      EXPECT_TRUE(same_value(a, want));
    }
  }
}

TEST(FastMul, SquaresForAnySizes) {
  Operands ops(41);
  for (const auto& [name, sqr] : kSquares) {
    for (int m : {0, 1, 2, 3, 4, 5, 16, 31, 32, 33, 63, 64, 65, 100, 200, 1000}) {
      for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(::testing::Message() << name << " " << m << " digits, round " << round);
        Mpz za;
        ops.any(za, m, true);
        check_square(sqr, za);
        if (HasFailure()) return;
      }
    }
  }
}

// a = a2 B^(2k) + a1 B^k + a0 with a1 far larger than a0 + a2, so the value at -1 is
// negative; also with zero pieces at the bottom or in the middle.
TEST(FastMul, NegativeValueAtMinusOneAndZeroPieces) {
  const int k = 32;
  Mpz big;  // a1 = B^k - 1, a2 = 1, a0 = 0
  Operands::all_ones(big, k);
  mpz_mul_2exp(big, big, k * DIGIT_BIT);
  mpz_setbit(big, 2 * k * DIGIT_BIT);
  Mpz middle_zero;  // a1 = 0
  Operands::all_ones(middle_zero, 3 * k);
  zero_digits(middle_zero, k, 2 * k);
  Operands ops(43);
  Mpz other;
  ops.any(other, 3 * k, false);
  for (const auto& [name, mul] : kProducts) {
    SCOPED_TRACE(name);
    check_product(mul, big, other, true);
    check_product(mul, big, big, true);
    check_product(mul, middle_zero, other, true);
    check_product(mul, middle_zero, big, true);
  }
  for (const auto& [name, sqr] : kSquares) {
    SCOPED_TRACE(name);
    check_square(sqr, big);
    check_square(sqr, middle_zero);
  }
}

// With thresholds of a few digits every piece of a small product goes through the
// fast routines and the chunked product again, down to single digits.
TEST(FastMul, LowThresholdsAgainstGmp) {
  const uint16_t settings[][4] = {{4, 8, 4, 8}, {2, 3, 2, 3}};
  Operands ops(47);
  for (const auto& s : settings) {
    Cutoffs cutoffs(s[0], s[1], s[2], s[3]);
    for (int m = 1; m <= 36; ++m) {
      for (int n = 1; n <= 36; ++n) {
        SCOPED_TRACE(::testing::Message() << "cutoffs " << s[0] << "/" << s[1] << ", " << m << " x " << n);
        Mpz za, zb;
        ops.any(za, m, true);
        ops.any(zb, n, true);
        if (ops.below(4) == 0) zero_digits(za, m / 3, 2 * m / 3);
        check_product(mp_mul, za, zb, false);
        if (HasFailure()) return;
      }
      SCOPED_TRACE(::testing::Message() << "cutoffs " << s[0] << "/" << s[1] << ", square of " << m);
      Mpz za;
      ops.any(za, 2 * m, true);
      check_square(mp_sqr, za);
      if (HasFailure()) return;
    }
  }
}

}  // namespace

namespace {

// The cutoffs of the methods beyond the basic dispatch: school-book pieces on words
// and transform products.
struct BeyondSetting {
  const char* name;
  int32_t basecase_mul, basecase_sqr, ntt_mul, ntt_sqr;
};
const BeyondSetting kBeyond[] = {
    {"defaults", mp_basecase_mul_cutoff, mp_basecase_sqr_cutoff, mp_ntt_mul_cutoff, mp_ntt_sqr_cutoff},
    {"out of reach", 0, 0, INT32_MAX, INT32_MAX},
    {"transforms from 20 digits", 0, 0, 20, 20},
    {"school-book pieces at every size", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
};

struct BeyondCutoffs {
  Setting<int32_t> bmul, bsqr, nmul, nsqr;
  explicit BeyondCutoffs(const BeyondSetting& s)
      : bmul(mp_basecase_mul_cutoff, s.basecase_mul),
        bsqr(mp_basecase_sqr_cutoff, s.basecase_sqr),
        nmul(mp_ntt_mul_cutoff, s.ntt_mul),
        nsqr(mp_ntt_sqr_cutoff, s.ntt_sqr) {}
};

// Every setting against GMP, on both sides of each cutoff: products balanced and
// unbalanced (chunked), squares, signs and aliased outputs.
TEST(FastMul, MethodsBeyondTheCutoffsAgainstGmp) {
  const int pairs[][2] = {{19, 20}, {20, 20}, {21, 40}, {60, 61}, {99, 100}, {101, 250},
                          {300, 150}, {1000, 999}, {2100, 300}, {3000, 2999}};
  const int squares[] = {19, 20, 21, 64, 139, 140, 141, 500, 3000};
  Operands ops(53);
  for (const BeyondSetting& setting : kBeyond) {
    BeyondCutoffs cutoffs(setting);
    for (const auto& p : pairs) {
      SCOPED_TRACE(::testing::Message() << setting.name << ", " << p[0] << " x " << p[1] << " digits");
      Mpz za, zb;
      ops.any(za, p[0], true);
      ops.any(zb, p[1], true);
      check_product(mp_mul, za, zb, false);
      if (HasFailure()) return;
    }
    for (int m : squares) {
      SCOPED_TRACE(::testing::Message() << setting.name << ", square of " << m << " digits");
      Mpz za;
      ops.any(za, m, true);
      check_square(mp_sqr, za);
      if (HasFailure()) return;
    }
  }
}

// A failed allocation of the scratch (or of the transforms' block) raises MPXMemory
// and leaves the operands and the output exactly as they were, also when the
// output is an operand; after as many allocations as a call needs, it succeeds.
TEST(FastMul, FailedScratchLeavesEveryNumberAsItWas) {
  using Call = void (*)(mp_int& a, mp_int& b, mp_int& c);
  const std::pair<const char*, Call> calls[] = {
      {"mp_mul", [](mp_int& a, mp_int& b, mp_int& c) { mp_mul(a, b, c); }},
      {"mp_mul into a", [](mp_int& a, mp_int& b, mp_int&) { mp_mul(a, b, a); }},
      {"mp_sqr", [](mp_int& a, mp_int&, mp_int& c) { mp_sqr(a, c); }},
      {"mp_sqr in place", [](mp_int&, mp_int& b, mp_int&) { mp_sqr(b, b); }},
      {"mp_toom3_mul", [](mp_int& a, mp_int& b, mp_int& c) { mp_toom3_mul(a, b, c); }},
      {"mp_karatsuba_sqr", [](mp_int& a, mp_int&, mp_int& c) { mp_karatsuba_sqr(a, c); }},
  };
  Operands ops(59);
  Mpz za, zb;
  ops.uniform(za, 900);
  ops.uniform(zb, 700);
  for (const BeyondSetting& setting : {kBeyond[1], kBeyond[2]}) {
    BeyondCutoffs cutoffs(setting);
    for (const auto& [name, call] : calls) {
      int failures = 0;
      for (int64_t limit = 0;; ++limit) {
        SCOPED_TRACE(::testing::Message() << setting.name << ", " << name << ", allocations allowed " << limit);
        mp_number a, b, c("-12345678901234567890");
        from_mpz(za, a);
        from_mpz(zb, b);
        const Snapshot sa(a), sb(b), sc(c);
        try {
          AllocLimit only(limit);
          call(a, b, c);
        } catch (const MPXMemory&) {
          ++failures;
          EXPECT_TRUE(unchanged(a, sa));
          EXPECT_TRUE(unchanged(b, sb));
          EXPECT_TRUE(unchanged(c, sc));
          continue;
        }
        break;
      }
      EXPECT_GT(failures, 0) << name;
    }
  }
}

}  // namespace

namespace {

// A product beyond MP_MAXDIGITS digits is refused before any work, output untouched.
TEST(FastMul, ProductBeyondTheDigitLimitRaisesAtOnce) {
  const int32_t half = MP_MAXDIGITS / 2;  // factors of half + 1 digits: one digit too many
  mp_number a, c("-5");
  mp_set_pow2(a, half * DIGIT_BIT);
  ASSERT_EQ(a.v.used, half + 1);
  const Snapshot sc(c);
  EXPECT_TRUE(raises([&] { mp_mul(a, a, c); }, typeid(MPXMaxDigits), "mp_grow"));
  EXPECT_TRUE(raises([&] { mp_sqr(a, c); }, typeid(MPXMaxDigits), "mp_grow"));
  mp_number b;
  mp_set_pow2(b, (half - 1) * DIGIT_BIT);  // half digits: the product needs MP_MAXDIGITS + 1
  EXPECT_TRUE(raises([&] { mp_mul(a, b, c); }, typeid(MPXMaxDigits), "mp_grow"));
  EXPECT_TRUE(unchanged(c, sc));
}

}  // namespace
