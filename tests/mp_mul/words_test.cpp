// The 64-bit word layer against GMP's own word routines (mpn_*, on 64-bit limbs):
// repacking, the carry loops with zero lengths and aliased operands, the
// school-book kernels, every method of the word-level products with the cutoffs
// at their defaults, set low, and set out of reach, and the Montgomery reduction.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mp/internal/words.h"
#include "mp/mp_types.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/portable_kernels.h"

namespace {

// Runs the mpw_ routines and GMP on the same random word arrays and requires equal results,
// carries included. WordSource supplies the operands, and limbs() hands the same vectors to GMP
// without a copy, which works only while a limb and a word have the same size. Products and
// squares go through product_by and square_by, which supply the scratch space and surround the
// output with guard words. The tests of each method repeat their work for every row of kSettings,
// with a Cutoffs object alive during that row. Zero lengths need care throughout, since the mpn_
// calls expect at least one limb.
static_assert(sizeof(mp_limb_t) == sizeof(mp_word), "GMP limbs of 64 bits");

using Words = std::vector<mp_word>;

// Same width does not mean same type (unsigned long against unsigned long long, say), hence the
// cast. For an empty vector the pointer may be null, so callers test the length before passing it
// to GMP.
mp_limb_t* limbs(Words& w) { return reinterpret_cast<mp_limb_t*>(w.data()); }
const mp_limb_t* limbs(const Words& w) { return reinterpret_cast<const mp_limb_t*>(w.data()); }

enum class Shape { uniform, all_ones, runs, top_word_small };

// Random word arrays in shapes that reach every carry.
class WordSource {
 public:
  WordSource() {
    gmp_randinit_mt(state_);
    // Fixes the sequence of below(), and with it the shapes, shifts and short lengths drawn. The
    // mpn_random calls in make() do not take this state.
    gmp_randseed_ui(state_, 20261216);
  }
  ~WordSource() { gmp_randclear(state_); }
  // The GMP state owns memory that the destructor clears, so a copied object would clear it twice.
  WordSource(const WordSource&) = delete;
  WordSource& operator=(const WordSource&) = delete;

  // Starts from all-ones words and overwrites them for the other shapes. The top word is nonzero
  // in every shape, because GMP's mpn_random functions never leave it zero; operands with leading
  // zero words must therefore be made by hand.
  Words make(int32_t n, Shape shape) {
    Words w(static_cast<size_t>(n), ~mp_word{0});
    if (n == 0 || shape == Shape::all_ones) return w;
    if (shape == Shape::runs)
      mpn_random2(limbs(w), n);
    else
      mpn_random(limbs(w), n);
    // With a top word of 1 a product leaves its own top word empty: two operands of 2 words are
    // below 2^65, so their product is below 2^130 and the fourth word must come out as 0.
    if (shape == Shape::top_word_small) w[n - 1] = 1;
    return w;
  }
  // The 4 must equal the number of enumerators in Shape, whose values run from 0 to 3.
  Words any(int32_t n) { return make(n, static_cast<Shape>(below(4))); }
  // Uniform in 0..n-1, so n must be at least 1.
  unsigned long below(unsigned long n) { return gmp_urandomm_ui(state_, n); }

 private:
  gmp_randstate_t state_;
};

// The lengths of a loop test: zero, short, around the unrolling of four, long.
const int32_t kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 31, 64, 100};

