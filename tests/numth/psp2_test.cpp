#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "numth/mp_numth.h"
#include "tests/support/gmp_oracle.h"

namespace {

// mp_is_psp2 on the value of z, checking that the input is left unchanged.
bool psp2(mpz_srcptr z) {
  mp_number n;
  from_mpz(z, n);
  const bool result = mp_is_psp2(n);
  EXPECT_TRUE(same_value(n, z)) << "input changed";
  return result;
}

void pow2_minus_1(mpz_ptr z, unsigned bits) {
  mpz_set_ui(z, 0);
  mpz_setbit(z, bits);
  mpz_sub_ui(z, z, 1);
}

void check_against_gmp(mpz_srcptr n) {
  ASSERT_EQ(psp2(n), gmp_is_psp2(n)) << "n = " << mpz_text(n);
}

}  // namespace

TEST(Psp2, ListedNumbers) {
  struct Case {
    std::string n;
    bool expected;
  };
  const Case cases[] = {
      {"0", false},    {"2", false},    {"4", false},    {"1", false},    {"-1", false},
      {"-3", false},   {"-341", false}, {"9", false},    {"15", false},   {"100000000000000000001", false},
      {"3", true},     {"5", true},     {"7", true},     {"4294967297", true},  // 2^32 + 1
      {"341", true},   {"561", true},   {"645", true},   {"1105", true},  {"1387", true},
      {"1729", true},  {"1905", true},  {"2047", true},  {"2465", true},  {"2701", true},
      {"2821", true},  {"1000000000000000000000000000000000000000000000000000000000000002", false},
  };
  Mpz z;
  for (const Case& c : cases) {
    mpz_set_str(z, c.n.c_str(), 10);
    EXPECT_EQ(psp2(z), c.expected) << c.n;
  }
  struct Mersenne {
    unsigned bits;
    bool expected;
  };
  // 2^62 - 1 and 2^93 - 1 fill their top digit with 31 one bits.
  for (Mersenne m : {Mersenne{31, true}, {61, true}, {89, true}, {62, false}, {93, false}}) {
    pow2_minus_1(z, m.bits);
    EXPECT_EQ(psp2(z), m.expected) << "2^" << m.bits << " - 1";
  }
}

TEST(Psp2, RandomOddNumbersMatchGmp) {
  Operands ops(7);
  Mpz n;
  std::vector<int> sizes;
  for (int d = 1; d <= 40; ++d) sizes.push_back(d);
  for (int d : {47, 63, 64, 65, 80, 100}) sizes.push_back(d);
  for (int digits : sizes) {
    for (int k = digits <= 40 ? 0 : 1; k < 2; ++k) {
      ops.any(n, digits, false);
      mpz_setbit(n, 0);
      check_against_gmp(n);
    }
    Operands::all_ones(n, digits);
    check_against_gmp(n);
  }
}

TEST(Psp2, PrimesAndCompositesOfManyDigits) {
  // For d digits: 2^(31d) - below is prime (its top digit has all 31 bits set), and
  // 10^decimals + above is a prime of d digits; found once with GMP.
  struct Primes {
    int digits;
    unsigned long below;
    unsigned long decimals;
    unsigned long above;
  };
  const Primes table[] = {
      {1, 1, 9, 7},         {2, 57, 18, 3},       {3, 25, 27, 103},     {5, 31, 46, 121},
      {16, 257, 149, 183},  {17, 1017, 158, 151}, {33, 361, 307, 657},  {34, 33, 316, 627},
      {65, 1087, 606, 1821}, {100, 2609, 932, 6103},
  };
  Mpz p, q, n;
  for (const Primes& t : table) {
    mpz_set_ui(p, 0);
    mpz_setbit(p, static_cast<mp_bitcnt_t>(t.digits) * DIGIT_BIT);
    mpz_sub_ui(p, p, t.below);
    mpz_ui_pow_ui(q, 10, t.decimals);
    mpz_add_ui(q, q, t.above);
    ASSERT_EQ(mpz_sizeinbase(q, 2) / DIGIT_BIT + 1, static_cast<size_t>(t.digits));
    for (mpz_srcptr prime : {static_cast<mpz_srcptr>(p), static_cast<mpz_srcptr>(q)}) {
      ASSERT_TRUE(gmp_is_psp2(prime)) << mpz_text(prime);
      EXPECT_TRUE(psp2(prime)) << t.digits << " digits: " << mpz_text(prime);
    }
    if (t.digits <= 34) {
      mpz_mul(n, p, q);
      check_against_gmp(n);
    }
  }
}

TEST(Psp2, CarmichaelNumbersOfSeveralDigitsPass) {
  // (6k+1)(12k+1)(18k+1) with all three factors prime is a Carmichael number, so a
  // base-2 pseudoprime; found from fixed starting points, so the test is repeatable.
  Mpz k, a, b, c, n;
  for (unsigned bits : {40u, 70u, 100u}) {
    mpz_set_ui(k, 0);
    mpz_setbit(k, bits);
    for (;; mpz_add_ui(k, k, 1)) {
      mpz_mul_ui(a, k, 6);
      mpz_add_ui(a, a, 1);
      mpz_mul_ui(b, k, 12);
      mpz_add_ui(b, b, 1);
      mpz_mul_ui(c, k, 18);
      mpz_add_ui(c, c, 1);
      if (mpz_probab_prime_p(a, 25) && mpz_probab_prime_p(b, 25) && mpz_probab_prime_p(c, 25)) break;
    }
    mpz_mul(n, a, b);
    mpz_mul(n, n, c);
    EXPECT_TRUE(psp2(n)) << mpz_text(n);
  }
}

TEST(Psp2, ErrorStateNeverAnswersTrue) {
  mp_number n;
  mp_set(n, 7);
  mp_set_error(1);
  const bool result = mp_is_psp2(n);
  mp_set_error(0);
  EXPECT_FALSE(result);
  EXPECT_TRUE(mp_is_psp2(n));
}

TEST(Psp2, AllocationFailureRaisesMemoryErrorAndReleasesTemporaries) {
  Mpz z;
  mpz_set_ui(z, 0);
  mpz_setbit(z, 100 * DIGIT_BIT);
  mpz_sub_ui(z, z, 2609);  // a prime of 100 digits: squarings take the fast paths
  mp_number n;
  from_mpz(z, n);
  int failures = 0;
  for (int64_t allowed : {0, 1, 2, 3, 5, 8, 13, 40, 200, 1000}) {
    AllocLimit limit(allowed);
    try {
      EXPECT_TRUE(mp_is_psp2(n));
    } catch (const MPXMemory&) {
      ++failures;
    }
  }
  EXPECT_GT(failures, 0);
  EXPECT_TRUE(same_value(n, z));
  EXPECT_TRUE(mp_is_psp2(n));
}
