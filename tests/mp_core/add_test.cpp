// Addition, subtraction and arithmetic with one digit, against GMP: every sign
// combination, digit boundaries, all-ones digits, and outputs aliased to inputs.
#include "tests/mp_core/core_support.h"

namespace {

using MpBinary = void (*)(const mp_int&, const mp_int&, mp_int&);
using GmpBinary = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);
using MpDigitOp = void (*)(const mp_int&, mp_digit, mp_int&);
using GmpDigitOp = void (*)(mpz_ptr, mpz_srcptr, unsigned long);

// Digits: the shortcuts 0 and 1, powers of two, the largest digit, and random ones.
std::vector<mp_digit> digit_values(Operands& ops) {
  // A digit holds 31 bits, so 0x7FFFFFFF is the largest. 0x40000000 is its top bit alone, which
  // carries into the next digit as soon as it is doubled.
  std::vector<mp_digit> d = {0, 1, 2, 3, 5, 7, 10, 0x40000000, 0x7FFFFFFE, 0x7FFFFFFF};
  for (int i = 0; i < 6; ++i) d.push_back(static_cast<mp_digit>(ops.below(1ul << 31)));
  return d;
}

// z := op(a, b) into a number holding leftovers, into a and into b; a and b must keep
// their values when they are not the output.
void check_binary(const char* name, MpBinary op, GmpBinary gmp, const std::vector<Big>& pool) {
  // Every ordered pair is tried, so mp_sub meets both orders. When i equals j, a and b are still
  // two separate numbers; one number in all three places is checked after the inner loop.
  for (size_t i = 0; i < pool.size(); ++i) {
    const Big& x = pool[i];
    for (size_t j = 0; j < pool.size(); ++j) {
      const Big& y = pool[j];
      Big want;
      gmp(want.get(), x, y);
      N a(x), b(y);
      mp_number z;
      dirty(z, static_cast<int>((i + j) % 24));
      op(a, b, z);
      ASSERT_TRUE(same_value(z, want)) << name << "(" << x.text() << ", " << y.text() << ")";
      ASSERT_TRUE(same_value(a, x)) << name << " changed a";
      ASSERT_TRUE(same_value(b, y)) << name << " changed b";
      op(a, b, a);
      ASSERT_TRUE(same_value(a, want)) << name << "(a, b, a) a=" << x.text() << " b=" << y.text();
      // a holds the result of the call before, so it must get x back before b becomes the output.
      // b was only an input until now.
      load(a, x);
      op(a, b, b);
      ASSERT_TRUE(same_value(b, want)) << name << "(a, b, b) a=" << x.text() << " b=" << y.text();
    }
    Big twice;
    gmp(twice.get(), x, x);
    N a(x);
    op(a, a, a);
    ASSERT_TRUE(same_value(a, twice)) << name << "(a, a, a) a=" << x.text();
  }
}

// Runs op on each pool number with each digit, first into a number holding leftovers, then in
// place. a needs no reload in between, since the check before the second call has shown that it
// still holds x.
void check_digit_op(const char* name, MpDigitOp op, GmpDigitOp gmp, const std::vector<Big>& pool,
                    const std::vector<mp_digit>& digits) {
  for (size_t i = 0; i < pool.size(); ++i) {
    const Big& x = pool[i];
    for (mp_digit d : digits) {
      Big want;
      gmp(want.get(), x, d);
      N a(x);
      mp_number z;
      // The remainder is taken before the cast to int, so a large digit cannot overflow it: i = 3
      // and d = 0x7FFFFFFF give 2147483650 % 24 = 10.
      dirty(z, static_cast<int>((i + d) % 24));
      op(a, d, z);
      ASSERT_TRUE(same_value(z, want)) << name << "(" << x.text() << ", " << d << ")";
      ASSERT_TRUE(same_value(a, x)) << name << " changed a";
      op(a, d, a);
      ASSERT_TRUE(same_value(a, want)) << name << "(a, " << d << ", a) a=" << x.text();
    }
  }
}

