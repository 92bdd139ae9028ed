// Digit and bit shifts, doubling and halving, remainders modulo 2^k and single bits,
// against GMP; outputs aliased to inputs.
#include "tests/mp_core/core_support.h"

namespace {

// GMP's truncating shifts keep the sign, as the library's do.
Big shifted_left(const Big& x, long bits) {
  // Starting from a copy means a zero or negative count returns x unchanged, which is the result
  // the tests expect from the library for such counts.
  Big r(x);
  if (bits > 0) mpz_mul_2exp(r.get(), x, static_cast<mp_bitcnt_t>(bits));
  return r;
}
Big shifted_right(const Big& x, long bits) {
  Big r(x);
  // Truncation drops the low bits of the magnitude, so -5 shifted by 1 gives -2, where a flooring
  // shift would give -3.
  if (bits > 0) mpz_tdiv_q_2exp(r.get(), x, static_cast<mp_bitcnt_t>(bits));
  return r;
}
Big low_bits(const Big& x, long bits) {  // sign of x
  Big r;
  // Pairs with shifted_right so that x = q * 2^bits + r: for x = -5 and one bit, q = -2 and r =
  // -1.
  if (bits > 0) mpz_tdiv_r_2exp(r.get(), x, static_cast<mp_bitcnt_t>(bits));
  return r;
}

// GoogleTest builds a new fixture for each TEST_F, so no test sees operands or counts changed by
// another.
class Shifts : public ::testing::Test {
 protected:
  Shifts() : ops_(51), pool_(operand_pool(ops_, 30)) {
    // Counts sit on and beside multiples of the 31-bit digit: 30, 31, 32 around one digit, 61 to
    // 63 around two, and 93, 310 and 496 at exactly 3, 10 and 16 digits.
    bits_ = {-5, 0, 1, 2, 30, 31, 32, 61, 62, 63, 93, 100, 310, 311, 496};
    for (int i = 0; i < 6; ++i) bits_.push_back(static_cast<int32_t>(ops_.below(3000)));
  }
  // Digit counts for x: fixed ones, x's own length and its neighbours.
  std::vector<int32_t> digit_counts(const Big& x) {
    // Rounds the bit length up to whole digits: 31 bits give 1, 32 bits give 2. GMP reports length
    // 1 for zero, so used is at least 1 and used - 1 is never negative.
    int32_t used = static_cast<int32_t>((mpz_sizeinbase(x, 2) + 30) / 31);
    return {-1, 0, 1, 2, 3, 16, 17, used - 1, used, used + 1, static_cast<int32_t>(ops_.below(40))};
  }
  // Must stay declared before pool_, because members are initialised in declaration order and
  // pool_ is built from ops_.
  Operands ops_;
  std::vector<Big> pool_;
  std::vector<int32_t> bits_;
};

TEST_F(Shifts, DigitShifts) {
  for (const Big& x : pool_)
    for (int32_t cnt : digit_counts(x)) {
      // The count -1 becomes -31 bits, which both helpers treat as no shift.
      Big up = shifted_left(x, 31L * cnt), down = shifted_right(x, 31L * cnt);
      N a(x);
      mp_lshd(a, cnt);
      ASSERT_TRUE(same_value(a, up)) << "mp_lshd(" << x.text() << ", " << cnt << ")";
      load(a, x);
      mp_rshd(a, cnt);
      ASSERT_TRUE(same_value(a, down)) << "mp_rshd(" << x.text() << ", " << cnt << ")";
      load(a, x);
      mp_number b;
      // The lowest count, -1, still passes a positive 4 here.
      dirty(b, cnt + 5);
      mp_lshd2(a, b, cnt);
      ASSERT_TRUE(same_value(b, up)) << "mp_lshd2(" << x.text() << ", " << cnt << ")";
      ASSERT_TRUE(same_value(a, x));
      // The aliased call can reuse a without a reload because the line above has just confirmed
      // that it still equals x.
      mp_lshd2(a, a, cnt);
      ASSERT_TRUE(same_value(a, up)) << "mp_lshd2(a, a, " << cnt << ") a=" << x.text();
    }
}

TEST_F(Shifts, BitShifts) {
  for (size_t i = 0; i < pool_.size(); ++i) {
    const Big& x = pool_[i];
    for (int32_t k : bits_) {
      Big up = shifted_left(x, k), down = shifted_right(x, k);
      N a(x);
      mp_number z;
      dirty(z, static_cast<int>(i % 24));
      mp_shl(a, k, z);
      ASSERT_TRUE(same_value(z, up)) << "mp_shl(" << x.text() << ", " << k << ")";
      // Prepared again so that mp_shr does not start from the product left by mp_shl.
      dirty(z, static_cast<int>(i % 24));
      mp_shr(a, k, z);
      ASSERT_TRUE(same_value(z, down)) << "mp_shr(" << x.text() << ", " << k << ")";
      ASSERT_TRUE(same_value(a, x));
      // The in-place forms come last since they overwrite a, which then has to be reloaded before
      // the next one.
      mp_shl(a, k, a);
      ASSERT_TRUE(same_value(a, up)) << "mp_shl(a, " << k << ", a) a=" << x.text();
      load(a, x);
      mp_shr(a, k, a);
      ASSERT_TRUE(same_value(a, down)) << "mp_shr(a, " << k << ", a) a=" << x.text();
    }
  }
}

TEST_F(Shifts, DoubleAndHalve) {
  for (size_t i = 0; i < pool_.size(); ++i) {
    const Big& x = pool_[i];
    // Halving truncates too, so -1 becomes 0 and -3 becomes -1.
    Big twice = shifted_left(x, 1), half = shifted_right(x, 1);
    N a(x);
    mp_mul_2(a);
    ASSERT_TRUE(same_value(a, twice)) << "mp_mul_2 " << x.text();
    load(a, x);
    mp_div_2(a);
    ASSERT_TRUE(same_value(a, half)) << "mp_div_2 " << x.text();
    load(a, x);
    mp_number b;
    dirty(b, static_cast<int>(i % 24));
    mp_shl1(a, b);
    ASSERT_TRUE(same_value(b, twice)) << "mp_shl1 " << x.text();
    ASSERT_TRUE(same_value(a, x));
    mp_shl1(a, a);
    ASSERT_TRUE(same_value(a, twice)) << "mp_shl1(a, a) " << x.text();
  }
}

TEST_F(Shifts, DivideAndReduceByPowerOfTwo) {
  std::vector<int32_t> ks = bits_;
  ks.push_back(MP_MAXBIT + 1);  // beyond every number: quotient 0, remainder a
  ks.push_back(INT32_MAX);
  for (size_t i = 0; i < pool_.size(); ++i) {
    const Big& x = pool_[i];
    for (int32_t k : ks) {
      Big q = k > 0 ? shifted_right(x, k) : x, r = low_bits(x, k);
      N a(x);
      mp_number zq, zr;
      dirty(zq, static_cast<int>(i % 24));
      // The moduli 24 and 13 share no factor, so the pair of arguments for zq and zr repeats only
      // after 312 operands.
      dirty(zr, static_cast<int>(i % 13));
      mp_div_2k(a, k, zq, &zr);
      ASSERT_TRUE(same_value(zq, q)) << "mp_div_2k(" << x.text() << ", " << k << ") quotient";
      ASSERT_TRUE(same_value(zr, r)) << "mp_div_2k(" << x.text() << ", " << k << ") remainder";
      mp_div_2k(a, k, zq, nullptr);
      ASSERT_TRUE(same_value(zq, q)) << "mp_div_2k(" << x.text() << ", " << k << ", nil)";
      ASSERT_TRUE(same_value(a, x));
      // Here a is both dividend and quotient. The remainder must still come from the old value of
      // a, so an early write to the quotient would show up in zr.
      mp_div_2k(a, k, a, &zr);
      ASSERT_TRUE(same_value(a, q)) << "mp_div_2k(a, " << k << ", a, r) a=" << x.text();
      ASSERT_TRUE(same_value(zr, r)) << "mp_div_2k(a, " << k << ", a, r) a=" << x.text();
      load(a, x);
      mp_div_2k(a, k, zq, &a);
      ASSERT_TRUE(same_value(a, r)) << "mp_div_2k(a, " << k << ", q, a) a=" << x.text();

      load(a, x);
      dirty(zr, static_cast<int>(i % 13));
      s_mp_mod_2k(a, k, zr);
      ASSERT_TRUE(same_value(zr, r)) << "s_mp_mod_2k(" << x.text() << ", " << k << ")";
      s_mp_mod_2k(a, k, a);
      ASSERT_TRUE(same_value(a, r)) << "s_mp_mod_2k(a, " << k << ", a) a=" << x.text();
    }
  }
}

TEST_F(Shifts, SingleBits) {
  for (const Big& x : pool_) {
    // GMP's bit functions read negative numbers as two's complement, while the library is expected
    // to work on the magnitude, so the comparison uses |x|.
    Big ax;
    mpz_abs(ax.get(), x);
    size_t bits = mpz_sizeinbase(x, 2);
    N a(x);
    EXPECT_FALSE(mp_isbit(a, -1));
    // Running 40 positions past the top bit covers more than a whole digit, so reads beyond the
    // last digit in use must yield false.
    for (size_t n = 0; n < bits + 40; ++n)
      ASSERT_EQ(mp_isbit(a, static_cast<int32_t>(n)), mpz_tstbit(ax, n) != 0)
          << "mp_isbit(" << x.text() << ", " << n << ")";

    std::vector<int32_t> positions = {0, 1, 30, 31, 32, 62, static_cast<int32_t>(bits),
                                      static_cast<int32_t>(bits) + 31, static_cast<int32_t>(ops_.below(3000))};
    // This is the bit just below the top one, which is at bits - 1. The guard avoids a negative
    // position for one-bit values and zero.
    if (bits > 1) positions.push_back(static_cast<int32_t>(bits) - 2);
    for (int32_t n : positions) {
      Big want(ax);
      mpz_setbit(want.get(), static_cast<mp_bitcnt_t>(n));
      // The bit was set in the magnitude, so the sign is put back afterwards: setting bit 0 of -4
      // goes 4, 5, -5.
      if (mpz_sgn(static_cast<mpz_srcptr>(x)) < 0) mpz_neg(want.get(), want);
      load(a, x);
      mp_setbit(a, n);
      ASSERT_TRUE(same_value(a, want)) << "mp_setbit(" << x.text() << ", " << n << ")";
    }
  }
  // 495 is the top bit of the sixteenth digit and 496 the lowest bit of the seventeenth, so the
  // pair checks the step to one more digit.
  for (int32_t k : {0, 1, 30, 31, 62, 100, 495, 496, 2000}) {
    mp_number a;
    dirty(a, 20);
    mp_set_pow2(a, k);
    ASSERT_TRUE(same_value(a, pow2(static_cast<unsigned long>(k)))) << "mp_set_pow2 " << k;
  }
}

}  // namespace