TEST(Words, RepackingRoundTripsAndMatchesGmp) {
  Operands ops(5);
  for (int digits = 0; digits <= 70; ++digits) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(::testing::Message() << digits << " digits, round " << round);
      Mpz z;
      ops.any(z, digits, false);
      // The extra digit keeps the array non-empty for zero digits. The zero fill matters because
      // mpz_export writes only the digits z needs, and nothing at all for z = 0.
      std::vector<mp_digit> d(static_cast<size_t>(digits) + 1, 0);
      size_t count = 0;
      // The last count is GMP's nails: the top 32 - DIGIT_BIT bits of each 32-bit digit stay
      // unused and zero.
      mpz_export(d.data(), &count, -1, sizeof(mp_digit), 0, 32 - DIGIT_BIT, z);
      const int32_t n = mpw_words_for_digits(digits);
      Words w(static_cast<size_t>(n) + 1, 0x5A5A);  // one guard word
      mpw_pack(w.data(), d.data(), digits);
      EXPECT_EQ(w[n], 0x5A5Au) << "wrote past the words";
      Words want(static_cast<size_t>(n) + 1, 0);
      mpz_export(want.data(), &count, -1, sizeof(mp_word), 0, 0, z);
      // Stops at n because w[n] holds the guard value while want[n] is 0.
      EXPECT_TRUE(std::equal(w.begin(), w.begin() + n, want.begin()));
      // Back to digits, with more digits asked than the words fill.
      const int32_t nd = mpw_digits_for_words(n) + 2;
      std::vector<mp_digit> back(static_cast<size_t>(nd) + 1, 0x5A5A);
      mpw_unpack(back.data(), nd, w.data(), n);
      EXPECT_EQ(back[nd], 0x5A5Au);
      back.resize(static_cast<size_t>(nd));
      // Pads with zeros, so the comparison also demands that mpw_unpack clears the digits beyond
      // the value.
      d.resize(static_cast<size_t>(nd), 0);
      EXPECT_EQ(back, d);
    }
  }
}

// A loop r := f(a, b) against GMP's, for every length, r apart and aliased.
TEST(Words, CarryLoopsMatchGmpForEveryLengthAndAliasing) {
  WordSource src;
  for (int32_t n : kLengths) {
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(::testing::Message() << n << " words, round " << round);
      const Words a = src.any(n), b = src.any(n);
      // The shift by 0..63 gives operands of every bit length. Zero occurs too: a top_word_small
      // word is 1, and any shift of 1 or more turns it into 0.
      const mp_word c = src.any(1)[0] >> src.below(64);
      Words r(a.size()), want(a.size());
      // Both calls are arguments, so they have finished before the body compares r with want.
      // Their order does not matter, as one writes only r and the other only want.
      auto check = [&](const char* name, mp_word got, mp_word expected) {
        EXPECT_EQ(got, expected) << name << ": carry";
        EXPECT_EQ(r, want) << name;
      };
      if (n > 0) {
        check("add_n", mpw_add_n(r.data(), a.data(), b.data(), n), mpn_add_n(limbs(want), limbs(a), limbs(b), n));
        check("sub_n", mpw_sub_n(r.data(), a.data(), b.data(), n), mpn_sub_n(limbs(want), limbs(a), limbs(b), n));
        check("add_1", mpw_add_1(r.data(), a.data(), n, c), mpn_add_1(limbs(want), limbs(a), n, c));
        check("sub_1", mpw_sub_1(r.data(), a.data(), n, c), mpn_sub_1(limbs(want), limbs(a), n, c));
        check("mul_1", mpw_mul_1(r.data(), a.data(), n, c), mpn_mul_1(limbs(want), limbs(a), n, c));
        // addmul_1 adds to what the result already holds, so both sides must start from the same
        // words.
        r = b;
        want = b;
        check("addmul_1", mpw_addmul_1(r.data(), a.data(), n, c), mpn_addmul_1(limbs(want), limbs(a), n, c));
        // Gives 1..63; GMP does not allow a shift by 0 or by the full 64 bits.
        const int s = 1 + static_cast<int>(src.below(63));
        check("lshift", mpw_lshift(r.data(), a.data(), n, s), mpn_lshift(limbs(want), limbs(a), n, s));
        check("rshift", mpw_rshift(r.data(), a.data(), n, s), mpn_rshift(limbs(want), limbs(a), n, s));
        // Aliased: the result over the first operand, and over the second.
        r = a;
        want = a;
        check("add_n r=a", mpw_add_n(r.data(), r.data(), b.data(), n), mpn_add_n(limbs(want), limbs(want), limbs(b), n));
        r = b;
        want = b;
        check("sub_n r=b", mpw_sub_n(r.data(), a.data(), r.data(), n), mpn_sub_n(limbs(want), limbs(a), limbs(want), n));
        r = a;
        want = a;
        // From here each check works on the result of the one before, without resetting r and
        // want. They are equal as long as the checks pass, so after a failure the later messages
        // in this round may only be consequences.
        check("lshift r=a", mpw_lshift(r.data(), r.data(), n, s), mpn_lshift(limbs(want), limbs(want), n, s));
        check("rshift r=a", mpw_rshift(r.data(), r.data(), n, s), mpn_rshift(limbs(want), limbs(want), n, s));
        check("add_1 r=a", mpw_add_1(r.data(), r.data(), n, c), mpn_add_1(limbs(want), limbs(want), n, c));
        check("mul_1 r=a", mpw_mul_1(r.data(), r.data(), n, c), mpn_mul_1(limbs(want), limbs(want), n, c));
        // mpn_cmp promises only the sign of its result, while mpw_cmp is held to exactly -1, 0 or
        // 1.
        EXPECT_EQ(mpw_cmp(a.data(), b.data(), n), std::clamp(mpn_cmp(limbs(a), limbs(b), n), -1, 1));
        EXPECT_EQ(mpw_cmp(a.data(), a.data(), n), 0);
      }
      // Zero lengths change nothing and carry what came in.
      Words guard = a;
      EXPECT_EQ(mpw_add_n(guard.data(), a.data(), b.data(), 0), 0u);
      EXPECT_EQ(mpw_add_1(guard.data(), a.data(), 0, 5), 5u);
      EXPECT_EQ(mpw_sub_1(guard.data(), a.data(), 0, 5), 5u);
      EXPECT_EQ(mpw_addmul_1(guard.data(), a.data(), 0, 5), 0u);
      EXPECT_EQ(guard, a);
      // Sums of unequal lengths.
      const int32_t bn = n == 0 ? 0 : static_cast<int32_t>(src.below(static_cast<unsigned long>(n) + 1));
      // mpn_add and mpn_sub need a second operand of at least one limb and no longer than the
      // first, which bn in 1..n satisfies.
      if (bn > 0) {
        check("add", mpw_add(r.data(), a.data(), n, b.data(), bn), mpn_add(limbs(want), limbs(a), n, limbs(b), bn));
        check("sub", mpw_sub(r.data(), a.data(), n, b.data(), bn), mpn_sub(limbs(want), limbs(a), n, limbs(b), bn));
      }
    }
  }
}

