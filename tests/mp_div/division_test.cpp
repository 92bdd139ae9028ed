// Division: signs, zero divisors, aliased outputs, the quotient-digit estimate and
// the long division's normalisation, on small hand-picked operands.
#include <gmp.h>
#include <gtest/gtest.h>

#include "mp/mp_base.h"
#include "tests/mp_div/div_support.h"
#include "tests/support/gmp_oracle.h"

namespace {

struct SignCase {
  long a, b;
  long q, r;  // truncating
  long mod;   // floored
};

const SignCase kSignCases[] = {
    {7, 2, 3, 1, 1},    {-7, 2, -3, -1, 1},   {7, -2, -3, 1, -1}, {-7, -2, 3, -1, -1},
    {6, -2, -3, 0, 0},  {-6, 2, -3, 0, 0},    {-3, 10, 0, -3, 7}, {3, -10, 0, 3, -7},
    {0, 5, 0, 0, 0},    {0, -5, 0, 0, 0},     {5, 5, 1, 0, 0},    {-5, 5, -1, 0, 0},
};

TEST(DivisionSigns, TruncatingQuotientAndRemainderFlooredMod) {
  for (const SignCase& c : kSignCases) {
    SCOPED_TRACE(::testing::Message() << c.a << " / " << c.b);
    mp_number a, b, q, r, m, qonly, rfloor;
    set_si(a, c.a);
    set_si(b, c.b);
    Mpz q_want, r_want, mod_want;
    mpz_set_si(q_want, c.q);
    mpz_set_si(r_want, c.r);
    mpz_set_si(mod_want, c.mod);

    mp_divrem(a, b, &q, &r);
    EXPECT_TRUE(same_value(q, q_want));
    EXPECT_TRUE(same_value(r, r_want));
    mp_div(a, b, qonly);
    EXPECT_TRUE(same_value(qonly, q_want));
    mp_mod(a, b, m);
    EXPECT_TRUE(same_value(m, mod_want));
    // Without a quotient mp_divrem delivers the floored remainder.
    mp_divrem(a, b, nullptr, &rfloor);
    EXPECT_TRUE(same_value(rfloor, mod_want));
    mp_divrem(a, b, nullptr, nullptr);
  }
}

TEST(DivisionSigns, MultiDigitSignsFollowTheSameRules) {
  // Two-digit divisor (long division) and 40-digit divisor (recursive path).
  Operands ops;
  for (int bdigits : {2, 40}) {
    Mpz za, zb, zq, zr, zm;
    ops.uniform(za, bdigits + 40);
    ops.uniform(zb, bdigits);
    for (int signs = 0; signs < 4; ++signs) {
      if (signs & 1) mpz_neg(za, za);
      if (signs & 2) mpz_neg(zb, zb);
      mp_number a, b, q, r, m;
      from_mpz(za, a);
      from_mpz(zb, b);
      mp_divrem(a, b, &q, &r);
      mp_mod(a, b, m);
      mpz_tdiv_qr(zq, zr, za, zb);
      mpz_fdiv_r(zm, za, zb);
      EXPECT_TRUE(same_value(q, zq)) << bdigits << " signs " << signs;
      EXPECT_TRUE(same_value(r, zr)) << bdigits << " signs " << signs;
      EXPECT_TRUE(same_value(m, zm)) << bdigits << " signs " << signs;
      mpz_abs(za, za);
      mpz_abs(zb, zb);
    }
  }
}

TEST(DivisionErrors, ZeroDivisorMessageDependsOnThePath) {
  mp_number a, zero, q, r;
  set_si(a, 12345);
  Mpz zr;
  mpz_set_si(zr, 77);

  from_mpz(zr, q);
  from_mpz(zr, r);
  EXPECT_TRUE(raises([&] { mp_divrem(a, zero, &q, &r); }, typeid(MPXRange), "mp_divrem: b=0"));
  EXPECT_TRUE(raises([&] { mp_div(a, zero, q); }, typeid(MPXRange), "mp_divrem: b=0"));
  EXPECT_TRUE(same_value(q, zr)) << "nothing is written";
  EXPECT_TRUE(same_value(r, zr)) << "nothing is written";

  EXPECT_TRUE(raises([&] { mp_divrem(a, zero, nullptr, &r); }, typeid(MPXRange), "s_mp_mod_int: b=0"));
  EXPECT_TRUE(raises([&] { mp_mod(a, zero, r); }, typeid(MPXRange), "s_mp_mod_int: b=0"));
  EXPECT_TRUE(raises([&] { s_mp_divrem(a, zero, &q, &r); }, typeid(MPXRange), "s_mp_div_d: b=0"));
  EXPECT_TRUE(raises([&] { s_mp_div(a, zero, &q, &r); }, typeid(MPXRange), "s_mp_div_d: b=0"));
  EXPECT_TRUE(raises([&] { s_mp_div(zero, zero, &q, nullptr); }, typeid(MPXRange), "s_mp_div_d: b=0"));
  mp_divrem(a, zero, nullptr, nullptr);  // nothing wanted, nothing raised
}

// Every output position that may coincide with an input, for the long and the
// recursive path.
TEST(DivisionAliasing, OutputsMayBeTheInputs) {
  Operands ops;
  for (int bdigits : {1, 3, 40}) {
    Mpz za, zb, zq, zr, zm;
    ops.any(za, bdigits + 50, true);
    ops.any(zb, bdigits, true);
    mpz_tdiv_qr(zq, zr, za, zb);
    mpz_fdiv_r(zm, za, zb);
    SCOPED_TRACE(::testing::Message() << "divisor digits " << bdigits);

    auto check = [&](auto divide, mpz_srcptr want, const char* what) {
      for (int into = 0; into < 2; ++into) {
        mp_number a, b;
        from_mpz(za, a);
        from_mpz(zb, b);
        mp_int& out = into == 0 ? a.v : b.v;
        divide(a.v, b.v, out);
        EXPECT_TRUE(same_value(out, want)) << what << " into " << (into == 0 ? "a" : "b");
      }
    };
    check([](const mp_int& a, const mp_int& b, mp_int& o) { mp_div(a, b, o); }, zq, "mp_div");
    check([](const mp_int& a, const mp_int& b, mp_int& o) { mp_mod(a, b, o); }, zm, "mp_mod");
    check([](const mp_int& a, const mp_int& b, mp_int& o) { mp_divrem(a, b, &o, nullptr); }, zq,
          "mp_divrem q");
    check([](const mp_int& a, const mp_int& b, mp_int& o) { mp_divrem(a, b, nullptr, &o); }, zm,
          "mp_divrem r floored");
    check([](const mp_int& a, const mp_int& b, mp_int& o) { s_mp_divrem(a, b, nullptr, &o); }, zr,
          "s_mp_divrem r");
    check([](const mp_int& a, const mp_int& b, mp_int& o) { s_mp_div(a, b, &o, nullptr); }, zq,
          "s_mp_div q");

    // Both outputs onto the inputs: q into a and r into b, and the other way round.
    for (int order = 0; order < 2; ++order) {
      mp_number a, b;
      from_mpz(za, a);
      from_mpz(zb, b);
      if (order == 0) {
        mp_divrem(a, b, &a, &b);
        EXPECT_TRUE(same_value(a, zq));
        EXPECT_TRUE(same_value(b, zr));
      } else {
        mp_divrem(a, b, &b, &a);
        EXPECT_TRUE(same_value(b, zq));
        EXPECT_TRUE(same_value(a, zr));
      }
    }
  }
}

TEST(LongDivision, NormalisationShiftsAndTopDigits) {
  // Divisors of two and three digits whose top digit is 1 (shift by 30 bits),
  // has bit 30 set (no shift), or lies between; all-ones dividends stress the
  // estimate and the add-back.
  Operands ops;
  const mp_digit tops[] = {1, 2, 0x3FFFFFFF, 0x40000000, 0x7FFFFFFF};
  for (mp_digit top : tops) {
    for (int bdigits : {2, 3}) {
      for (int shape = 0; shape < 3; ++shape) {
        Mpz za, zb, zq, zr;
        ops.uniform(zb, bdigits - 1);
        mpz_t t;
        mpz_init_set_ui(t, top);
        mpz_mul_2exp(t, t, static_cast<mp_bitcnt_t>(bdigits - 1) * DIGIT_BIT);
        mpz_add(zb, zb, t);
        mpz_clear(t);
        if (shape == 0) ops.uniform(za, 20);
        if (shape == 1) Operands::all_ones(za, 20);
        if (shape == 2) ops.runs(za, 20);
        mp_number a, b, q, r;
        from_mpz(za, a);
        from_mpz(zb, b);
        s_mp_div(a, b, &q, &r);
        mpz_tdiv_qr(zq, zr, za, zb);
        EXPECT_TRUE(same_value(q, zq)) << "top " << top << " digits " << bdigits;
        EXPECT_TRUE(same_value(r, zr)) << "top " << top << " digits " << bdigits;
      }
    }
  }
}

TEST(LongDivision, TopDividendDigitEqualToDivisorTopDigit) {
  // Dividend digits that repeat the divisor's top digit make the first estimate
  // 2^31 or more; the quotient must still be exact.
  Operands ops;
  for (int trial = 0; trial < 200; ++trial) {
    const int bdigits = 2 + static_cast<int>(ops.below(6));
    Mpz zb, za, zq, zr, piece;
    ops.any(zb, bdigits, false);
    mpz_setbit(zb, static_cast<mp_bitcnt_t>(bdigits) * DIGIT_BIT - 1);  // normalised
    // a = b * B^k with its low digits perturbed: top digits equal b's.
    const int k = 1 + static_cast<int>(ops.below(4));
    mpz_mul_2exp(za, zb, static_cast<mp_bitcnt_t>(k) * DIGIT_BIT);
    ops.any(piece, k + static_cast<int>(ops.below(2)), false);
    if (ops.below(2))
      mpz_sub(za, za, piece);
    else
      mpz_add(za, za, piece);
    mp_number a, b, q, r;
    from_mpz(za, a);
    from_mpz(zb, b);
    s_mp_div(a, b, &q, &r);
    mpz_tdiv_qr(zq, zr, za, zb);
    ASSERT_TRUE(same_value(q, zq)) << "trial " << trial;
    ASSERT_TRUE(same_value(r, zr)) << "trial " << trial;
  }
}

// The estimate is the three-by-two quotient floor((x2 x1 x0) / (yt yt1)), capped at
// 2^31 - 1, for a normalised divisor and a partial dividend below it times 2^31.
TEST(QuotientDigit, EqualsThreeByTwoQuotientCapped) {
  Operands ops;
  auto expected = [](mp_digit x2, mp_digit x1, mp_digit x0, mp_digit yt, mp_digit yt1) {
    using u128 = unsigned __int128;
    const u128 x = (u128{x2} << 62) | (u128{x1} << 31) | x0;
    const u128 y = (u128{yt} << 31) | yt1;
    const u128 q = x / y;
    return q > MP_MASK ? MP_MASK : static_cast<mp_digit>(q);
  };
  struct Fixed {
    mp_digit x2, x1, x0, yt, yt1;
  };
  const Fixed fixed[] = {
      {0x40000000, 0, 0, 0x40000000, 0},                       // x2 = yt
      {0x40000000, 0x7FFFFFFF, 0x7FFFFFFF, 0x40000000, 0x7FFFFFFF},
      {0x7FFFFFFF, 0x7FFFFFFE, 0, 0x7FFFFFFF, 0x7FFFFFFF},
      {0x7FFFFFFF, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF},              // x2 = yt, x1 < yt1
      {0x5A5A5A5A, 0x12345678, 0x7FFFFFFF, 0x5A5A5A5A, 0x12345679},
      {0, 0, 0, 0x40000000, 0},
      {0x3FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x40000000, 0},      // just below yt * B
  };
  for (const Fixed& f : fixed)
    EXPECT_EQ(s_mp_qdigit(f.x2, f.x1, f.x0, f.yt, f.yt1), expected(f.x2, f.x1, f.x0, f.yt, f.yt1))
        << f.x2 << " " << f.x1 << " " << f.x0 << " / " << f.yt << " " << f.yt1;

  for (int trial = 0; trial < 20000; ++trial) {
    const mp_digit yt = 0x40000000 + static_cast<mp_digit>(ops.below(0x40000000));
    const mp_digit yt1 = static_cast<mp_digit>(ops.below(0x80000000UL));
    // x2 at most yt, and equal to it a quarter of the time.
    const mp_digit x2 = ops.below(4) == 0 ? yt : static_cast<mp_digit>(ops.below(yt + 1UL));
    const mp_digit x1 = static_cast<mp_digit>(ops.below(0x80000000UL));
    const mp_digit x0 = static_cast<mp_digit>(ops.below(0x80000000UL));
    ASSERT_EQ(s_mp_qdigit(x2, x1, x0, yt, yt1), expected(x2, x1, x0, yt, yt1))
        << x2 << " " << x1 << " " << x0 << " / " << yt << " " << yt1;
  }
}

// A zero top divisor digit breaks the routine's precondition: it fails as an
// internal assertion, an exception, rather than dividing by zero.
TEST(QuotientDigit, ZeroTopDivisorDigitIsAnAssertion) {
  try {
    s_mp_qdigit(5, 6, 7, 0, 0x40000000);
    ADD_FAILURE() << "no assertion";
  } catch (const MPAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "yt > 0 in s_mp_qdigit (mp_div)");
  }
}

