// The Baillie-PSW test against GMP's mpz_probab_prime_p (itself a BPSW test) on
// every number up to 20,000 and random primes, composites and semiprimes of up to
// 3300 bits; and against the pseudoprimes each half must let through: base-2
// Fermat and strong pseudoprimes (found by GMP), Carmichael numbers, composite
// Mersenne numbers, and the strong Lucas pseudoprimes with Selfridge's parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numth/bpsw.h"
#include "numth/mp_numth.h"
#include "tests/support/gmp_oracle.h"

namespace {

bool gmp_prime(mpz_srcptr n) { return mpz_probab_prime_p(n, 30) > 0; }

bool bpsw(mpz_srcptr z) {
  mp_number n;
  from_mpz(z, n);
  return mp_is_bpsw_prp(n);
}

// GMP's strong test to base 2: the oracle for the strong pseudoprimes.
bool gmp_strong_psp2(unsigned long n) {
  Mpz d, x, base, m;
  mpz_set_ui(m, n);
  mpz_set_ui(d, n - 1);
  const unsigned long s = mpz_scan1(d, 0);
  mpz_tdiv_q_2exp(d, d, s);
  mpz_set_ui(base, 2);
  mpz_powm(x, base, d, m);
  if (mpz_cmp_ui(x.v, 1) == 0 || mpz_cmp_ui(x.v, n - 1) == 0) return true;
  for (unsigned long r = 1; r < s; ++r) {
    mpz_powm_ui(x, x, 2, m);
    if (mpz_cmp_ui(x.v, n - 1) == 0) return true;
  }
  return false;
}

TEST(Bpsw, AgreesWithGmpUpTo20000AndBelowZero) {
  Mpz z;
  for (long n = -5; n <= 20000; ++n) {
    mpz_set_si(z, n);
    ASSERT_EQ(bpsw(z), n >= 2 && gmp_prime(z)) << n;
  }
}

TEST(Bpsw, AgreesWithGmpOnRandomNumbers) {
  Operands operands(43);
  Mpz a, b, n;
  for (unsigned long bits : {40ul, 64ul, 65ul, 100ul, 200ul, 660ul, 1200ul}) {
    for (int i = 0; i < (bits < 500 ? 20 : 2); ++i) {
      operands.exact_bits(n, bits);
      mpz_setbit(n, 0);
      EXPECT_EQ(bpsw(n), gmp_prime(n)) << mpz_text(n);
      mpz_nextprime(n, n);
      EXPECT_TRUE(bpsw(n)) << mpz_text(n);
      operands.exact_bits(a, bits / 2);
      mpz_nextprime(a, a);
      mpz_mul(n, n, a);  // a semiprime
      EXPECT_FALSE(bpsw(n)) << mpz_text(n);
      mpz_mul(n, a, a);  // a prime's square
      EXPECT_FALSE(bpsw(n)) << mpz_text(n);
    }
  }
  // A prime of the size of a 1000-digit search's cofactors.
  operands.exact_bits(n, 3300);
  mpz_nextprime(n, n);
  EXPECT_TRUE(bpsw(n));
}

// Fermat and strong pseudoprimes to base 2 below 10^6, and Carmichael numbers:
// the Fermat test passes them, BPSW does not.
TEST(Bpsw, RejectsBase2Pseudoprimes) {
  Mpz z;
  int fermat = 0, strong = 0;
  for (unsigned long n = 3; n < 1000000; n += 2) {
    mpz_set_ui(z, n);
    if (gmp_prime(z) || !gmp_is_psp2(z)) continue;
    mp_number ours;
    from_mpz(z, ours);
    ASSERT_TRUE(mp_is_psp2(ours)) << n;
    ASSERT_EQ(mp_is_strong_psp2(ours), gmp_strong_psp2(n)) << n;
    ASSERT_FALSE(mp_is_bpsw_prp(ours)) << n;
    ++fermat;
    strong += gmp_strong_psp2(n);
  }
  EXPECT_EQ(fermat, 245);  // A001567 below 10^6
  EXPECT_EQ(strong, 46);   // A001262 below 10^6
  for (unsigned long n : {561ul, 1105ul, 1729ul, 2465ul, 2821ul, 6601ul, 8911ul, 10585ul, 15841ul, 29341ul, 41041ul,
                          46657ul, 52633ul, 62745ul, 63973ul, 75361ul, 101101ul, 115921ul, 126217ul, 162401ul}) {
    mpz_set_ui(z, n);
    EXPECT_FALSE(bpsw(z)) << n;
  }
}

// Large pseudoprimes: Carmichael numbers (6k+1)(12k+1)(18k+1) with three prime
// factors, and composite Mersenne numbers 2^p - 1 (p prime), strong pseudoprimes
// to base 2; beside Mersenne primes.
TEST(Bpsw, RejectsLargeBase2PseudoprimesAndKeepsMersennePrimes) {
  Mpz k, n;
  mpz_set_ui(k, 1);
  mpz_mul_2exp(k, k, 150);
  for (int carmichael = 0; carmichael < 2; ++carmichael) {
    next_chernick_carmichael(k, n);
    mp_number ours;
    from_mpz(n, ours);
    EXPECT_TRUE(mp_is_psp2(ours));
    EXPECT_FALSE(mp_is_bpsw_prp(ours));
  }
  for (unsigned long p : {11ul, 23ul, 29ul, 1277ul}) {
    mp_number m;
    mp_set_pow2(m, static_cast<int32_t>(p));
    mp_sub_d(m, 1, m);
    EXPECT_TRUE(mp_is_strong_psp2(m)) << p;
    EXPECT_FALSE(mp_is_bpsw_prp(m)) << p;
  }
  for (unsigned long p : {61ul, 89ul, 1279ul}) {
    mp_number m;
    mp_set_pow2(m, static_cast<int32_t>(p));
    mp_sub_d(m, 1, m);
    EXPECT_TRUE(mp_is_bpsw_prp(m)) << p;
  }
}

// The strong Lucas pseudoprimes with Selfridge's parameters (A217255) pass the
// Lucas half; BPSW turns them away by the base-2 half.
TEST(Bpsw, StrongLucasPseudoprimesPassOnlyTheLucasHalf) {
  for (unsigned long n : {5459ul, 5777ul, 10877ul, 16109ul, 18971ul, 22499ul, 24569ul, 25199ul, 40309ul, 58519ul,
                          75077ul, 97439ul}) {
    Mpz z;
    mpz_set_ui(z, n);
    ASSERT_FALSE(gmp_prime(z)) << n;
    mp_number ours;
    from_mpz(z, ours);
    EXPECT_TRUE(mp_is_strong_lucas_prp(ours)) << n;
    EXPECT_FALSE(mp_is_bpsw_prp(ours)) << n;
  }
  // Below 20,000 no other composite passes the Lucas half.
  int passing = 0;
  for (unsigned long n = 3; n < 20000; n += 2) {
    Mpz z;
    mpz_set_ui(z, n);
    mp_number ours;
    from_mpz(z, ours);
    if (!gmp_prime(z) && mp_is_strong_lucas_prp(ours)) ++passing;
  }
  EXPECT_EQ(passing, 5);  // 5459, 5777, 10877, 16109, 18971
}

}  // namespace