// Sets r to |a| + |b|, so -3 and 4 give 7. |b| goes into t before r is written, so r may be the
// same number as b.
void gmp_abs_add(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
  Mpz t;
  mpz_abs(t, b);
  mpz_abs(r, a);
  mpz_add(r, r, t);
}

class AddSub : public ::testing::Test {
 protected:
  AddSub() : ops_(41), pool_(operand_pool(ops_, 30)), digits_(digit_values(ops_)) {}
  // Must stay declared before pool_ and digits_: members are initialised in the order of their
  // declaration, and both of the others are built from ops_.
  Operands ops_;
  std::vector<Big> pool_;
  std::vector<mp_digit> digits_;
};

TEST_F(AddSub, AddAndSub) {
  check_binary("mp_add", mp_add, mpz_add, pool_);
  check_binary("mp_sub", mp_sub, mpz_sub, pool_);
}

TEST_F(AddSub, MagnitudeWorkers) {
  // The sign of a fresh output is 0, and the workers leave it so.
  for (const Big& x : pool_)
    for (const Big& y : pool_) {
      Big want;
      mp_number z;
      gmp_abs_add(want.get(), x, y);
      s_mp_add(N(x), N(y), z);
      ASSERT_TRUE(same_value(z, want)) << "s_mp_add(" << x.text() << ", " << y.text() << ")";
      // s_mp_sub is called only where |x| is at least |y|, so the difference of the magnitudes is
      // never negative. Of 3 and -5 only the order -5, 3 would be tried, with 5 - 3 = 2 expected.
      // Equal magnitudes go through and must give 0.
      if (mpz_cmpabs(x, y) < 0) continue;
      mp_number d;
      Big ax, ay;
      mpz_abs(ax.get(), x);
      mpz_abs(ay.get(), y);
      mpz_sub(want.get(), ax, ay);
      s_mp_sub(N(x), N(y), d);
      ASSERT_TRUE(same_value(d, want)) << "s_mp_sub(" << x.text() << ", " << y.text() << ")";
    }
}

TEST_F(AddSub, DigitAddSubMul) {
  check_digit_op("mp_add_d", mp_add_d, mpz_add_ui, pool_, digits_);
  // Unlike s_mp_add, this worker is held to the signed sum: -5 and 7 must give 2, not 12.
  check_digit_op("s_mp_add_d", s_mp_add_d, mpz_add_ui, pool_, digits_);
  check_digit_op("mp_sub_d", mp_sub_d, mpz_sub_ui, pool_, digits_);
  check_digit_op("mp_mul_d", mp_mul_d, mpz_mul_ui, pool_, digits_);
}

TEST_F(AddSub, IncDec) {
  for (const Big& x : pool_) {
    Big up, down;
    mpz_add_ui(up.get(), x, 1);
    mpz_sub_ui(down.get(), x, 1);
    N a(x);
    mp_inc(a);
    ASSERT_TRUE(same_value(a, up)) << "mp_inc " << x.text();
    load(a, x);
    mp_dec(a);
    ASSERT_TRUE(same_value(a, down)) << "mp_dec " << x.text();
  }
}

