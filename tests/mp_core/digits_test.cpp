// The 31-bit digit loops against GMP: random lengths from zero up, every shape of
// operand, and outputs that are the same array as an input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mp/internal/digits.h"
#include "tests/support/gmp_oracle.h"

namespace {

using Digits = std::vector<mp_digit>;

// The value of d[0 .. n).
void value(const mp_digit* d, int32_t n, mpz_ptr z) {
  // The words go in least significant first, and NAIL_BITS leaves the unused high bits of each
  // word out of the value. With n = 0 the result is zero.
  mpz_import(z, static_cast<size_t>(n), -1, sizeof(mp_digit), 0, NAIL_BITS, d);
}

// n digits holding z mod 2^(31 n), one spare digit at the end as a guard.
Digits digits(mpz_srcptr z, int32_t n) {
  // The array must start zeroed: mpz_export writes just the words the value needs, and none for
  // zero, so the digits above them would otherwise be undefined.
  Digits d(static_cast<size_t>(n) + 1, 0);
  Mpz low;
  // Reducing first bounds the export to n words, so it cannot run over the array.
  mpz_fdiv_r_2exp(low, z, static_cast<mp_bitcnt_t>(n) * DIGIT_BIT);
  size_t count = 0;
  mpz_export(d.data(), &count, -1, sizeof(mp_digit), 0, NAIL_BITS, low);
  d[static_cast<size_t>(n)] = 0x5A5A5A5A;  // a guard no routine may touch
  return d;
}

// B^n.
void base_power(mpz_ptr z, int32_t n) {
  mpz_set_ui(z, 0);
  mpz_setbit(z, static_cast<mp_bitcnt_t>(n) * DIGIT_BIT);
}

// Lengths from zero up, crossing the unrolled parts of the loops.
const int32_t kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 64, 101};

// Random operands of every shape: uniform, runs of ones and zeros, all ones.
struct Pool {
  // The fixed seed makes a failing case repeatable, since a test that creates its own Pool draws
  // the same sequence on each run.
  Operands ops{42};
  void take(mpz_ptr z, int32_t n) { ops.any(z, n, false); }
  // Zero and the largest digit get their own cases because uniform draws would hardly reach them,
  // and they are where carries vanish or run furthest. The default case yields 1 to MP_MASK.
  mp_digit digit() {
    switch (ops.below(4)) {
      case 0: return 0;
      case 1: return MP_MASK;
      default: return static_cast<mp_digit>(ops.below(MP_MASK) + 1);
    }
  }
};

// Where the output of a routine r := f(a, b) goes.
enum class Out { apart, a, b };

// Checks r := a op b with a carry or borrow, for r apart, r = a and r = b:
// value(r) + sign * carry * B^n equals the expected value.
template <typename F>
void check_binary(const char* name, F f, int32_t an, int32_t bn, bool subtract, Pool& pool) {
  Mpz za, zb, want, got, scale;
  pool.take(za, an);
  pool.take(zb, bn);
  if (subtract)
    mpz_sub(want, za, zb);
  else
    mpz_add(want, za, zb);
  for (Out out : {Out::apart, Out::a, Out::b}) {
    // The result has an digits, so b can hold it only when both operands have the same length.
    if (out == Out::b && an != bn) continue;
    // The operands are rebuilt for each placement because an in-place run overwrites them. r is
    // filled with a nonzero pattern so that a digit the routine fails to write spoils the value.
    Digits a = digits(za, an), b = digits(zb, bn), r(a.size(), 0x1234);
    // r takes over the guard of a, so the check of rp[an] below works wherever the output goes.
    r.back() = a.back();
    mp_digit* rp = out == Out::a ? a.data() : out == Out::b ? b.data() : r.data();
    const mp_digit carry = f(rp, a.data(), an, b.data(), bn);
    // The carry has weight B^an. With one digit, 0x7FFFFFFF + 1 leaves r = 0 and carry 1, and 0 +
    // 1 * 2^31 is the true sum. For 0 - 1 the digit is 0x7FFFFFFF with borrow 1, and 0x7FFFFFFF -
    // 2^31 is -1.
    value(rp, an, got);
    base_power(scale, an);
    mpz_mul_ui(scale, scale, carry);
    if (subtract)
      mpz_sub(got, got, scale);
    else
      mpz_add(got, got, scale);
    EXPECT_EQ(mpz_cmp(got, want), 0) << name << " an " << an << " bn " << bn << " out " << int(out);
    EXPECT_EQ(rp[an], 0x5A5A5A5Au) << name << ": wrote past the end";
  }
}

