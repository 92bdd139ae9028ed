// The Fermat test and its residue against GMP's modular power at every bit length
// of a range, with
// each way of squaring: straight-line squares of short moduli, AVX2 vectors on short
// digits, the rows on words with reduction word by word or by products, and the
// squaring methods beneath (school-book pieces, Karatsuba, Toom-3 from a few words
// on); with the cutoffs of the methods beyond the basic ones set out of reach, and
// with the portable kernels forced.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "mp/internal/words.h"
#include "numth/interruptible_fermat.h"
#include "numth/mp_numth.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/portable_kernels.h"
#include "tests/support/test_data.h"

namespace {

// mp_is_psp2's answer (through the test it runs) and the low 64 bits of
// 2^(q-1) mod q are GMP's.
::testing::AssertionResult agrees_with_gmp(mpz_srcptr q) {
  mp_number n;
  from_mpz(q, n);
  uint64_t residue = 0x5eed;
  const bool ours = mp_fermat_test(n, {}, &residue) == mp_fermat_outcome::passes;
  if (!same_value(n, q)) return ::testing::AssertionFailure() << "input changed";
  if (ours != gmp_is_psp2(q)) return ::testing::AssertionFailure() << mpz_text(q) << ": " << ours;
  if (residue != gmp_fermat_residue(q))
    return ::testing::AssertionFailure() << mpz_text(q) << ": residue " << residue << ", GMP's "
                                         << gmp_fermat_residue(q);
  return ::testing::AssertionSuccess();
}

// The cutoff settings the tests run under.
struct Psp2Setting {
  const char* name;
  int32_t redc_mul;            // mp_redc_mul_cutoff
  int32_t fixed;               // mp_fermat_fixed_cutoff
  int32_t vector, vector_limit;  // mp_fermat_vector_cutoff, mp_fermat_vector_limit
  int32_t basecase_sqr;        // mp_basecase_sqr_cutoff
  uint16_t ksqr, tsqr;         // mp_karatsuba_sqr_cutoff, mp_toom3_sqr_cutoff
};
const Psp2Setting kDefaults = {"defaults",           mp_redc_mul_cutoff,     mp_fermat_fixed_cutoff,
                               mp_fermat_vector_cutoff, mp_fermat_vector_limit, mp_basecase_sqr_cutoff,
                               32,                   64};
const Psp2Setting kSettings[] = {
    kDefaults,
    {"beyond-basic methods out of reach", INT32_MAX, 0, INT32_MAX, INT32_MAX, 0, 32, 64},
    {"straight-line squares for every modulus of up to 24 words", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0,
     32, 64},
    {"vector squares at every size", INT32_MAX, 0, 0, INT32_MAX, 0, 32, 64},
    {"reduction by products at every size", 1, 0, INT32_MAX, INT32_MAX, 0, 32, 64},
    {"Karatsuba and Toom-3 squares from a few words", INT32_MAX, 0, INT32_MAX, INT32_MAX, 0, 9, 12},
    {"products and fast squares from a few words", 1, 0, INT32_MAX, INT32_MAX, 0, 9, 12},
};
const Psp2Setting& kVectors = kSettings[3];
const Psp2Setting& kByProducts = kSettings[4];

struct Psp2Cutoffs {
  Setting<int32_t> redc, fixed, vector, vector_limit, basecase;
  Setting<uint16_t> ksqr, tsqr;
  explicit Psp2Cutoffs(const Psp2Setting& s)
      : redc(mp_redc_mul_cutoff, s.redc_mul),
        fixed(mp_fermat_fixed_cutoff, s.fixed),
        vector(mp_fermat_vector_cutoff, s.vector),
        vector_limit(mp_fermat_vector_limit, s.vector_limit),
        basecase(mp_basecase_sqr_cutoff, s.basecase_sqr),
        ksqr(mp_karatsuba_sqr_cutoff, s.ksqr),
        tsqr(mp_toom3_sqr_cutoff, s.tsqr) {}
};

// The Mersenne number 2^p - 1; for a prime p it passes (a prime, or a base-2 strong
// pseudoprime).
void mersenne(Mpz& q, unsigned long p) {
  mpz_set_ui(q, 0);
  mpz_setbit(q, p);
  mpz_sub_ui(q, q, 1);
}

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

// Each setting is a test of its own, so that they can run side by side.
class Psp2Setting_ : public ::testing::TestWithParam<Psp2Setting> {};

TEST_P(Psp2Setting_, SmallNumbersAndPseudoprimes) {
  Psp2Cutoffs cutoffs(GetParam());
  Mpz q;
  for (long v = -50; v <= 3000; ++v) {
    mpz_set_si(q, v);
    ASSERT_TRUE(agrees_with_gmp(q));
  }
  for (const std::vector<std::string>& c : read_test_data("psp2_known.txt")) {
    mpz_set_str(q, c[0].c_str(), 10);
    EXPECT_TRUE(agrees_with_gmp(q)) << c[0];
  }
}

// Every bit length from 2 up under each setting: the word counts 1 to 18 (to 25
// where the straight-line squares or the vectors run: those go up to 24 words, and
// from 8 to 64 digits in the vectors), the school-book pieces, and with low cutoffs
// every squaring method.
TEST_P(Psp2Setting_, AgreesWithGmpAtEveryLength) {
  Psp2Cutoffs cutoffs(GetParam());
  const int longest = GetParam().fixed == INT32_MAX || GetParam().vector != INT32_MAX ? 1600 : 1100;
  Operands operands(11);
  for (int bits = 2; bits <= longest; bits += bits < 300 ? 1 : bits < 1100 ? 7 : 29) {
    check_length(operands, bits);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Psp2Methods, Psp2Setting_, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Psp2Setting>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != 0; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// Long moduli in vectors (the defaults up to 1300 digits), on words, and reduced
// by products: Mersenne primes 2^p - 1 (all ones), 2^p + 1, a prime of another
// shape, and a random odd number.
TEST(Psp2Methods, LongModuli) {
  Operands operands(13);
  Mpz prime2500;
  operands.exact_bits(prime2500, 2500);
  mpz_nextprime(prime2500, prime2500);
  for (const Psp2Setting& setting : {kDefaults, kSettings[1], kByProducts}) {
    SCOPED_TRACE(setting.name);
    Psp2Cutoffs cutoffs(setting);
    Mpz q;
    for (unsigned long p : {4423ul, 11213ul}) {
      mersenne(q, p);
      EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << p << " - 1";
      mpz_add_ui(q, q, 2);  // 2^p + 1, divisible by 3
      EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << p << " + 1";
    }
    EXPECT_TRUE(agrees_with_gmp(prime2500));
    operands.exact_bits(q, 12000);
    mpz_setbit(q, 0);
    EXPECT_TRUE(agrees_with_gmp(q));
  }
}

// The vectors' digit size shrinks with the length, so that no column of a square
// overflows its lane: 28 bits up to 3356 bits, 27 up to 13,604, 26 beyond. All-ones
// moduli on both sides of each change give the largest digits: 2^p - 1 passes (p
// prime: these are base-2 strong pseudoprimes), 2^p + 1 fails (divisible by 3).
TEST(Psp2Methods, VectorDigitSizesAtTheirLargestModuli) {
  if (!mpw_vector_kernels()) GTEST_SKIP() << "the processor has no AVX2";
  Psp2Cutoffs cutoffs(kVectors);
  Mpz q;
  for (unsigned long p : {3347ul, 3359ul, 13597ul, 13613ul}) {
    mersenne(q, p);
    EXPECT_TRUE(gmp_is_psp2(q));
    EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << p << " - 1";
    mpz_add_ui(q, q, 2);
    EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << p << " + 1";
  }
}

// Composite Mersenne numbers 2^p - 1 with p prime are base-2 strong pseudoprimes;
// these lie just below and just above the default cutoffs of the straight-line
// squares and the vectors (49 and 50 digits), of the reduction by products with
// the vectors out of reach (599 and 600 digits), and of a lowered vector limit
// (99 and 100 digits).
TEST(Psp2Methods, PseudoprimesOnBothSidesOfTheCutoffs) {
  Mpz q;
  const auto passes = [&q](unsigned long p) {
    mersenne(q, p);
    mp_number n;
    from_mpz(q, n);
    return mp_is_psp2(n);
  };
  for (unsigned long p : {1511ul, 1523ul}) EXPECT_TRUE(passes(p)) << "2^" << p << " - 1";
  {
    Setting<int32_t> off(mp_fermat_vector_cutoff, INT32_MAX);
    for (unsigned long p : {18553ul, 18583ul}) EXPECT_TRUE(passes(p)) << "2^" << p << " - 1";
  }
  Setting<int32_t> limit(mp_fermat_vector_limit, 100);
  for (unsigned long p : {3067ul, 3079ul}) EXPECT_TRUE(passes(p)) << "2^" << p << " - 1";
}

TEST(Psp2Methods, PrimesAtEveryWordCountPass) {
  Mpz q;
  for (int bits = 64; bits <= 1600; bits += 64) {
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

// With the portable kernels forced, as on a processor without BMI2, ADX and AVX2,
// the vectors are off and every length gives the same answers, also where the
// settings ask for vectors.
TEST(Psp2Methods, PortableKernelsAgreeWithGmp) {
  const PortableKernels portable;
  EXPECT_FALSE(mpw_vector_kernels());
  for (const Psp2Setting& setting : {kDefaults, kSettings[1], kVectors}) {
    SCOPED_TRACE(setting.name);
    Psp2Cutoffs cutoffs(setting);
    Operands operands(29);
    for (int bits = 2; bits <= 1100; bits += bits < 200 ? 3 : 13) {
      check_length(operands, bits);
      if (HasFatalFailure()) return;
    }
  }
}