TEST(Words, ExactDivisionByThree) {
  WordSource src;
  for (int32_t n : kLengths) {
    for (int round = 0; round < 4; ++round) {
      Words q = src.any(n);
      if (n > 0) q[n - 1] >>= 2;  // q * 3 fits n words
      Words a(q.size());
      // The carry out can be ignored because it is zero: the top word of q is below 2^62, so three
      // times it plus a carry of at most 2 still fits in 64 bits.
      if (n > 0) mpn_mul_1(limbs(a), limbs(q), n, 3);
      mpw_divexact_by3(a.data(), n);
      EXPECT_EQ(a, q) << n << " words";
    }
  }
}

// r := a * b by GMP.
Words gmp_product(const Words& a, const Words& b) {
  // The zero fill is already the answer when an operand is empty. Otherwise mpn_mul wants the
  // longer operand first, and swapping does not change the product.
  Words r(a.size() + b.size(), 0);
  if (a.empty() || b.empty()) return r;
  if (a.size() >= b.size())
    mpn_mul(limbs(r), limbs(a), static_cast<mp_size_t>(a.size()), limbs(b), static_cast<mp_size_t>(b.size()));
  else
    mpn_mul(limbs(r), limbs(b), static_cast<mp_size_t>(b.size()), limbs(a), static_cast<mp_size_t>(a.size()));
  return r;
}

TEST(Words, SchoolBookKernels) {
  WordSource src;
  for (int32_t an = 1; an <= 40; ++an) {
    // bn never exceeds an, so a shorter first operand is not covered here. The step of 3 gives 1,
    // 4, 7, 10, ..., which meets every remainder modulo 4.
    for (int32_t bn = 1; bn <= an; bn += 3) {
      SCOPED_TRACE(::testing::Message() << an << " x " << bn << " words");
      const Words a = src.any(an), b = src.any(bn);
      Words r(static_cast<size_t>(an + bn));
      mpw_mul_basecase(r.data(), a.data(), an, b.data(), bn);
      EXPECT_EQ(r, gmp_product(a, b));
    }
    SCOPED_TRACE(::testing::Message() << "square of " << an << " words");
    const Words a = src.any(an);
    Words r(static_cast<size_t>(2 * an));
    mpw_sqr_basecase(r.data(), a.data(), an);
    EXPECT_EQ(r, gmp_product(a, a));
  }
}

