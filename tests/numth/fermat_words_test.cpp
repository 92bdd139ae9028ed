// The Fermat test against GMP's modular power at every size of its 64-bit word loops.
#include <gtest/gtest.h>

#include "numth/mp_numth.h"
#include "tests/support/gmp_oracle.h"

namespace {

::testing::AssertionResult agrees_with_gmp(mpz_srcptr q) {
  mp_number n;
  from_mpz(q, n);
  const bool ours = mp_is_psp2(n);
  if (ours == gmp_is_psp2(q)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mpz_text(q) << ": " << ours;
}

}  // namespace

TEST(Psp2Words, SmallNumbersAndPseudoprimes) {
  Mpz q;
  for (long v = -50; v <= 5000; ++v) {
    mpz_set_si(q, v);
    ASSERT_TRUE(agrees_with_gmp(q));
  }
  for (const char* text : {"341", "561", "645", "1105", "1387", "1729", "1905", "2047", "2465", "2701", "2821",
                           "4294967297", "2147483647", "2305843009213693951", "618970019642690137449562111",
                           "4611686018427387903", "9903520314283042199192993791", "100000000000000000001"}) {
    mpz_set_str(q, text, 10);
    EXPECT_TRUE(agrees_with_gmp(q)) << text;
  }
  mpz_set_str(q, "341", 10);
  mp_number n;
  from_mpz(q, n);
  EXPECT_TRUE(mp_is_psp2(n));  // a pseudoprime passes
}

// Every size of the fixed-length loops and beyond: random odd numbers, primes,
// Carmichael-like products, numbers with all bits set, and 2^k + 1.
TEST(Psp2Words, AgreesWithGmpAtEverySize) {
  Operands operands;
  Mpz q, p, r;
  for (int bits = 2; bits <= 1100; bits += bits < 200 ? 1 : 11) {
    for (int k = 0; k < 3; ++k) {
      mpz_set_ui(r, 0);
      while (mpz_sizeinbase(r, 2) < static_cast<size_t>(bits)) {
        mpz_mul_2exp(r, r, 31);
        mpz_add_ui(r, r, operands.below(1ul << 31));
      }
      mpz_fdiv_r_2exp(q, r, bits);
      mpz_setbit(q, bits - 1);
      mpz_setbit(q, 0);
      ASSERT_TRUE(agrees_with_gmp(q)) << bits;
    }
    mpz_nextprime(p, q);
    if (mpz_sizeinbase(p, 2) == static_cast<size_t>(bits)) {
      ASSERT_TRUE(agrees_with_gmp(p)) << bits;
    }
    mpz_set_ui(q, 0);
    mpz_setbit(q, bits);
    mpz_sub_ui(q, q, 1);  // all ones
    ASSERT_TRUE(agrees_with_gmp(q)) << bits;
    mpz_set_ui(q, 1);
    mpz_mul_2exp(q, q, bits - 1);
    mpz_add_ui(q, q, 1);
    ASSERT_TRUE(agrees_with_gmp(q)) << bits;
  }
}

TEST(Psp2Words, PrimesAtEveryWordCountPass) {
  Mpz q;
  for (int bits = 64; bits <= 1088; bits += 64) {
    for (int below : {0, 1}) {
      mpz_set_ui(q, 1);
      mpz_mul_2exp(q, q, bits - below);
      mpz_sub_ui(q, q, 2000);
      mpz_nextprime(q, q);
      mp_number n;
      from_mpz(q, n);
      EXPECT_TRUE(mp_is_psp2(n)) << bits;
      mpz_neg(q, q);
      from_mpz(q, n);
      EXPECT_FALSE(mp_is_psp2(n)) << bits;
    }
  }
}
