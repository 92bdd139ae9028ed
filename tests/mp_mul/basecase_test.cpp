// The school-book product with and without a digit limit, the school-book square,
// digit views, the error state and allocation failures.
#include <gmp.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mp/mp_base.h"
#include "tests/mp_mul/mul_support.h"
#include "tests/support/gmp_oracle.h"

namespace {

void s_mp_mul_full(const mp_int& a, const mp_int& b, mp_int& c) { s_mp_mul(a, b, c, a.used + b.used + 1); }

TEST(SchoolBook, ProductOfMagnitudesAgainstGmp) {
  const int sizes[] = {0, 1, 2, 3, 15, 16, 17, 40, 100};
  Operands ops(13);
  for (int m : sizes) {
    for (int n : sizes) {
      SCOPED_TRACE(::testing::Message() << m << " x " << n << " digits");
      Mpz za, zb;
      ops.any(za, m, true);
      ops.any(zb, n, true);
      check_product(s_mp_mul_full, za, zb, true);
      Operands::all_ones(za, m);
      Operands::all_ones(zb, n);
      check_product(s_mp_mul_full, za, zb, true);
      if (HasFailure()) return;
    }
  }
}

TEST(SchoolBook, DigitLimitKeepsTheLowDigits) {
  const int pairs[][2] = {{5, 7}, {40, 33}, {1, 20}, {100, 3}, {17, 17}};
  Operands ops(17);
  for (const auto& p : pairs) {
    Mpz za, zb, full;
    ops.any(za, p[0], true);
    ops.any(zb, p[1], true);
    mpz_mul(full, za, zb);
    mpz_abs(full, full);
    const int all = p[0] + p[1];
    for (int digs : {-1, 0, 1, 2, p[0], p[1], all - 1, all, all + 1, all + 50}) {
      SCOPED_TRACE(::testing::Message() << p[0] << " x " << p[1] << " digits, digs " << digs);
      Mpz want;
      if (digs > 0) mpz_fdiv_r_2exp(want, full, static_cast<mp_bitcnt_t>(digs) * DIGIT_BIT);
      mp_number a, b, c;
      from_mpz(za, a);
      from_mpz(zb, b);
      s_mp_mul(a, b, c, digs);
      EXPECT_TRUE(same_value(c, want));
      s_mp_mul(a, b, a, digs);  // output is an input
      EXPECT_TRUE(same_value(a, want));
    }
  }
}

TEST(SchoolBook, SquareAgainstGmp) {
  Operands ops(19);
  for (int m = 0; m <= 40; ++m) {
    SCOPED_TRACE(::testing::Message() << m << " digits");
    Mpz za;
    ops.any(za, m, true);
    check_square(s_mp_sqr, za);
    Operands::all_ones(za, m);
    check_square(s_mp_sqr, za);
  }
  Mpz za;
  Operands::all_ones(za, 300);  // largest row carries over a long row
  check_square(s_mp_sqr, za);
}

TEST(Slice, ViewsOfDigitRuns) {
  // a has the digits 7, 0, 0, 9, 3 (least significant first), negative.
  mp_number a;
  mp_set_int(a, -1);
  mp_grow(a, 5);
  const mp_digit digits[] = {7, 0, 0, 9, 3};
  for (int i = 0; i < 5; ++i) a.v.pdigits[i] = digits[i];
  a.v.used = 5;
  struct Case {
    int lo, hi;
    int offset, used;  // expected start digit of the view and its used
  };
  const Case cases[] = {
      {0, 4, 0, 5},    // the whole number, sign dropped
      {0, 2, 0, 1},    // leading zero digits of the run are dropped
      {1, 2, 1, 0},    // a run of zero digits is empty
      {1, 3, 1, 3},    // starts with zero digits
      {3, 100, 3, 2},  // cut to the top digit
      {4, 4, 4, 1},    // one digit
      {5, 9, 0, 0},    // beyond the top digit: empty, at digit 0
      {3, 1, 0, 0},    // hi < lo: empty
      {-2, 0, 0, 1},   // cut to the bottom digit
      {-3, -1, 0, 0},  // entirely below digit 0: empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "digits " << c.lo << ".." << c.hi);
    mp_int v{};
    s_mp_slice(a, c.lo, c.hi, v);
    EXPECT_EQ(v.pdigits, a.v.pdigits + c.offset);
    EXPECT_EQ(v.used, c.used);
    EXPECT_EQ(v.alloc, v.used);
    EXPECT_EQ(v.sign, 0);
    EXPECT_EQ(v.magic, MP_MAGIC);
  }
  mp_number zero;
  mp_int v{};
  s_mp_slice(zero, 0, 3, v);
  EXPECT_EQ(v.used, 0);
  EXPECT_EQ(v.pdigits, zero.v.pdigits);
}

// While the error state is set no routine touches its output.
TEST(ErrorState, OutputsUntouched) {
  const std::pair<std::string, std::function<void(const mp_int&, const mp_int&, mp_int&)>> routines[] = {
      {"mp_mul", [](const mp_int& a, const mp_int& b, mp_int& c) { mp_mul(a, b, c); }},
      {"mp_mul square", [](const mp_int& a, const mp_int&, mp_int& c) { mp_mul(a, a, c); }},
      {"mp_sqr", [](const mp_int& a, const mp_int&, mp_int& c) { mp_sqr(a, c); }},
      {"s_mp_mul", [](const mp_int& a, const mp_int& b, mp_int& c) { s_mp_mul(a, b, c, 3); }},
      {"s_mp_mul digs 0", [](const mp_int& a, const mp_int& b, mp_int& c) { s_mp_mul(a, b, c, 0); }},
      {"s_mp_sqr", [](const mp_int& a, const mp_int&, mp_int& c) { s_mp_sqr(a, c); }},
      {"s_mp_slice", [](const mp_int& a, const mp_int&, mp_int& c) { s_mp_slice(a, 0, 1, c); }},
      {"mp_karatsuba_mul", [](const mp_int& a, const mp_int& b, mp_int& c) { mp_karatsuba_mul(a, b, c); }},
      {"mp_karatsuba_sqr", [](const mp_int& a, const mp_int&, mp_int& c) { mp_karatsuba_sqr(a, c); }},
      {"mp_toom3_mul", [](const mp_int& a, const mp_int& b, mp_int& c) { mp_toom3_mul(a, b, c); }},
      {"mp_toom3_sqr", [](const mp_int& a, const mp_int&, mp_int& c) { mp_toom3_sqr(a, c); }},
  };
  Operands ops(23);
  Mpz za, zb;
  ops.uniform(za, 70);
  ops.uniform(zb, 40);
  for (const auto& [name, routine] : routines) {
    SCOPED_TRACE(name);
    mp_number a, b, c;
    from_mpz(za, a);
    from_mpz(zb, b);
    mp_set_int(c, -5);
    const Snapshot before(c);
    {
      ErrorState error;
      routine(a, b, c);
    }
    EXPECT_TRUE(unchanged(c, before));
  }
  // An empty operand takes the zero shortcut in most routines: still untouched.
  mp_number zero, c;
  mp_set_int(c, 5);
  const Snapshot before(c);
  {
    ErrorState error;
    mp_mul(zero, zero, c);
    mp_karatsuba_mul(zero, zero, c);
    mp_toom3_sqr(zero, c);
  }
  EXPECT_TRUE(unchanged(c, before));
}

// Every allocation that can fail inside a product raises MPXMemory, whichever it
// is; temporaries are not leaked (checked by the sanitizer build) and the output
// stays a valid record.
TEST(AllocationFailure, RaisesMemoryAtEveryStep) {
  const std::pair<int, int> shapes[] = {{200, 200}, {20, 100}, {40, 70}, {150, 0}};
  Operands ops(29);
  for (const auto& [m, n] : shapes) {
    Mpz za, zb, want;
    ops.uniform(za, m);
    ops.uniform(zb, n);
    if (n == 0)
      mpz_mul(want, za, za);
    else
      mpz_mul(want, za, zb);
    mp_number a, b;
    from_mpz(za, a);
    from_mpz(zb, b);
    for (int64_t limit = 0;; ++limit) {
      SCOPED_TRACE(::testing::Message() << m << " x " << n << ", allocations allowed " << limit);
      mp_number c;
      bool done = false;
      try {
        AllocLimit only(limit);
        if (n == 0)
          mp_sqr(a, c);
        else
          mp_mul(a, b, c);
        done = true;
      } catch (const MPXMemory&) {
      }
      if (done) {
        EXPECT_TRUE(same_value(c, want));
        break;
      }
      ASSERT_LT(limit, 10000) << "never completed";
    }
  }
}

}  // namespace