using Product = void (*)(mp_word*, const mp_word*, int32_t, const mp_word*, int32_t, mp_word*);
using Square = void (*)(mp_word*, const mp_word*, int32_t, mp_word*);

// r := a * b through `mul` with scratch of the documented size, guarded at both ends.
Words product_by(Product mul, const Words& a, const Words& b) {
  const auto an = static_cast<int32_t>(a.size()), bn = static_cast<int32_t>(b.size());
  // The fill of 0x77 does double duty: the outer two words show a write outside the result, and
  // the inner ones make the test fail if a routine leaves a result word unwritten.
  Words r(static_cast<size_t>(an + bn) + 2, 0x77);
  // Exactly mpw_mul_scratch(an, bn) words plus one guard. The scratch is not zero on entry, so a
  // routine that counts on cleared scratch gives a wrong product.
  Words scratch(static_cast<size_t>(mpw_mul_scratch(an, bn)) + 1, 0x77);
  mul(r.data() + 1, a.data(), an, b.data(), bn, scratch.data());
  EXPECT_EQ(r.front(), 0x77u);
  EXPECT_EQ(r.back(), 0x77u);
  EXPECT_EQ(scratch.back(), 0x77u) << "scratch overrun";
  return Words(r.begin() + 1, r.end() - 1);
}
Words square_by(Square sqr, const Words& a) {
  const auto n = static_cast<int32_t>(a.size());
  Words r(static_cast<size_t>(2 * n) + 2, 0x77);
  // A square of n words gets the scratch size of an n x n product.
  Words scratch(static_cast<size_t>(mpw_mul_scratch(n, n)) + 1, 0x77);
  sqr(r.data() + 1, a.data(), n, scratch.data());
  EXPECT_EQ(r.front(), 0x77u);
  EXPECT_EQ(r.back(), 0x77u);
  EXPECT_EQ(scratch.back(), 0x77u) << "scratch overrun";
  return Words(r.begin() + 1, r.end() - 1);
}

// The cutoff settings of a run: the defaults, the specified dispatch alone
// (school-book pieces off), and cutoffs of a few digits that make every level split.
struct CutoffSetting {
  const char* name;
  uint16_t kmul, tmul, ksqr, tsqr;
  int32_t basecase_mul, basecase_sqr;
};
// The four size cutoffs are written out here and do not follow a change of the library's values,
// whereas the first row copies the two school-book cutoffs from their globals.
const CutoffSetting kSettings[] = {
    {"defaults", 16, 32, 32, 64, mp_basecase_mul_cutoff, mp_basecase_sqr_cutoff},
    {"school-book pieces off", 16, 32, 32, 64, 0, 0},
    {"low", 9, 12, 9, 12, 0, 0},
};

// Holds one Setting for each global cutoff, built from the global and the row's value. The tests
// declare it as a named local inside the loop over kSettings, so it lives through all products of
// that row.
struct Cutoffs {
  Setting<uint16_t> kmul, tmul, ksqr, tsqr;
  Setting<int32_t> bmul, bsqr;
  explicit Cutoffs(const CutoffSetting& s)
      : kmul(mp_karatsuba_mul_cutoff, s.kmul),
        tmul(mp_toom3_mul_cutoff, s.tmul),
        ksqr(mp_karatsuba_sqr_cutoff, s.ksqr),
        tsqr(mp_toom3_sqr_cutoff, s.tsqr),
        bmul(mp_basecase_mul_cutoff, s.basecase_mul),
        bsqr(mp_basecase_sqr_cutoff, s.basecase_sqr) {}
};