TEST(Digits, AdditionAndSubtractionOfEqualAndUnequalLengths) {
  Pool pool;
  for (int32_t an : kLengths) {
    // The lambda reorders the arguments, since the equal-length routines take one count at the end
    // while check_binary passes a length after each operand.
    check_binary("add_n", [](mp_digit* r, const mp_digit* a, int32_t n, const mp_digit* b, int32_t) {
      return mpd_add_n(r, a, b, n);
    }, an, an, false, pool);
    check_binary("sub_n", [](mp_digit* r, const mp_digit* a, int32_t n, const mp_digit* b, int32_t) {
      return mpd_sub_n(r, a, b, n);
    }, an, an, true, pool);
    // bn never exceeds an, so the longer operand comes first. The values of a and b are not
    // ordered, so with equal lengths a subtraction may go below zero and must then return a
    // borrow.
    for (int32_t bn : {0, an / 2, an}) {
      check_binary("add", mpd_add, an, bn, false, pool);
      check_binary("sub", mpd_sub, an, bn, true, pool);
    }
  }
}

TEST(Digits, OneDigitAdditionAndSubtraction) {
  Pool pool;
  for (int32_t n : kLengths) {
    for (int i = 0; i < 8; ++i) {
      Mpz za, want, got, scale;
      pool.take(za, n);
      // The first round forces the largest digit, and the others draw from the pool, where zero is
      // frequent.
      const mp_digit c = i == 0 ? MP_MASK : pool.digit();
      for (bool subtract : {false, true}) {
        for (bool in_place : {false, true}) {
          Digits a = digits(za, n), r(a.size(), 0x777);
          r.back() = a.back();
          mp_digit* rp = in_place ? a.data() : r.data();
          const mp_digit carry = subtract ? mpd_sub_1(rp, a.data(), n, c) : mpd_add_1(rp, a.data(), n, c);
          // Length zero is covered by the same equation: the value is 0 and B^0 is 1, so the
          // routine must hand back c itself as the carry or borrow.
          value(rp, n, got);
          base_power(scale, n);
          mpz_mul_ui(scale, scale, carry);
          if (subtract) {
            mpz_sub_ui(want, za, c);
            mpz_sub(got, got, scale);
          } else {
            mpz_add_ui(want, za, c);
            mpz_add(got, got, scale);
          }
          EXPECT_EQ(mpz_cmp(got, want), 0) << (subtract ? "sub_1" : "add_1") << " n " << n << " c " << c;
          EXPECT_EQ(rp[n], 0x5A5A5A5Au);
        }
      }
    }
  }
}

