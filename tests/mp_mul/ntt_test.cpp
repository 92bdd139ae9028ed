// The transform products on 64-bit word arrays against GMP: random, all-ones,
// sparse and short-topped operands, balanced and unbalanced, at the lengths where
// the transform length doubles and where the transforms split into cache blocks;
// squares, aliased results, the longest products the transforms allow, and
// failures.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mp/internal/ntt.h"
#include "mp/mp_types.h"
#include "tests/support/gmp_oracle.h"

namespace {

using Words = std::vector<mp_word>;

int32_t length(const Words& w) { return static_cast<int32_t>(w.size()); }

void words_to_mpz(const Words& w, mpz_ptr z) { mpz_import(z, w.size(), -1, sizeof(mp_word), 0, 0, w.data()); }

// z as exactly n words (z must fit).
Words mpz_to_words(mpz_srcptr z, size_t n) {
  Words w(n, 0);
  size_t count = 0;
  mpz_export(w.data(), &count, -1, sizeof(mp_word), 0, 0, z);
  EXPECT_LE(count, n);
  return w;
}

enum class Shape { uniform, all_ones, runs, low_half };

class WordOperands {
 public:
  WordOperands() {
    gmp_randinit_mt(state_);
    gmp_randseed_ui(state_, 20261215);
  }
  ~WordOperands() { gmp_randclear(state_); }
  WordOperands(const WordOperands&) = delete;
  WordOperands& operator=(const WordOperands&) = delete;

  // n words of the given shape; low_half leaves the upper half of the words zero.
  Words make(Shape shape, int32_t n) {
    if (shape == Shape::all_ones) return Words(static_cast<size_t>(n), ~mp_word{0});
    Mpz z;
    const auto bits = static_cast<mp_bitcnt_t>(64 * (shape == Shape::low_half ? (n + 1) / 2 : n));
    if (shape == Shape::runs)
      mpz_rrandomb(z, state_, bits);
    else
      mpz_urandomb(z, state_, bits);
    return mpz_to_words(z, static_cast<size_t>(n));
  }