TEST(Words, ProductsOfEveryMethodMatchGmp) {
  const std::pair<const char*, Product> methods[] = {{"mpw_mul", mpw_mul},
                                                     {"karatsuba", mpw_karatsuba_mul},
                                                     {"toom3", mpw_toom3_mul}};
  // The Karatsuba and Toom-3 routines are called directly with these lengths, so they must also
  // cope with operands too short to split, such as 1 x 1, and with lopsided ones such as 100 x 7.
  const int32_t pairs[][2] = {{1, 1}, {2, 2},  {3, 3},   {4, 4},   {5, 3},   {8, 8},   {9, 5},   {16, 16},
                              {17, 9}, {30, 31}, {40, 21}, {64, 64}, {65, 33}, {100, 7}, {150, 149},
                              {200, 99}, {333, 200}, {500, 500}};
  WordSource src;
  for (const CutoffSetting& setting : kSettings) {
    Cutoffs cutoffs(setting);
    for (const auto& [name, mul] : methods) {
      for (const auto& p : pairs) {
        for (int round = 0; round < 4; ++round) {
          SCOPED_TRACE(::testing::Message() << setting.name << ", " << name << " " << p[0] << " x " << p[1]
                                            << ", round " << round);
          const Words a = src.any(p[0]), b = src.any(p[1]);
          ASSERT_EQ(product_by(mul, a, b), gmp_product(a, b));
          // Repeats the product with the operands exchanged, so either one may be the longer; the
          // expected value stays the same.
          ASSERT_EQ(product_by(mul, b, a), gmp_product(a, b));
        }
      }
    }
  }
}

TEST(Words, ChunkedProductsMatchGmp) {
  WordSource src;
  // The first operand is at least twice as long as the second in every pair. Lengths 8 and 1000
  // are exact multiples of 4 and 40, and the others leave one word over, as in 17 = 2 * 8 + 1 and
  // 301 = 6 * 50 + 1.
  const int32_t pairs[][2] = {{8, 4}, {9, 4}, {17, 8}, {100, 9}, {301, 50}, {1000, 40}};
  for (const CutoffSetting& setting : kSettings) {
    Cutoffs cutoffs(setting);
    for (const auto& p : pairs) {
      SCOPED_TRACE(::testing::Message() << setting.name << ", " << p[0] << " x " << p[1]);
      const Words a = src.any(p[0]), b = src.any(p[1]);
      EXPECT_EQ(product_by(mpw_chunked_mul, a, b), gmp_product(a, b));
    }
  }
}

TEST(Words, SquaresOfEveryMethodMatchGmp) {
  const std::pair<const char*, Square> methods[] = {{"mpw_sqr", mpw_sqr},
                                                    {"karatsuba", mpw_karatsuba_sqr},
                                                    {"toom3", mpw_toom3_sqr}};
  WordSource src;
  for (const CutoffSetting& setting : kSettings) {
    Cutoffs cutoffs(setting);
    for (const auto& [name, sqr] : methods) {
      // Lengths 1 and 2 cannot give three non-empty pieces, yet they go straight to the Toom-3
      // square as well.
      for (int32_t n : {1, 2, 3, 4, 5, 8, 15, 16, 17, 31, 32, 33, 47, 64, 100, 129, 300, 700}) {
        for (int round = 0; round < 4; ++round) {
          SCOPED_TRACE(::testing::Message() << setting.name << ", " << name << " " << n << ", round " << round);
          const Words a = src.any(n);
          ASSERT_EQ(square_by(sqr, a), gmp_product(a, a));
        }
      }
    }
  }
}

TEST(Words, LeadingZeroWordsAndZeroLengths) {
  WordSource src;
  Words a = src.make(60, Shape::uniform), b = src.make(60, Shape::uniform);
  // Only 20 words of a count, so a * b fits in 80 words and the top 40 of the 120 result words
  // must be written as zeros.
  std::fill(a.begin() + 20, a.end(), 0);  // 40 leading zero words
  std::fill(b.begin(), b.begin() + 30, 0);  // 30 low zero words
  EXPECT_EQ(product_by(mpw_mul, a, b), gmp_product(a, b));
  EXPECT_EQ(product_by(mpw_toom3_mul, a, b), gmp_product(a, b));
  EXPECT_EQ(product_by(mpw_karatsuba_mul, a, b), gmp_product(a, b));
  EXPECT_EQ(square_by(mpw_sqr, a), gmp_product(a, a));
  EXPECT_EQ(square_by(mpw_sqr, b), gmp_product(b, b));
  const Words empty;
  // The result still has 60 + 0 words, and all of them must be cleared although one operand is
  // empty.
  EXPECT_EQ(product_by(mpw_mul, a, empty), Words(60, 0));
  EXPECT_EQ(product_by(mpw_mul, empty, empty), Words());
  EXPECT_EQ(square_by(mpw_sqr, empty), Words());
}

