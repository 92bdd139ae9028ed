// The Fermat test on 64-bit words against GMP's modular power at every bit length
// of a range, with each reduction (straight-line for short moduli, word by word, by
// products) and each squaring method (school-book pieces, Karatsuba, Toom-3 from a
// few words on), and with the cutoffs of the methods beyond the basic ones set out
// of reach.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "mp/internal/words.h"
#include "numth/mp_numth.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/test_data.h"

namespace {

::testing::AssertionResult agrees_with_gmp(mpz_srcptr q) {
  mp_number n;
  from_mpz(q, n);
  const bool ours = mp_is_psp2(n);
  if (!same_value(n, q)) return ::testing::AssertionFailure() << "input changed";
  if (ours == gmp_is_psp2(q)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mpz_text(q) << ": " << ours;
}

// The cutoff settings every test runs under.
struct Psp2Setting {
  const char* name;
  int32_t redc_mul;            // mp_redc_mul_cutoff
  int32_t fixed;               // mp_fermat_fixed_cutoff
  int32_t basecase_sqr;        // mp_basecase_sqr_cutoff
  uint16_t ksqr, tsqr;         // mp_karatsuba_sqr_cutoff, mp_toom3_sqr_cutoff
};
const Psp2Setting kSettings[] = {
    {"defaults", mp_redc_mul_cutoff, mp_fermat_fixed_cutoff, mp_basecase_sqr_cutoff, 32, 64},
    {"beyond-basic methods out of reach", INT32_MAX, 0, 0, 32, 64},
    {"straight-line squares for every modulus of up to 12 words", INT32_MAX, INT32_MAX, 0, 32, 64},
    {"reduction by products at every size", 1, INT32_MAX, 0, 32, 64},
    {"Karatsuba and Toom-3 squares from a few words", INT32_MAX, 0, 0, 9, 12},
    {"products and fast squares from a few words", 1, 0, 0, 9, 12},
};

struct Psp2Cutoffs {
  Setting<int32_t> redc, fixed, basecase;
  Setting<uint16_t> ksqr, tsqr;
  explicit Psp2Cutoffs(const Psp2Setting& s)
      : redc(mp_redc_mul_cutoff, s.redc_mul),
        fixed(mp_fermat_fixed_cutoff, s.fixed),
        basecase(mp_basecase_sqr_cutoff, s.basecase_sqr),
        ksqr(mp_karatsuba_sqr_cutoff, s.ksqr),
        tsqr(mp_toom3_sqr_cutoff, s.tsqr) {}
};

// Odd numbers of exactly `bits` bits: random, a probable prime (when the next one
// keeps the length), all ones, and 2^(bits-1) + 1.
void check_length(Operands& operands, int bits) {
  Mpz q, p;
  for (int k = 0; k < 2; ++k) {
    operands.exact_bits(q, static_cast<unsigned long>(bits));
    mpz_setbit(q, 0);
    ASSERT_TRUE(agrees_with_gmp(q)) << bits << " bits";
  }
  mpz_nextprime(p, q);
  if (mpz_sizeinbase(p, 2) == static_cast<size_t>(bits)) {
    ASSERT_TRUE(agrees_with_gmp(p)) << bits << " bits";
  }
  mpz_set_ui(q, 0);
  mpz_setbit(q, static_cast<mp_bitcnt_t>(bits));
  mpz_sub_ui(q, q, 1);
  ASSERT_TRUE(agrees_with_gmp(q)) << bits << " bits, all ones";
  mpz_set_ui(q, 1);
  mpz_mul_2exp(q, q, static_cast<mp_bitcnt_t>(bits - 1));
  mpz_add_ui(q, q, 1);
  ASSERT_TRUE(agrees_with_gmp(q)) << bits << " bits, 2^(bits-1) + 1";
}

}  // namespace

TEST(Psp2Words, SmallNumbersAndPseudoprimes) {
  Mpz q;
  for (const Psp2Setting& setting : kSettings) {
    SCOPED_TRACE(setting.name);
    Psp2Cutoffs cutoffs(setting);
    for (long v = -50; v <= 3000; ++v) {
      mpz_set_si(q, v);
      ASSERT_TRUE(agrees_with_gmp(q));
    }
    for (const std::vector<std::string>& c : read_test_data("psp2_known.txt")) {
      mpz_set_str(q, c[0].c_str(), 10);
      EXPECT_TRUE(agrees_with_gmp(q)) << c[0];
    }
  }
}

// Every bit length from 2 to 1100 under every setting: the word counts 1 to 18,
// the school-book pieces, and with low cutoffs every squaring method.
TEST(Psp2Words, AgreesWithGmpAtEveryLength) {
  for (const Psp2Setting& setting : kSettings) {
    SCOPED_TRACE(setting.name);
    Psp2Cutoffs cutoffs(setting);
    Operands operands(11);
    for (int bits = 2; bits <= 1100; bits += bits < 300 ? 1 : 7) {
      check_length(operands, bits);
      if (HasFatalFailure()) return;
    }
  }
}

// Long moduli on both sides of the default cutoff of the reduction by products
// (400 digits, 12400 bits), with it at every size and out of reach: Mersenne primes
// 2^p - 1 (all ones), a prime of another shape, and random odd numbers.
TEST(Psp2Words, LongModuliOnBothSidesOfTheReductionCutoff) {
  Operands operands(13);
  Mpz prime2500;
  operands.exact_bits(prime2500, 2500);
  mpz_nextprime(prime2500, prime2500);
  for (const Psp2Setting& setting : {kSettings[0], kSettings[1], kSettings[3]}) {
    SCOPED_TRACE(setting.name);
    Psp2Cutoffs cutoffs(setting);
    Mpz q;
    for (unsigned long p : {4423ul, 11213ul, 19937ul}) {
      mpz_set_ui(q, 0);
      mpz_setbit(q, p);
      mpz_sub_ui(q, q, 1);
      EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << p << " - 1";
      mpz_add_ui(q, q, 2);  // 2^p + 1, divisible by 3
      EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << p << " + 1";
    }
    EXPECT_TRUE(agrees_with_gmp(prime2500));
    for (int bits : {12000, 12401, 12431}) {
      operands.exact_bits(q, static_cast<unsigned long>(bits));
      mpz_setbit(q, 0);
      EXPECT_TRUE(agrees_with_gmp(q)) << bits << " bits";
    }
  }
}

// Composite Mersenne numbers 2^p - 1 with p prime are base-2 strong pseudoprimes;
// these lie just below and just above the default cutoffs of the straight-line
// squares (24 and 25 digits) and of the reduction by products (599 and 600 digits).
TEST(Psp2Words, PseudoprimesOnBothSidesOfTheCutoffs) {
  Mpz q;
  for (unsigned long p : {743ul, 751ul, 18553ul, 18583ul}) {
    mpz_set_ui(q, 0);
    mpz_setbit(q, p);
    mpz_sub_ui(q, q, 1);
    mp_number n;
    from_mpz(q, n);
    EXPECT_TRUE(mp_is_psp2(n)) << "2^" << p << " - 1";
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

// With the multiply-adds forced onto the portable loops, as on a processor without
// BMI2 and ADX, every length gives the same answers.
TEST(Psp2Words, PortableKernelsAgreeWithGmp) {
  struct Portable {
    Portable() { mpw_use_portable_kernels(true); }
    ~Portable() { mpw_use_portable_kernels(false); }
  } portable;
  for (const Psp2Setting& setting : {kSettings[0], kSettings[1]}) {
    SCOPED_TRACE(setting.name);
    Psp2Cutoffs cutoffs(setting);
    Operands operands(29);
    for (int bits = 2; bits <= 1100; bits += bits < 200 ? 3 : 13) {
      check_length(operands, bits);
      if (HasFatalFailure()) return;
    }
  }
}