// While the error state is set every routine returns at once: no exception, even
// for a zero divisor, and the outputs keep their values.
TEST(DivisionErrorState, RoutinesLeaveTheirOutputsAlone) {
  Operands ops;
  Mpz za, zb, zmark;
  ops.uniform(za, 100);
  ops.uniform(zb, 40);
  mpz_set_si(zmark, -42);
  mp_number a, b, zero, q, r;
  from_mpz(za, a);
  from_mpz(zb, b);
  from_mpz(zmark, q);
  from_mpz(zmark, r);
  const int32_t s = mp_bitsize(b);
  struct ErrorState {
    ErrorState() { mp_set_error(1); }
    ~ErrorState() { mp_set_error(0); }
  };
  {
    ErrorState set;
    mp_divrem(a, b, &q, &r);
    mp_divrem(a, zero, &q, &r);
    mp_divrem(a, zero, nullptr, &r);
    mp_div(a, b, q);
    mp_mod(a, b, r);
    mp_mod(a, zero, r);
    s_mp_divrem(a, b, &q, &r);
    s_mp_div(a, b, &q, &r);
    s_mp_div(a, zero, &q, &r);
    s_mp_recdiv(a, b, true, r, q);
    s_mp_div_2by1(a, b, s, q, r);
    mp_or(a, b, q);
  }
  EXPECT_TRUE(same_value(q, zmark));
  EXPECT_TRUE(same_value(r, zmark));
}

TEST(LongDivision, AllocationFailuresRaiseAndLeakNothing) {
  // With a growing allocation budget the division raises MPXMemory until the
  // budget suffices; nothing leaks on the way (the sanitiser build checks) and
  // the inputs keep their values.
  Operands ops;
  Mpz za, zb, zq, zr;
  ops.uniform(za, 30);
  ops.uniform(zb, 7);
  mpz_neg(za, za);
  mpz_tdiv_qr(zq, zr, za, zb);
  mp_number a, b, q, r;
  from_mpz(za, a);
  from_mpz(zb, b);
  bool done = false;
  for (int64_t limit = 0; limit < 1000 && !done; ++limit) {
    AllocLimit cap(limit);
    try {
      mp_divrem(a, b, &q, &r);
      done = true;
    } catch (const MPXMemory&) {
    }
  }
  ASSERT_TRUE(done);
  EXPECT_TRUE(same_value(a, za));
  EXPECT_TRUE(same_value(b, zb));
  EXPECT_TRUE(same_value(q, zq));
  EXPECT_TRUE(same_value(r, zr));
}

}  // namespace
