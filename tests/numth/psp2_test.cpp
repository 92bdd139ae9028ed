// mp_is_psp2: known answers (tests/data/psp2_known.txt), random odd numbers and
// products of primes against GMP, primes of many digits, Carmichael numbers, the
// error state and allocation failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numth/mp_numth.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/test_data.h"

namespace {

// mp_is_psp2 on the value of z, checking that the input is left unchanged.
bool psp2(mpz_srcptr z) {
  mp_number n;
  from_mpz(z, n);
  const bool result = mp_is_psp2(n);
  EXPECT_TRUE(same_value(n, z)) << "input changed";
  return result;
}

void check_against_gmp(mpz_srcptr n) {
  ASSERT_EQ(psp2(n), gmp_is_psp2(n)) << "n = " << mpz_text(n);
}

}  // namespace

TEST(Psp2, KnownAnswers) {
  Mpz z;
  for (const std::vector<std::string>& c : read_test_data("psp2_known.txt")) {
    ASSERT_EQ(c.size(), 2u);
    mpz_set_str(z, c[0].c_str(), 10);
    EXPECT_EQ(psp2(z), c[1] == "1") << c[0];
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
  // Two primes of each listed digit count (tests/data/psp2_primes_by_digits.txt),
  // and the product of the two up to 34 digits.
  Mpz p, q, n;
  for (const std::vector<std::string>& t : read_test_data("psp2_primes_by_digits.txt")) {
    ASSERT_EQ(t.size(), 4u);
    const int digits = std::stoi(t[0]);
    mpz_set_ui(p, 0);
    mpz_setbit(p, static_cast<mp_bitcnt_t>(digits) * DIGIT_BIT);
    mpz_sub_ui(p, p, std::stoul(t[1]));
    mpz_ui_pow_ui(q, 10, std::stoul(t[2]));
    mpz_add_ui(q, q, std::stoul(t[3]));
    ASSERT_EQ(mpz_sizeinbase(q, 2) / DIGIT_BIT + 1, static_cast<size_t>(digits));
    for (mpz_srcptr prime : {static_cast<mpz_srcptr>(p), static_cast<mpz_srcptr>(q)}) {
      ASSERT_TRUE(gmp_is_psp2(prime)) << mpz_text(prime);
      EXPECT_TRUE(psp2(prime)) << digits << " digits: " << mpz_text(prime);
    }
    if (digits <= 34) {
      mpz_mul(n, p, q);
      check_against_gmp(n);
    }
  }
}

TEST(Psp2, CarmichaelNumbersOfSeveralDigitsPass) {
  // (6k+1)(12k+1)(18k+1) with all three factors prime is a Carmichael number, so a
  // base-2 pseudoprime; found from fixed starting points, so the test is repeatable.
  Mpz k, n;
  for (unsigned bits : {40u, 70u, 100u}) {
    mpz_set_ui(k, 0);
    mpz_setbit(k, bits);
    next_chernick_carmichael(k, n);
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
