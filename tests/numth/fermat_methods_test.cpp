// The Fermat test and its residue against GMP's modular power at every bit length of
// a range, with each way of squaring: straight-line squares of short moduli, AVX2
// vectors on short digits, AVX-512 vectors on 52-bit digits (IFMA), the rows on
// words with reduction word by word or by products, and the squaring methods beneath
// (school-book pieces, Karatsuba, Toom-3 from a few words on); with the cutoffs of
// the methods beyond the basic ones set out of reach, and with the portable kernels
// forced.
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
  const uint64_t gmp_residue = gmp_fermat_residue(q);
  const bool gmp_passes = gmp_residue == 1 && gmp_is_psp2(q);
  if (ours != gmp_passes) return ::testing::AssertionFailure() << mpz_text(q) << ": " << ours;
  if (residue != gmp_residue)
    return ::testing::AssertionFailure() << mpz_text(q) << ": residue " << residue << ", GMP's " << gmp_residue;
  return ::testing::AssertionSuccess();
}

// The cutoff settings the tests run under: each field's default sets its method
// out of reach (the specified cutoffs at their start-up values).
struct Psp2Setting {
  const char* name;
  int32_t redc_mul = INT32_MAX;                        // mp_redc_mul_cutoff
  int32_t fixed = 0;                                   // mp_fermat_fixed_cutoff
  int32_t vector = INT32_MAX, vector_limit = INT32_MAX;  // mp_fermat_vector_cutoff, _limit
  int32_t ifma = INT32_MAX, ifma_limit = INT32_MAX;      // mp_fermat_ifma_cutoff, _limit
  int32_t basecase_sqr = 0;                            // mp_basecase_sqr_cutoff
  uint16_t ksqr = 32, tsqr = 64;                       // mp_karatsuba_sqr_cutoff, mp_toom3_sqr_cutoff
};
const Psp2Setting kDefaults = {.name = "defaults",
                               .redc_mul = mp_redc_mul_cutoff,
                               .fixed = mp_fermat_fixed_cutoff,
                               .vector = mp_fermat_vector_cutoff,
                               .vector_limit = mp_fermat_vector_limit,
                               .ifma = mp_fermat_ifma_cutoff,
                               .ifma_limit = mp_fermat_ifma_limit,
                               .basecase_sqr = mp_basecase_sqr_cutoff};
const Psp2Setting kSettings[] = {
    kDefaults,
    {.name = "beyond-basic methods out of reach"},
    {.name = "straight-line squares for every modulus of up to 24 words", .fixed = INT32_MAX},
    {.name = "AVX2 squares at every size", .vector = 0},
    {.name = "IFMA squares at every size", .ifma = 0},
    {.name = "reduction by products at every size", .redc_mul = 1},
    {.name = "Karatsuba and Toom-3 squares from a few words", .ksqr = 9, .tsqr = 12},
    {.name = "products and fast squares from a few words", .redc_mul = 1, .ksqr = 9, .tsqr = 12},
};
const Psp2Setting& kOutOfReach = kSettings[1];
const Psp2Setting& kAvx2 = kSettings[3];
const Psp2Setting& kIfma = kSettings[4];
const Psp2Setting& kByProducts = kSettings[5];