TEST(Digits, ProductsWithOneDigit) {
  Pool pool;
  for (int32_t n : kLengths) {
    for (int i = 0; i < 6; ++i) {
      Mpz za, zr, want, got, scale;
      pool.take(za, n);
      pool.take(zr, n);
      const mp_digit b = i == 0 ? MP_MASK : pool.digit();
      base_power(scale, n);
      for (bool in_place : {false, true}) {
        // mul_1: r := a * b, the carry as the digit above.
        Digits a = digits(za, n), r = digits(zr, n);
        mp_digit* rp = in_place ? a.data() : r.data();
        mp_digit high = mpd_mul_1(rp, a.data(), n, b);
        value(rp, n, got);
        // A product of n digits and one digit fits in n + 1 digits, so high completes it. For one
        // digit, (B-1) * (B-1) = (B-2) * B + 1, which is low digit 1 and high digit B-2.
        mpz_addmul_ui(got, scale, high);
        mpz_mul_ui(want, za, b);
        EXPECT_EQ(mpz_cmp(got, want), 0) << "mul_1 n " << n << " b " << b;
        EXPECT_EQ(high <= MP_MASK, true);

        // addmul_1 and submul_1: r := r +- a * b; with r = a, a +- a * b.
        for (bool subtract : {false, true}) {
          // Both arrays are built again because the previous call wrote its result into one of
          // them.
          a = digits(za, n);
          r = digits(zr, n);
          rp = in_place ? a.data() : r.data();
          // In place the accumulator is a itself, so the expected value starts from za and becomes
          // a + a*b or a - a*b. The routine must read each digit of a before it overwrites it.
          mpz_srcptr start = in_place ? static_cast<mpz_srcptr>(za) : static_cast<mpz_srcptr>(zr);
          high = subtract ? mpd_submul_1(rp, a.data(), n, b) : mpd_addmul_1(rp, a.data(), n, b);
          value(rp, n, got);
          if (subtract) {
            mpz_submul_ui(got, scale, high);
            mpz_set(want, start);
            mpz_submul_ui(want, za, b);
          } else {
            mpz_addmul_ui(got, scale, high);
            mpz_set(want, start);
            mpz_addmul_ui(want, za, b);
          }
          EXPECT_EQ(mpz_cmp(got, want), 0) << (subtract ? "submul_1" : "addmul_1") << " n " << n << " b " << b;
          // The bounds differ. Since a < B^n, a*b stays below b * B^n, so the borrow is at most b.
          // The sum r + a*b is at most (B^n - 1) * (1 + b), which is below B^(n+1), so its carry
          // fits one digit.
          EXPECT_LE(high, subtract ? b : MP_MASK);
          EXPECT_EQ(rp[n], 0x5A5A5A5Au);
        }
      }
    }
  }
}

TEST(Digits, ShiftsByBitsInPlaceAndOneDigitOver) {
  Pool pool;
  for (int32_t n : kLengths) {
    Mpz za, want, got, low;
    pool.take(za, n);
    for (int s = 0; s <= 30; ++s) {
      // offset 0: r is a; offset 1: r one digit above a (left) or below it (right).
      for (int offset : {0, 1, 2}) {
        // One spare digit lies below the operand and two above it. That leaves room for an output
        // shifted by one position either way without leaving the buffer.
        Digits buf(static_cast<size_t>(n) + 3, 0);
        Digits a = digits(za, n);
        std::copy(a.begin(), a.end() - 1, buf.begin() + 1);
        const mp_digit* ap = buf.data() + 1;
        mp_digit* rp = offset == 2 ? nullptr : buf.data() + 1 + offset;
        Digits apart(static_cast<size_t>(n) + 1, 0);
        if (!rp) rp = apart.data();
        const mp_digit out = mpd_lshift(rp, ap, n, s);
        value(rp, n, got);
        mpz_mul_2exp(want, za, static_cast<mp_bitcnt_t>(s));
        // The digit returned is what the shift pushes above n digits. For n = 1, a = 0x40000001
        // and s = 1 the product is 0x80000002, so the carry is 1 and the digit kept is 2.
        mpz_fdiv_q_2exp(low, want, static_cast<mp_bitcnt_t>(n) * DIGIT_BIT);
        mpz_fdiv_r_2exp(want, want, static_cast<mp_bitcnt_t>(n) * DIGIT_BIT);
        EXPECT_EQ(mpz_cmp(got, want), 0) << "lshift n " << n << " s " << s << " offset " << offset;
        EXPECT_EQ(mpz_cmp_ui(low.v, out), 0) << "lshift carry n " << n << " s " << s;
      }
      for (int offset : {0, 1, 2}) {
        Digits buf(static_cast<size_t>(n) + 3, 0);
        Digits a = digits(za, n);
        std::copy(a.begin(), a.end() - 1, buf.begin() + 1);
        const mp_digit* ap = buf.data() + 1;
        Digits apart(static_cast<size_t>(n) + 1, 0);
        // A right shift may write one digit lower, the mirror image of the left shift, because it
        // can consume digits from the bottom up.
        mp_digit* rp = offset == 2 ? apart.data() : buf.data() + 1 - offset;
        const mp_digit out = mpd_rshift(rp, ap, n, s);
        value(rp, n, got);
        mpz_fdiv_q_2exp(want, za, static_cast<mp_bitcnt_t>(s));
        // The bits dropped at the bottom come back unshifted: 5 shifted right by 1 gives 2, and
        // the returned digit is 1.
        mpz_fdiv_r_2exp(low, za, static_cast<mp_bitcnt_t>(s));
        EXPECT_EQ(mpz_cmp(got, want), 0) << "rshift n " << n << " s " << s << " offset " << offset;
        EXPECT_EQ(mpz_cmp_ui(low.v, out), 0) << "rshift out n " << n << " s " << s;
      }
    }
  }
}

