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

using Words = std::vector<uint64_t>;

void words_to_mpz(const Words& w, mpz_ptr z) { mpz_import(z, w.size(), -1, sizeof(uint64_t), 0, 0, w.data()); }

// z as exactly n words (z must fit).
Words mpz_to_words(mpz_srcptr z, size_t n) {
  Words w(n, 0);
  size_t count = 0;
  mpz_export(w.data(), &count, -1, sizeof(uint64_t), 0, 0, z);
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
  Words make(Shape shape, size_t n) {
    if (shape == Shape::all_ones) return Words(n, ~uint64_t{0});
    Mpz z;
    const size_t bits = 64 * (shape == Shape::low_half ? (n + 1) / 2 : n);
    if (shape == Shape::runs)
      mpz_rrandomb(z, state_, bits);
    else
      mpz_urandomb(z, state_, bits);
    return mpz_to_words(z, n);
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
Words all_ones_product(size_t an, size_t bn) {
  Words r(an + bn, ~uint64_t{0});
  r[0] = 1;
  for (size_t i = 1; i < an; ++i) r[i] = 0;
  r[bn] = ~uint64_t{1};
  return r;
}

// Operand lengths around the points where the transform length doubles (an + bn - 1
// coefficients: 2^k of them fill a transform of 2^k, one more needs 2^(k+1)) and
// where the transforms split into cache blocks (above 2^11).
struct Lengths {
  size_t an, bn;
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
        Words r(len.an + len.bn, 0x5555);
        ntt_mul(r.data(), a.data(), a.size(), b.data(), b.size());
        ASSERT_EQ(r, gmp_product(a, b)) << len.an << " x " << len.bn << " words, shapes "
                                        << static_cast<int>(sa) << "/" << static_cast<int>(sb);
      }
    }
  }
}

TEST(NttProduct, SquaresMatchGmp) {
  WordOperands operands;
  for (size_t n : {1, 2, 3, 16, 17, 1024, 1025, 2048, 2049, 5000, 32768, 32769, 50000}) {
    for (Shape s : SHAPES) {
      const Words a = operands.make(s, n);
      Words r(2 * n, 0x5555);
      ntt_sqr(r.data(), a.data(), n);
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
  ntt_mul(ra.data(), ra.data(), 3000, b.data(), 2000);
  EXPECT_EQ(ra, expected);
  Words rb = b;
  rb.resize(5000);
  ntt_mul(rb.data(), a.data(), 3000, rb.data(), 2000);
  EXPECT_EQ(rb, expected);
  Words sq = a;
  sq.resize(6000);
  ntt_sqr(sq.data(), sq.data(), 3000);
  EXPECT_EQ(sq, gmp_product(a, a));
}

// The longest products: a transform of 2^24 with the largest coefficients there
// are (all-ones operands), balanced, a square, and one word times the rest.
TEST(NttProduct, LongestProductsOfAllOnes) {
  constexpr size_t half = NTT_MAX_PRODUCT_WORDS / 2;
  const Words ones(NTT_MAX_PRODUCT_WORDS - 1, ~uint64_t{0});
  Words r(NTT_MAX_PRODUCT_WORDS);
  ntt_mul(r.data(), ones.data(), half, ones.data(), half);
  EXPECT_TRUE(r == all_ones_product(half, half));
  ntt_sqr(r.data(), ones.data(), half);
  EXPECT_TRUE(r == all_ones_product(half, half));
  ntt_mul(r.data(), ones.data(), 1, ones.data(), NTT_MAX_PRODUCT_WORDS - 1);
  EXPECT_TRUE(r == all_ones_product(1, NTT_MAX_PRODUCT_WORDS - 1));
}

TEST(NttProduct, AllOnesClosedFormMatchesGmp) {
  // The closed form that checks the longest products, checked itself.
  for (const Lengths& len : {Lengths{1, 1}, Lengths{1, 5}, Lengths{4, 9}, Lengths{7, 7}}) {
    const Words a(len.an, ~uint64_t{0}), b(len.bn, ~uint64_t{0});
    EXPECT_EQ(all_ones_product(len.an, len.bn), gmp_product(a, b));
  }
}

TEST(NttProduct, FailedAllocationRaisesAndLeavesTheResult) {
  const Words a(3000, 7), b(2000, 9);
  Words r(6000, 42);
  AllocLimit limit(0);
  EXPECT_TRUE(raises([&] { ntt_mul(r.data(), a.data(), a.size(), b.data(), b.size()); }, typeid(MPXMemory),
                     "ntt_mul: alloc"));
  EXPECT_TRUE(raises([&] { ntt_sqr(r.data(), a.data(), a.size()); }, typeid(MPXMemory), "ntt_sqr: alloc"));
  EXPECT_EQ(r, Words(6000, 42));
}

TEST(NttProduct, LengthsOutsideTheLimitsAreRefused) {
  const Words a(4, 1);
  Words r(8);
  EXPECT_THROW(ntt_mul(r.data(), a.data(), 0, a.data(), 4), MPAssertionFailed);
  EXPECT_THROW(ntt_mul(r.data(), a.data(), 4, a.data(), 0), MPAssertionFailed);
  EXPECT_THROW(ntt_sqr(r.data(), a.data(), 0), MPAssertionFailed);
  // Checked before any word is read.
  EXPECT_THROW(ntt_mul(r.data(), a.data(), NTT_MAX_PRODUCT_WORDS, a.data(), 1), MPAssertionFailed);
  EXPECT_THROW(ntt_sqr(r.data(), a.data(), NTT_MAX_PRODUCT_WORDS / 2 + 1), MPAssertionFailed);
}

}  // namespace