// mpw_redc_1 against GMP for an odd modulus of n words; x is the largest value
// below m R in round 0 and a random one below it otherwise.
void check_redc(WordSource& src, int32_t n, int round) {
  SCOPED_TRACE(::testing::Message() << n << " words, round " << round);
  Words m = src.any(n);
  // Montgomery reduction needs an odd modulus: only then does m[0] have an inverse modulo 2^64,
  // and R = 2^(64n) one modulo m.
  m[0] |= 1;
  if (m[n - 1] == 0) m[n - 1] = 1;
  Mpz zm, zx, r, rinv, want, bound, zgot;
  mpz_import(zm, static_cast<size_t>(n), -1, sizeof(mp_word), 0, 0, m.data());
  // Happens for n = 1 when the only word is 1. Everything is 0 modulo 1, so there is nothing to
  // compare.
  if (mpz_cmp_ui(zm.v, 1) == 0) return;
  mpz_set_ui(r, 0);
  mpz_setbit(r, static_cast<mp_bitcnt_t>(64 * n));
  mpz_mul(bound, zm, r);
  if (round == 0) {
    // The largest input puts the most strain on the final correction: (x + q m) / R with q < R
    // stays below 2m, so one subtraction suffices. In small numbers, m = 3, R = 4, x = 11 gives q
    // = 3 and (11 + 9) / 4 = 5, then 5 - 3 = 2.
    mpz_sub_ui(zx, bound, 1);
  } else {
    const Words x = src.any(2 * n);
    mpz_import(zx, x.size(), -1, sizeof(mp_word), 0, 0, x.data());
    mpz_mod(zx, zx, bound);
  }
  // mpz_export drops leading zero words, so the zero fill supplies the rest of the 2n words.
  Words x(static_cast<size_t>(2 * n), 0), got(static_cast<size_t>(n), 0);
  size_t count = 0;
  mpz_export(x.data(), &count, -1, sizeof(mp_word), 0, 0, zx);
  mpw_redc_1(got.data(), x.data(), m.data(), n, mpw_montgomery_inverse(m[0]));
  // ASSERT_NE returns from this function alone, so the caller's loop goes on with the next round.
  // The expected value is x / R modulo m, computed from zx and so independent of what x holds
  // after the reduction.
  ASSERT_NE(mpz_invert(rinv, r, zm), 0);
  mpz_mul(want, zx, rinv);
  mpz_mod(want, want, zm);
  mpz_import(zgot, got.size(), -1, sizeof(mp_word), 0, 0, got.data());
  // want lies in 0..m-1, so the result must be fully reduced; a value that is merely congruent,
  // such as want + m, fails.
  EXPECT_EQ(mpz_cmp(zgot, want), 0);
}

TEST(Words, MontgomeryReductionMatchesGmp) {
  WordSource src;
  for (int32_t n : {1, 2, 3, 4, 5, 8, 16, 17, 40})
    for (int round = 0; round < 6; ++round) check_redc(src, n, round);
}

// The same kernels with the portable multiply-add, which processors without the
// two-chain one run.
TEST(Words, PortableKernelsMatchGmp) {
  // A named object lasts until the end of the test and so spans every call below; an unnamed
  // temporary would be gone after its own statement.
  const PortableKernels portable;
  WordSource src;
  for (int32_t n : kLengths) {
    const Words a = src.any(n), b = src.any(n);
    const mp_word c = src.any(1)[0];
    Words r = b, want = b;
    if (n > 0) {
      EXPECT_EQ(mpw_addmul_1(r.data(), a.data(), n, c), mpn_addmul_1(limbs(want), limbs(a), n, c));
    }
    EXPECT_EQ(r, want) << n << " words";
  }
  for (int32_t n : {1, 2, 5, 17, 40, 150}) {
    SCOPED_TRACE(::testing::Message() << n << " words");
    const Words a = src.any(n), b = src.any(n);
    EXPECT_EQ(product_by(mpw_mul, a, b), gmp_product(a, b));
    EXPECT_EQ(square_by(mpw_sqr, a), gmp_product(a, a));
    // Two rounds are enough for both kinds of input: the largest x in round 0 and a random one in
    // round 1.
    for (int round = 0; round < 2; ++round) check_redc(src, n, round);
  }
}

}  // namespace