TEST_F(AddSub, DivideByDigit) {
  // Divisors are not limited to the 31 bits of a digit: the list goes on to 0xFFFFFFFF. 2^31
  // stands here because the loop below stops at 2^30.
  std::vector<mp_digit> divisors = {1, 3, 7, 10, 0x7FFFFFFF, 0x80000000u, 0x80000001u, 0xFFFFFFFFu};
  for (int k = 1; k <= 30; ++k) divisors.push_back(mp_digit{1} << k);
  for (int i = 0; i < 6; ++i) divisors.push_back(1 + static_cast<mp_digit>(ops_.below(0xFFFFFFFFul)));
  for (const Big& x : pool_)
    for (mp_digit d : divisors) {
      Big q, r, ax;
      mpz_tdiv_q_ui(q.get(), x, d);
      // The quotient is cut towards zero, while the remainder is that of the magnitude and so
      // never negative: -7 by 2 gives quotient -3 and remainder 1.
      mpz_abs(ax.get(), x);
      mpz_tdiv_r_ui(r.get(), ax, d);
      mp_digit want_r = static_cast<mp_digit>(mpz_get_ui(r));
      N a(x);
      mp_number z;
      dirty(z, 7);
      mp_digit got_r = 0xDEADBEEF;
      s_mp_div_d(a, d, &z, got_r);
      ASSERT_TRUE(same_value(z, q)) << "s_mp_div_d(" << x.text() << ", " << d << ") quotient";
      ASSERT_EQ(got_r, want_r) << "s_mp_div_d(" << x.text() << ", " << d << ") remainder";
      ASSERT_TRUE(same_value(a, x));
      // Set again, so that the right remainder left by the first call cannot hide a call without a
      // quotient that writes none.
      got_r = 0xDEADBEEF;
      s_mp_div_d(a, d, nullptr, got_r);
      ASSERT_EQ(got_r, want_r) << "s_mp_div_d(" << x.text() << ", " << d << ", nil) remainder";
      s_mp_div_d(a, d, &a, got_r);
      ASSERT_TRUE(same_value(a, q)) << "s_mp_div_d(a, " << d << ", a) a=" << x.text();
      ASSERT_EQ(got_r, want_r);
    }
}

TEST_F(AddSub, ModInt) {
  std::vector<int32_t> moduli = {1, -1, 3, -3, 7, -10, 65537, INT32_MAX, -INT32_MAX, INT32_MIN};
  for (int k = 1; k <= 30; ++k) {
    moduli.push_back(int32_t{1} << k);
    moduli.push_back(-(int32_t{1} << k));
  }
  // Setting the lowest bit rules out a modulus of 0.
  for (int i = 0; i < 6; ++i) moduli.push_back(static_cast<int32_t>(static_cast<uint32_t>(ops_.below(1ul << 32))) | 1);
  for (const Big& x : pool_)
    for (int32_t m : moduli) {
      Big r;  // floored: the sign of the modulus
      // -7 by 3 leaves 2, and 7 by -3 leaves -2. The remainder is smaller in magnitude than m, so
      // it fits an int32_t even for INT32_MIN.
      mpz_fdiv_r(r.get(), x, Big(static_cast<long>(m)));
      int32_t got = 4711, got_s = 4711;
      mp_mod_int(N(x), m, got);
      s_mp_mod_int(N(x), m, got_s);
      ASSERT_EQ(got, mpz_get_si(r)) << "mp_mod_int(" << x.text() << ", " << m << ")";
      ASSERT_EQ(got_s, got) << "s_mp_mod_int(" << x.text() << ", " << m << ")";
    }
}

TEST_F(AddSub, ModPowerOfTwo) {
  std::vector<int32_t> ks = {-5, 0, 1, 2, 3, 30, 31, 32, 61, 62, 63, 100, 124, 1000};
  for (int i = 0; i < 6; ++i) ks.push_back(static_cast<int32_t>(ops_.below(9400)));
  for (const Big& x : pool_)
    for (int32_t k : ks) {
      Big want;  // from 0 to 2^k - 1
      // Floor division keeps the result non-negative for a negative x too: -5 with k = 3 gives 3.
      // A k of 0 or less must not get here, because -5 converted to the unsigned bit count would
      // be huge.
      if (k > 0) mpz_fdiv_r_2exp(want.get(), x, static_cast<mp_bitcnt_t>(k));
      N a(x);
      mp_number r;
      dirty(r, k % 24);
      mp_mod_2k(a, k, r);
      ASSERT_TRUE(same_value(r, want)) << "mp_mod_2k(" << x.text() << ", " << k << ")";
      ASSERT_TRUE(same_value(a, x));
      mp_mod_2k(a, k, a);
      ASSERT_TRUE(same_value(a, want)) << "mp_mod_2k(a, " << k << ", a) a=" << x.text();
    }
}