struct Psp2Cutoffs {
  Setting<int32_t> redc, fixed, vector, vector_limit, ifma, ifma_limit, basecase;
  Setting<uint16_t> ksqr, tsqr;
  explicit Psp2Cutoffs(const Psp2Setting& s)
      : redc(mp_redc_mul_cutoff, s.redc_mul),
        fixed(mp_fermat_fixed_cutoff, s.fixed),
        vector(mp_fermat_vector_cutoff, s.vector),
        vector_limit(mp_fermat_vector_limit, s.vector_limit),
        ifma(mp_fermat_ifma_cutoff, s.ifma),
        ifma_limit(mp_fermat_ifma_limit, s.ifma_limit),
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
  const int longest =
      GetParam().fixed == INT32_MAX || GetParam().vector != INT32_MAX || GetParam().ifma != INT32_MAX ? 1600 : 1100;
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

// Long moduli by the defaults, in each kind of vector, on words, and reduced by
// products: Mersenne primes 2^p - 1 (all ones), 2^p + 1, a prime of another shape,
// and a random odd number.
TEST(Psp2Methods, LongModuli) {
  Operands operands(13);
  Mpz prime2500;
  operands.exact_bits(prime2500, 2500);
  mpz_nextprime(prime2500, prime2500);
  for (const Psp2Setting& setting : {kDefaults, kOutOfReach, kAvx2, kIfma, kByProducts}) {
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

// The AVX2 vectors' digit size shrinks with the length, so that no column of a
// square overflows its lane: 28 bits up to 3356 bits, 27 up to 13,604, 26 beyond
// (tests/mp_montgomery has each kernel's largest modulus). All-ones
// moduli on both sides of each change give the largest digits: 2^p - 1 passes (p
// prime: these are base-2 strong pseudoprimes), 2^p + 1 fails (divisible by 3).
TEST(Psp2Methods, VectorDigitSizesAtTheirLargestModuli) {
  if (!mpw_vector_kernels()) GTEST_SKIP() << "the processor has no AVX2";
  Psp2Cutoffs cutoffs(kAvx2);
  Mpz q;
  for (unsigned long p : {3347ul, 3359ul, 13597ul, 13613ul}) {
    mersenne(q, p);
    EXPECT_TRUE(gmp_is_psp2(q));
    EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << p << " - 1";
    mpz_add_ui(q, q, 2);
    EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << p << " + 1";
  }
}

// A base-2 pseudoprime and a prime of each digit count beside a cutoff
// (tests/data/psp2_near_cutoffs.txt): the composite Mersenne number 2^p - 1 (p
// prime) and the largest prime of that many digits, on both sides of the default
// cutoffs of the IFMA squares (37 and 38 digits) and of the AVX2 squares beside
// the straight-line ones (49 and 50), and of the reduction by products (with the
// vectors out of reach) and each vector kernel's limit, lowered to 100 digits (99
// and 100), where a test takes milliseconds rather than seconds.
TEST(Psp2Methods, PseudoprimesAndPrimesOnBothSidesOfTheCutoffs) {
  const struct {
    Psp2Setting setting;
    int below, above;  // digit counts
  } cases[] = {
      {{.name = "IFMA beside the straight-line squares",
        .fixed = mp_fermat_fixed_cutoff,
        .ifma = mp_fermat_ifma_cutoff},
       mp_fermat_ifma_cutoff - 1,
       mp_fermat_ifma_cutoff},
      {{.name = "AVX2 beside the straight-line squares",
        .fixed = mp_fermat_fixed_cutoff,
        .vector = mp_fermat_vector_cutoff},
       mp_fermat_vector_cutoff - 1,
       mp_fermat_vector_cutoff},
      {{.name = "vectors out of reach, reduction by products from 100 digits",
        .redc_mul = 100,
        .fixed = mp_fermat_fixed_cutoff},
       99,
       100},
      {{.name = "AVX2 below 100 digits", .fixed = mp_fermat_fixed_cutoff, .vector = 50, .vector_limit = 100}, 99, 100},
      {{.name = "IFMA below 100 digits", .fixed = mp_fermat_fixed_cutoff, .ifma = 50, .ifma_limit = 100}, 99, 100},
  };
  const std::vector<std::vector<std::string>> rows = read_test_data("psp2_near_cutoffs.txt");
  Mpz q;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting.name);
    Psp2Cutoffs cutoffs(c.setting);
    int found = 0;
    for (const std::vector<std::string>& row : rows) {
      const int digits = std::stoi(row[0]);
      if (digits != c.below && digits != c.above) continue;
      ++found;
      mersenne(q, std::stoul(row[1]));
      EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << row[1] << " - 1";
      mp_number n;
      from_mpz(q, n);
      EXPECT_TRUE(mp_is_psp2(n)) << "2^" << row[1] << " - 1";
      mpz_set_ui(q, 0);
      mpz_setbit(q, static_cast<mp_bitcnt_t>(DIGIT_BIT * digits));
      mpz_sub_ui(q, q, std::stoul(row[2]));
      EXPECT_TRUE(agrees_with_gmp(q)) << "2^" << DIGIT_BIT * digits << " - " << row[2];
    }
    EXPECT_EQ(found, 2) << "rows for " << c.below << " and " << c.above << " digits";
  }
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

// With the portable kernels forced, as on a processor without BMI2, ADX, AVX2 and
// AVX-512, the vectors are off and every length gives the same answers, also where
// the settings ask for vectors.
TEST(Psp2Methods, PortableKernelsAgreeWithGmp) {
  const PortableKernels portable;
  EXPECT_FALSE(mpw_vector_kernels());
  EXPECT_FALSE(mpw_ifma_kernels());
  for (const Psp2Setting& setting : {kDefaults, kOutOfReach, kAvx2, kIfma}) {
    SCOPED_TRACE(setting.name);
    Psp2Cutoffs cutoffs(setting);
    Operands operands(29);
    for (int bits = 2; bits <= 1100; bits += bits < 200 ? 3 : 13) {
      check_length(operands, bits);
      if (HasFatalFailure()) return;
    }
  }
}
