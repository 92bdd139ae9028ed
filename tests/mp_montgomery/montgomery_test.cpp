// Montgomery setup, norm and reduction against GMP's modular arithmetic, for
// one-digit, two-digit and long odd moduli of several shapes.
#include <typeinfo>

#include "tests/support/gmp_oracle.h"

namespace {

// R = 2^(31 * digits of n).
void montgomery_radix(mpz_srcptr n, mpz_ptr r) {
  mpz_set_ui(r, 0);
  // The bit count is rounded up to whole digits: 2^31 + 1 has 32 bits, so two digits, and R is
  // 2^62.
  mpz_setbit(r, DIGIT_BIT * ((mpz_sizeinbase(n, 2) + DIGIT_BIT - 1) / DIGIT_BIT));
}

// Odd moduli above 1 with `digits` digits: uniform, runs of bits, every bit set,
// a top digit with all 31 bits over random lower digits, and a top digit of 1.
struct Moduli {
  Mpz shapes[5];
  Moduli(Operands& ops, int digits) {
    ops.uniform(shapes[0], digits);
    ops.runs(shapes[1], digits);
    Operands::all_ones(shapes[2], digits);
    ops.uniform(shapes[3], digits);
    for (int b = DIGIT_BIT * (digits - 1); b < DIGIT_BIT * digits; ++b) mpz_setbit(shapes[3], b);
    ops.uniform(shapes[4], digits - 1);
    // With one digit this sets bit 0, so the shape can come out as 1, which the loop below turns
    // into 3.
    mpz_setbit(shapes[4], DIGIT_BIT * (digits - 1));
    for (Mpz& n : shapes) {
      mpz_setbit(n, 0);
      if (mpz_cmp_ui(n.v, 1) == 0) mpz_set_ui(n, 3);
    }
  }
};

TEST(Montgomery, SetupValues) {
  struct Row {
    const char* n;
    // The value with n * rho = -1 mod 2^31: 3 * 0x55555555 is 2^32 - 1, one below a multiple of
    // 2^31. The row for -3 expects the same rho as 3, so the sign must not count.
    mp_digit rho;
  } rows[] = {{"3", 0x55555555}, {"5", 0x33333333}, {"1", 0x7FFFFFFF},
              {"2147483647", 1}, {"2147483649", 0x7FFFFFFF}, {"-3", 0x55555555}};
  for (const Row& r : rows) {
    mp_number n(r.n);
    mp_digit rho = 12345;
    mp_montgomery_setup(n, rho);
    EXPECT_EQ(rho, r.rho) << r.n;
  }
}

TEST(Montgomery, SetupGivesMinusTheInverse) {
  Operands ops;
  for (int digits : {1, 2, 7}) {
    Moduli m(ops, digits);
    for (Mpz& z : m.shapes) {
      mp_number n;
      from_mpz(z, n);
      mp_digit rho = 0;
      mp_montgomery_setup(n, rho);
      EXPECT_LE(rho, MP_MASK);
      // Only the lowest digit matters, as higher digits add multiples of 2^31. Both factors are
      // below 2^31, so the product stays below 2^62 and fits the 64-bit word.
      EXPECT_EQ((uint64_t{n.v.pdigits[0]} * rho + 1) % (uint64_t{1} << DIGIT_BIT), 0u);
    }
  }
}

TEST(Montgomery, SetupRefusesEvenModuli) {
  // 1099511627776 is 2^40, whose lowest digit is zero under a nonzero one; 4611686018427387906 is
  // 2^62 + 2, even only by its lowest digit.
  for (const char* text : {"0", "2", "-4", "1099511627776", "4611686018427387906"}) {
    mp_number n(text);
    mp_digit rho = 77;
    try {
      mp_montgomery_setup(n, rho);
      ADD_FAILURE() << text << ": nothing raised";
    } catch (const MPXError& e) {
      EXPECT_EQ(typeid(e), typeid(MPXBadArg)) << text;
      EXPECT_STREQ(e.what(), "mp_montgomery_setup: n is even");
    }
    EXPECT_EQ(rho, 77u);
  }
}

TEST(Montgomery, CalcnormValues) {
  struct Row {
    const char* n;
    // R mod n. For 1000000007, R is 2^31 = 2147483648, and taking n away twice leaves 147483634.
    const char* norm;
  } rows[] = {{"3", "2"},
              {"2147483647", "1"},
              {"2147483649", "1"},
              {"1000000007", "147483634"},
              {"4611686018427387903", "1"}};  // 2^62 - 1: the top digit has all 31 bits
  for (const Row& r : rows) {
    // The output starts long and negative, so an old sign or old upper digits left behind would
    // show.
    mp_number n(r.n), a("-98765432109876543210");
    mp_montgomery_calcnorm(a, n);
    EXPECT_TRUE(same_value(a, Mpz(r.norm))) << r.n;
  }
}

TEST(Montgomery, CalcnormAgainstGmp) {
  Operands ops;
  Mpz r, expected;
  for (int digits : {1, 2, 3, 5, 17, 64}) {
    Moduli m(ops, digits);
    for (Mpz& z : m.shapes) {
      montgomery_radix(z, r);
      mpz_mod(expected, r, z);
      mp_number n, a;
      from_mpz(z, n);
      mp_montgomery_calcnorm(a, n);
      EXPECT_TRUE(same_value(a, expected)) << "digits " << digits << " n " << mpz_text(z);
      // The output overwrites the modulus here, so this call has to stay the last use of n in the
      // round.
      mp_montgomery_calcnorm(n, n);
      EXPECT_TRUE(same_value(n, expected)) << "in place, digits " << digits;
    }
  }
}

TEST(Montgomery, ReduceAgainstGmp) {
  Operands ops;
  Mpz r, rinv, bound, expected;
  for (int digits : {1, 2, 3, 8, 33, 70}) {
    Moduli m(ops, digits);
    for (Mpz& z : m.shapes) {
      montgomery_radix(z, r);
      // An odd n shares no factor with the power of two R, so the inverse exists.
      ASSERT_NE(mpz_invert(rinv, r, z), 0);
      mp_number n;
      from_mpz(z, n);
      mp_digit rho = 0;
      mp_montgomery_setup(n, rho);

      // Below this bound (x + k * n) / R with k < R is less than 2n, so one subtraction at most
      // completes the reduction.
      mpz_mul(bound, z, r);  // x < n * R
      Mpz x0, x1, x2, x3, x4;
      mpz_set_ui(x0, 0);
      mpz_sub_ui(x1, z, 1);
      mpz_mul(x1, x1, x1);  // (n - 1)^2
      mpz_sub_ui(x2, bound, 1);
      ops.uniform(x3, 2 * digits);
      // 2 * digits random digits can reach past n * R because n is below R, hence the cut to the
      // allowed range.
      mpz_mod(x3, x3, bound);
      mpz_mod(x4, r, z);  // the norm reduces to 1
      for (mpz_ptr v : {x0.v, x1.v, x2.v, x3.v, x4.v}) {
        mp_number a;
        from_mpz(v, a);
        mp_montgomery_reduce(a, n, rho);
        mpz_mul(expected, v, rinv);
        mpz_mod(expected, expected, z);
        EXPECT_TRUE(same_value(a, expected)) << "digits " << digits << " x " << mpz_text(v);
      }
    }
  }
}

// Repeated squaring in Montgomery form: 2^(2^k) mod n, as the Fermat test uses it.
TEST(Montgomery, SquaringChain) {
  Operands ops;
  Mpz z, expected, e;
  for (int digits : {1, 2, 4, 40}) {
    ops.uniform(z, digits);
    mpz_setbit(z, 0);
    mp_number n, a;
    from_mpz(z, n);
    mp_digit rho = 0;
    mp_montgomery_setup(n, rho);
    mp_montgomery_calcnorm(a, n);
    mp_shl1(a, a);  // the form of 2
    // The norm is below n, so its double is below 2n and one subtraction is enough. For n = 3 the
    // norm 2 doubles to 4 and becomes 1, which is 2^32 mod 3.
    if (mp_cmp_mag(a, n) >= 0) s_mp_sub(a, n, a);
    for (int k = 1; k <= 20; ++k) {
      mp_sqr(a, a);
      // The square of x * R carries R twice; the reduction removes one, leaving x^2 * R. The
      // result is below n again, so the next square stays below n * R.
      mp_montgomery_reduce(a, n, rho);
    }
    mp_montgomery_reduce(a, n, rho);  // leave the form
    mpz_set_ui(e, 0);
    // Twenty squarings raise 2 to the power 2^20, so that is the exponent GMP gets.
    mpz_setbit(e, 20);
    mpz_set_ui(expected, 2);
    mpz_powm(expected, expected, e, z);
    EXPECT_TRUE(same_value(a, expected)) << "digits " << digits;
  }
}

TEST(Montgomery, ReduceByAModulusWithoutDigits) {
  mp_number x("123456789012345678901234567890"), zero;
  mp_montgomery_reduce(x, zero, 1);
  EXPECT_TRUE(same_value(x, Mpz("123456789012345678901234567890")));
}

TEST(Montgomery, ErrorStateChangesNothing) {
  mp_number n("1000000007"), a("5"), x("999");
  mp_digit rho = 9;
  // The numbers are built before the error state is set, and it is cleared before the checks so
  // that it can't affect them or later tests.
  mp_set_error(1);
  mp_montgomery_setup(n, rho);
  mp_montgomery_calcnorm(a, n);
  mp_montgomery_reduce(x, n, 1);
  mp_set_error(0);
  EXPECT_EQ(rho, 9u);
  EXPECT_TRUE(same_value(a, Mpz("5")));
  EXPECT_TRUE(same_value(x, Mpz("999")));
}

}  // namespace