// The workers give the magnitude the sign their caller has put into z, but a zero
// always has sign 0.
TEST(AddSubExamples, WorkersKeepTheCallersSign) {
  struct Row {
    const char* what;
    MpBinary op;
    Big a, b, want;
  } rows[] = {
      {"s_mp_add", s_mp_add, 3, -4, -7},
      {"s_mp_add of zeros", s_mp_add, 0, 0, 0},
      {"s_mp_sub", s_mp_sub, -9, 4, -5},
      {"s_mp_sub to zero", s_mp_sub, 5, -5, 0},
  };
  for (const Row& r : rows) {
    mp_number z;
    // Must come before the call, since the worker keeps the sign it finds in z: 3 and -4 give the
    // magnitude 7, which z turns into -7. For 5 and -5 the magnitude is 0 and the negative sign
    // has to go.
    dirty(z, 3);  // negative
    r.op(N(r.a), N(r.b), z);
    EXPECT_TRUE(same_value(z, r.want)) << r.what;
  }
}

// Results the differential runs cannot show: the sign of zero results, and rows
// named for the paths they take.
TEST(AddSubExamples, Table) {
  // Each run gets a fresh number and loads it first if it needs a start value; mp_dec(0) loads
  // nothing and relies on the fresh number being 0. The division rows cut towards zero, so -1 by 2
  // gives 0, not -1.
  struct Row {
    const char* what;
    std::function<void(mp_int&)> run;
    Big want;
  } rows[] = {
      {"mp_add(5, -5)", [](mp_int& z) { mp_add(N(5), N(-5), z); }, 0},
      {"mp_sub(a, a, a)", [](mp_int& z) { load(z, Big(-77)); mp_sub(z, z, z); }, 0},
      {"mp_add_d(-5, 5)", [](mp_int& z) { mp_add_d(N(-5), 5, z); }, 0},
      {"mp_sub_d(5, 5)", [](mp_int& z) { mp_sub_d(N(5), 5, z); }, 0},
      {"mp_sub_d(0, 0)", [](mp_int& z) { mp_sub_d(N(0), 0, z); }, 0},
      {"mp_sub_d(2^31, 1)", [](mp_int& z) { mp_sub_d(N(pow2(31)), 1, z); }, 0x7FFFFFFFL},
      {"mp_inc(-1)", [](mp_int& z) { load(z, Big(-1)); mp_inc(z); }, 0},
      {"mp_dec(0)", [](mp_int& z) { mp_dec(z); }, -1},
      {"mp_mul_d(-a, 1)", [](mp_int& z) { mp_mul_d(N(-pow2(100, 3)), 1, z); }, -pow2(100, 3)},
      {"mp_mul_d(-a, 0)", [](mp_int& z) { mp_mul_d(N(-pow2(100, 3)), 0, z); }, 0},
      {"s_mp_div_d(-7, 2) by shift", [](mp_int& z) { mp_digit r; s_mp_div_d(N(-7), 2, &z, r); }, -3},
      {"s_mp_div_d(-1, 2) by shift", [](mp_int& z) { mp_digit r; s_mp_div_d(N(-1), 2, &z, r); }, 0},
      {"s_mp_div_d(-5, 7)", [](mp_int& z) { mp_digit r; s_mp_div_d(N(-5), 7, &z, r); }, 0},
      {"s_mp_div_d(2^40 + 5, 2^20)", [](mp_int& z) { mp_digit r; s_mp_div_d(N(pow2(40, 5)), 1 << 20, &z, r); },
       pow2(20)},
      {"mp_mod_2k(-8, 3)", [](mp_int& z) { mp_mod_2k(N(-8), 3, z); }, 0},
      {"mp_mod_2k(-5, 100)", [](mp_int& z) { mp_mod_2k(N(-5), 100, z); }, pow2(100, -5)},
  };
  for (const Row& r : rows) {
    mp_number z;
    r.run(z);
    EXPECT_TRUE(same_value(z, r.want)) << r.what;  // well_formed: a zero has sign 0
  }
}

}  // namespace