 private:
  gmp_randstate_t state_;
};

constexpr Shape SHAPES[] = {Shape::uniform, Shape::all_ones, Shape::runs, Shape::low_half};

Words gmp_product(const Words& a, const Words& b) {
  Mpz x, y, p;
  words_to_mpz(a, x);
  words_to_mpz(b, y);
  mpz_mul(p, x, y);
  return mpz_to_words(p, a.size() + b.size());
}

// (2^(64 an) - 1)(2^(64 bn) - 1) = 2^(64 (an + bn)) - 2^(64 an) - 2^(64 bn) + 1 as
// an + bn words, for an <= bn: 1, then zeros, then all-ones words from an on, one
// word less from bn on.
Words all_ones_product(int32_t an, int32_t bn) {
  Words r(static_cast<size_t>(an + bn), ~mp_word{0});
  r[0] = 1;
  for (int32_t i = 1; i < an; ++i) r[static_cast<size_t>(i)] = 0;
  r[static_cast<size_t>(bn)] = ~mp_word{1};
  return r;
}

// Operand lengths around the points where the transform length doubles (an + bn - 1
// coefficients: 2^k of them fill a transform of 2^k, one more needs 2^(k+1)) and
// where the transforms split into cache blocks (above 2^11).
struct Lengths {
  int32_t an, bn;
};
constexpr Lengths LENGTHS[] = {
    {1, 1},       {1, 2},       {2, 1},       {2, 2},     {3, 2},       {2, 3},       {3, 3},
    {17, 16},     {17, 17},     {1, 64},      {64, 1},    {1024, 1025}, {1025, 1025}, {2048, 2049},
    {2049, 2049}, {3000, 1097}, {1, 4096},    {4096, 2},  {7, 5000},    {32768, 32769}, {32769, 32769},
    {40000, 25000},
};

TEST(NttProduct, MatchesGmpAcrossLengthsAndShapes) {
  WordOperands operands;
  for (const Lengths& len : LENGTHS) {
    for (Shape sa : SHAPES) {
      for (Shape sb : {Shape::uniform, Shape::all_ones, Shape::runs}) {
        const Words a = operands.make(sa, len.an);
        const Words b = operands.make(sb, len.bn);
        Words r(static_cast<size_t>(len.an + len.bn), 0x5555);
        mpw_ntt_mul(r.data(), a.data(), length(a), b.data(), length(b));
        ASSERT_EQ(r, gmp_product(a, b)) << len.an << " x " << len.bn << " words, shapes "
                                        << static_cast<int>(sa) << "/" << static_cast<int>(sb);
      }
    }
  }
}

TEST(NttProduct, SquaresMatchGmp) {
  WordOperands operands;
  for (int32_t n : {1, 2, 3, 16, 17, 1024, 1025, 2048, 2049, 5000, 32768, 32769, 50000}) {
    for (Shape s : SHAPES) {
      const Words a = operands.make(s, n);
      Words r(static_cast<size_t>(2 * n), 0x5555);
      mpw_ntt_sqr(r.data(), a.data(), n);
      ASSERT_EQ(r, gmp_product(a, a)) << n << " words, shape " << static_cast<int>(s);
    }
  }
}

// The result may be the operand's own array: the operands are read in full first.
TEST(NttProduct, ResultMayShareAnOperandsArray) {
  WordOperands operands;
  const Words a = operands.make(Shape::uniform, 3000);
  const Words b = operands.make(Shape::uniform, 2000);
  const Words expected = gmp_product(a, b);
  Words ra = a;
  ra.resize(5000);
  mpw_ntt_mul(ra.data(), ra.data(), 3000, b.data(), 2000);
  EXPECT_EQ(ra, expected);
  Words rb = b;
  rb.resize(5000);
  mpw_ntt_mul(rb.data(), a.data(), 3000, rb.data(), 2000);
  EXPECT_EQ(rb, expected);
  Words sq = a;
  sq.resize(6000);
  mpw_ntt_sqr(sq.data(), sq.data(), 3000);
  EXPECT_EQ(sq, gmp_product(a, a));
}

// The longest products: a transform of 2^24 with the largest coefficients there
// are (all-ones operands), balanced, a square, and one word times the rest.
TEST(NttProduct, LongestProductsOfAllOnes) {
  constexpr int32_t half = NTT_MAX_PRODUCT_WORDS / 2;
  const Words ones(NTT_MAX_PRODUCT_WORDS - 1, ~mp_word{0});
  Words r(NTT_MAX_PRODUCT_WORDS);
  mpw_ntt_mul(r.data(), ones.data(), half, ones.data(), half);
  EXPECT_TRUE(r == all_ones_product(half, half));
  mpw_ntt_sqr(r.data(), ones.data(), half);
  EXPECT_TRUE(r == all_ones_product(half, half));
  mpw_ntt_mul(r.data(), ones.data(), 1, ones.data(), NTT_MAX_PRODUCT_WORDS - 1);
  EXPECT_TRUE(r == all_ones_product(1, NTT_MAX_PRODUCT_WORDS - 1));
}

TEST(NttProduct, AllOnesClosedFormMatchesGmp) {
  // The closed form that checks the longest products, checked itself.
  for (const Lengths& len : {Lengths{1, 1}, Lengths{1, 5}, Lengths{4, 9}, Lengths{7, 7}}) {
    const Words a(static_cast<size_t>(len.an), ~mp_word{0}), b(static_cast<size_t>(len.bn), ~mp_word{0});
    EXPECT_EQ(all_ones_product(len.an, len.bn), gmp_product(a, b));
  }
}

TEST(NttProduct, FailedAllocationRaisesAndLeavesTheResult) {
  const Words a(3000, 7), b(2000, 9);
  Words r(6000, 42);
  AllocLimit limit(0);
  EXPECT_TRUE(raises([&] { mpw_ntt_mul(r.data(), a.data(), length(a), b.data(), length(b)); }, typeid(MPXMemory),
                     "mpw_ntt_mul: alloc"));
  EXPECT_TRUE(raises([&] { mpw_ntt_sqr(r.data(), a.data(), length(a)); }, typeid(MPXMemory), "mpw_ntt_sqr: alloc"));
  EXPECT_EQ(r, Words(6000, 42));
}

TEST(NttProduct, LengthsOutsideTheLimitsAreRefused) {
  const Words a(4, 1);
  Words r(8);
  EXPECT_THROW(mpw_ntt_mul(r.data(), a.data(), 0, a.data(), 4), MPAssertionFailed);
  EXPECT_THROW(mpw_ntt_mul(r.data(), a.data(), 4, a.data(), 0), MPAssertionFailed);
  EXPECT_THROW(mpw_ntt_sqr(r.data(), a.data(), 0), MPAssertionFailed);
  // Checked before any word is read.
  EXPECT_THROW(mpw_ntt_mul(r.data(), a.data(), NTT_MAX_PRODUCT_WORDS, a.data(), 1), MPAssertionFailed);
  EXPECT_THROW(mpw_ntt_sqr(r.data(), a.data(), NTT_MAX_PRODUCT_WORDS / 2 + 1), MPAssertionFailed);
}

}  // namespace
