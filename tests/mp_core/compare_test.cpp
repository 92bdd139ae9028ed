// Comparisons, predicates and bit counts against GMP, and the two word helpers.
#include "tests/mp_core/core_support.h"

namespace {

// GMP promises just the sign of a comparison, not its size, so the result is reduced to -1, 0 or 1
// before it is matched exactly with mp_cmp and mp_cmp_mag.
int sgn(int c) { return (c > 0) - (c < 0); }

TEST(Compare, AgainstGmp) {
  Operands ops(31);
  std::vector<Big> pool = operand_pool(ops, 30);
  for (size_t i = 0; i < pool.size(); ++i) {
    const Big& x = pool[i];
    mpz_srcptr xz = x;  // GMP's macros want a plain pointer
    N a(x);
    for (const Big& y : pool) {
      N b(y);
      int want = sgn(mpz_cmp(x, y));
      ASSERT_EQ(mp_cmp(a, b), want) << x.text() << " vs " << y.text();
      ASSERT_EQ(mp_cmp_mag(a, b), sgn(mpz_cmpabs(x, y))) << x.text() << " vs " << y.text();
      ASSERT_EQ(mp_is_ge(a, b), want >= 0) << x.text() << " vs " << y.text();
    }
    EXPECT_EQ(mp_cmp(a, a), 0);
    EXPECT_EQ(mp_cmp_mag(a, a), 0);

    // The comparison is signed, so a negative x ranks below all these digits, 0 included.
    for (mp_digit d : {0u, 1u, 2u, 5u, 0x7FFFFFFEu, 0x7FFFFFFFu, static_cast<mp_digit>(ops.below(1ul << 31))})
      ASSERT_EQ(mp_cmp_d(a, d), sgn(mpz_cmp_ui(xz, d))) << x.text() << " vs digit " << d;

    // mpz_sizeinbase reports 1 for zero, while mp_bitsize must give 0, hence the separate case.
    size_t bits = mpz_sgn(xz) == 0 ? 0 : mpz_sizeinbase(x, 2);
    EXPECT_EQ(mp_bitsize(a), static_cast<int32_t>(bits)) << x.text();
    EXPECT_EQ(mp_iseven(a), mpz_even_p(xz) != 0) << x.text();
    EXPECT_EQ(mp_is1(a), mpz_cmp_ui(xz, 1) == 0) << x.text();
  }
}

TEST(Compare, PredicatesWantAnInitialisedRecord) {
  mp_digit digits[1] = {1};
  // The record borrows a stack array, so it must not be released or grown.
  mp_int one{digits, 1, 1, 0, 0};  // the value 1, but no magic
  EXPECT_FALSE(mp_is1(one));
  digits[0] = 2;
  EXPECT_FALSE(mp_iseven(one));
  one.magic = MP_MAGIC;
  EXPECT_TRUE(mp_iseven(one));
  digits[0] = 1;
  EXPECT_TRUE(mp_is1(one));
}

TEST(Compare, BitsizeOfWords) {
  EXPECT_EQ(bitsize32(0), 0);
  EXPECT_EQ(bitsize32(0xFFFFFFFFu), 32);
  EXPECT_EQ(bitsize32(0x7FFFFFFFu), 31);
  for (int k = 0; k < 32; ++k) {
    EXPECT_EQ(bitsize32(1u << k), k + 1) << k;
    // At k = 0 the expression would be 1 again. Above that the low bit must not matter: 33 still
    // has 6 bits, like 32.
    if (k > 0) {
      EXPECT_EQ(bitsize32((1u << k) | 1u), k + 1) << k;
    }
  }
}

TEST(Compare, PowerOfTwoWords) {
  for (int e = 0; e <= 30; ++e) {
    int32_t k = -1;
    EXPECT_TRUE(is_pow2_32(int32_t{1} << e, k)) << e;
    EXPECT_EQ(k, e);
  }
  // INT32_MIN has a single bit set but is negative, so it must be refused as well.
  for (int32_t x : {0, 3, 6, 0x7FFFFFFF, -1, -2, INT32_MIN, 0x40000001}) {
    int32_t k = 99;
    EXPECT_FALSE(is_pow2_32(x, k)) << x;
    EXPECT_EQ(k, 99) << x;  // untouched
  }
}

}  // namespace