TEST(Digits, CompareCopyZeroAndLength) {
  Pool pool;
  for (int32_t n : kLengths) {
    Mpz za, zb;
    pool.take(za, n);
    mpz_set(zb, za);
    // Flipping one random bit makes the operands differ in a single digit, which may be the
    // lowest; otherwise they stay equal. Length zero has no bit to flip.
    if (n > 0 && pool.ops.below(2)) mpz_combit(zb, pool.ops.below(static_cast<unsigned long>(n) * DIGIT_BIT));
    Digits a = digits(za, n), b = digits(zb, n);
    const int want = mpz_cmp(za, zb);
    EXPECT_EQ(mpd_cmp(a.data(), b.data(), n), (want > 0) - (want < 0)) << "n " << n;
    EXPECT_EQ(mpd_cmp(a.data(), a.data(), n), 0);
    // Adding 30 before the division rounds bits up to digits, so 31 bits give 1 and 32 give 2. GMP
    // counts one bit for zero, and the last factor turns that case into 0.
    EXPECT_EQ(mpd_normalized(a.data(), n), static_cast<int32_t>((mpz_sizeinbase(za, 2) + 30) / 31) * (mpz_sgn(za.v) != 0));
    // An overlapping copy one digit up keeps every digit.
    Digits buf(a);
    buf.push_back(0);
    // Copying upward in ascending order would spread digit 0 over the whole array, so the overlap
    // needs the other direction.
    mpd_copy(buf.data() + 1, buf.data(), n);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(buf[static_cast<size_t>(i) + 1], a[static_cast<size_t>(i)]);
    mpd_zero(a.data(), n);
    EXPECT_EQ(mpd_normalized(a.data(), n), 0);
    EXPECT_EQ(a[static_cast<size_t>(n)], 0x5A5A5A5Au);
  }
}

TEST(Digits, DivisionByOneDigit) {
  Pool pool;
  const mp_digit divisors[] = {1, 2, 3, 7, 10, 1000000000, 0x40000000, 0x7FFFFFFE, MP_MASK, 65537, 2147483629};
  for (int32_t n : kLengths) {
    for (mp_digit d : divisors) {
      for (int i = 0; i < 2; ++i) {
        Mpz za, q, r, got;
        pool.take(za, n);
        // The first round takes the listed divisor, the second a random one from 1 to MP_MASK, so
        // zero never reaches the divider.
        const mp_digit dv = i == 0 ? d : static_cast<mp_digit>(pool.ops.below(MP_MASK) + 1);
        // One divider serves both placements and mpd_mod_1, so the routines must leave it
        // reusable.
        const mpd_divider divider(dv);
        mpz_fdiv_qr_ui(q, r, za, dv);
        for (bool in_place : {false, true}) {
          Digits a = digits(za, n), out(a.size(), 0x99);
          out.back() = a.back();
          mp_digit* qp = in_place ? a.data() : out.data();
          const mp_digit rem = mpd_divrem_1(qp, a.data(), n, divider);
          value(qp, n, got);
          EXPECT_EQ(mpz_cmp(got, q), 0) << "divrem_1 n " << n << " d " << dv;
          EXPECT_EQ(mpz_cmp_ui(r.v, rem), 0) << "divrem_1 n " << n << " d " << dv;
          EXPECT_EQ(qp[n], 0x5A5A5A5Au);
        }
        // A divisor of 1 goes through mpd_divrem_1 but not through mpd_mod_1.
        if (dv >= 2) {
          Digits a = digits(za, n);
          EXPECT_EQ(mpz_cmp_ui(r.v, mpd_mod_1(a.data(), n, divider)), 0) << "mod_1 n " << n << " d " << dv;
        }
      }
    }
  }
}

}  // namespace
