// Division on 64-bit words against GMP: the reciprocals of the divisor's top words,
// the long division and the recursive division on word arrays with the patterns
// that reach their rare branches, and mp_divrem with the recursion at its default
// cutoff, deep (cutoff 2) and out of reach. Allocation failures leave every number
// as it was.
#include <gmp.h>
#include <gtest/gtest.h>

#include <vector>

#include "mp/internal/division.h"
#include "tests/mp_div/div_support.h"
#include "tests/support/gmp_oracle.h"

namespace {

using Words = std::vector<mp_word>;

void from_words(const Words& w, mpz_ptr z) { mpz_import(z, w.size(), -1, sizeof(mp_word), 0, 0, w.data()); }

Words to_words(mpz_srcptr z, size_t n) {
  Words w(n, 0);
  size_t count = 0;
  mpz_export(w.data(), &count, -1, sizeof(mp_word), 0, 0, z);
  return w;
}

const mp_word kTop = mp_word{1} << 63;
const mp_word kOnes = ~mp_word{0};

TEST(WordDivision, ReciprocalsOfTheTopWords) {
  Operands ops;
  Mpz r, v, random;
  std::vector<mp_word> tops = {kTop, kTop + 1, kOnes, kOnes - 1, 0xB504F333F9DE6484};
  std::vector<mp_word> nexts = {0, 1, kTop, kOnes, 0x123456789ABCDEF0};
  for (int i = 0; i < 20; ++i) {
    ops.exact_bits(random, 64);
    tops.push_back(mpz_getlimbn(random, 0));
    ops.exact_bits(random, 63 - static_cast<unsigned long>(i));
    nexts.push_back(mpz_getlimbn(random, 0));
  }
  for (mp_word d1 : tops) {
    for (mp_word d0 : nexts) {
      const Words d = {d0, d1};
      const mpw_div_inverse inv(d.data(), 2);
      // floor((2^128 - 1) / d1) - 2^64 and floor((2^192 - 1) / (d1 2^64 + d0)) - 2^64.
      mpz_set_ui(r, 0);
      mpz_setbit(r, 128);
      mpz_sub_ui(r, r, 1);
      mpz_tdiv_q(v, r, Mpz(std::to_string(d1).c_str()));
      mpz_clrbit(v, 64);
      EXPECT_EQ(mpz_get_ui(v), inv.inv_2by1) << std::hex << d1;
      Mpz dd;
      from_words(d, dd);
      mpz_set_ui(r, 0);
      mpz_setbit(r, 192);
      mpz_sub_ui(r, r, 1);
      mpz_tdiv_q(v, r, dd);
      mpz_clrbit(v, 64);
      EXPECT_EQ(mpz_get_ui(v), inv.inv_3by2) << std::hex << d1 << " " << d0;
    }
  }
}

// x / d on words by both divisions, against GMP.
void check_words(const Words& x_in, const Words& d, bool recursive) {
  const int32_t n = static_cast<int32_t>(d.size());
  const int32_t nx = static_cast<int32_t>(x_in.size());
  Mpz zx, zd, zq, zr, got;
  from_words(x_in, zx);
  from_words(d, zd);
  mpz_tdiv_qr(zq, zr, zx, zd);
  Words x = x_in, q(static_cast<size_t>(nx - n) + 1, 0x5A5A);
  const mpw_div_inverse inv(d.data(), n);
  if (recursive) {
    Words scratch(static_cast<size_t>(mpw_div_scratch(n)));
    mpw_div_recursive(q.data(), x.data(), nx, d.data(), n, inv, scratch.data());
  } else {
    mpw_div_basecase(q.data(), x.data(), nx, d.data(), n, inv);
  }
  EXPECT_EQ(q.back(), 0x5A5Au) << "wrote past the quotient";
  q.pop_back();
  from_words(q, got);
  EXPECT_EQ(mpz_cmp(got, zq), 0) << (recursive ? "recursive" : "long") << " nx " << nx << " n " << n;
  from_words(x, got);
  EXPECT_EQ(mpz_cmp(got, zr), 0) << (recursive ? "recursive" : "long") << " nx " << nx << " n " << n;
}

// Divisors of n words: the top bit alone, all ones, and random; dividends whose top
// n words are just below the divisor (quotient words of 2^64 - 1, the special
// estimate), copies of the divisor's top words (the three-by-two step's equal case)
// and random words.
TEST(WordDivision, LongAndRecursiveAgainstGmp) {
  Operands ops;
  Mpz z;
  for (uint16_t cutoff : {uint16_t{32}, uint16_t{2}, uint16_t{5}}) {
    Setting<uint16_t> setting(mp_recdiv_cutoff, cutoff);
    for (int32_t n : {1, 2, 3, 5, 8, 16, 17, 23, 40, 64}) {
      for (int form = 0; form < 3; ++form) {
        Words d(static_cast<size_t>(n), 0);
        if (form == 0) d.back() = kTop;
        if (form == 1) std::fill(d.begin(), d.end(), kOnes);
        if (form == 2) {
          ops.exact_bits(z, static_cast<unsigned long>(64 * n));
          d = to_words(z, static_cast<size_t>(n));
        }
        for (int32_t extra : {1, 2, n / 2 + 1, n, n + 1, 2 * n + 3}) {
          const int32_t nx = n + extra;
          for (int shape = 0; shape < 3; ++shape) {
            Words x(static_cast<size_t>(nx), 0);
            ops.uniform(z, static_cast<int>((64 * nx) / 31));
            Words random = to_words(z, static_cast<size_t>(nx) + 3);
            std::copy(random.begin(), random.begin() + nx, x.begin());
            if (shape == 1) {  // top words: D - 1, the largest allowed
              Mpz top;
              from_words(d, top);
              mpz_sub_ui(top, top, 1);
              Words t = to_words(top, static_cast<size_t>(n));
              std::copy(t.begin(), t.end(), x.end() - n);
            }
            if (shape == 2 && n >= 2) {  // every window starts with the divisor's top two words
              for (int32_t i = nx - 2; i >= 1; i -= 2) {
                x[static_cast<size_t>(i)] = d[static_cast<size_t>(n) - 1];
                x[static_cast<size_t>(i) - 1] = d[static_cast<size_t>(n) - 2];
              }
              x.back() = 0;
            }
            // The top n words must be below D.
            Mpz top, dd;
            from_words(Words(x.end() - n, x.end()), top);
            from_words(d, dd);
            if (mpz_cmp(top, dd) >= 0) x.back() = 0;
            check_words(x, d, false);
            check_words(x, d, true);
          }
        }
      }
    }
  }
}

// mp_divrem against GMP around the recursion's entry, with the recursion at its
// default cutoff, ending in one-word divisors (cutoff 2), and out of reach.
TEST(WordDivision, DivremAtEveryCutoff) {
  Operands ops;
  const std::pair<int, int> shapes[] = {{66, 33}, {67, 34}, {100, 35}, {129, 64}, {400, 130}, {1000, 999},
                                        {2049, 1000}, {1500, 70}, {5, 3}, {70, 2}};
  for (uint16_t cutoff : {uint16_t{32}, uint16_t{2}, uint16_t{65535}}) {
    Setting<uint16_t> setting(mp_recdiv_cutoff, cutoff);
    for (auto [adigits, bdigits] : shapes) {
      for (int trial = 0; trial < 3; ++trial) {
        Mpz za, zb, zq, zr;
        ops.any(za, adigits, true);
        ops.any(zb, bdigits, true);
        mpz_tdiv_qr(zq, zr, za, zb);
        mp_number a, b, q, r;
        from_mpz(za, a);
        from_mpz(zb, b);
        mp_divrem(a, b, &q, &r);
        EXPECT_TRUE(same_value(q, zq)) << "cutoff " << cutoff << ", " << adigits << " / " << bdigits;
        EXPECT_TRUE(same_value(r, zr)) << "cutoff " << cutoff << ", " << adigits << " / " << bdigits;
      }
    }
  }
}

// Every allocation of a division fails in turn: each failure raises MPXMemory and
// leaves the operands and both outputs with their old values, also when an output
// is an operand.
TEST(WordDivision, AllocationFailuresLeaveEveryNumber) {
  Operands ops;
  const std::pair<int, int> shapes[] = {{30, 7}, {700, 300}, {900, 100}};
  for (auto [adigits, bdigits] : shapes) {
    for (int alias = 0; alias < 3; ++alias) {
      Mpz za, zb, zq, zr, zold;
      ops.uniform(za, adigits);
      ops.uniform(zb, bdigits);
      mpz_neg(zb, zb);
      mpz_set_si(zold, -12345);
      mpz_tdiv_qr(zq, zr, za, zb);
      bool done = false;
      int failures = 0;
      for (int64_t limit = 0; limit < 100 && !done; ++limit) {
        mp_number a, b, q, r;
        from_mpz(za, a);
        from_mpz(zb, b);
        from_mpz(zold, q);
        from_mpz(zold, r);
        mp_int* qp = alias == 1 ? &a.v : &q.v;  // quotient over the dividend
        mp_int* rp = alias == 2 ? &b.v : &r.v;  // remainder over the divisor
        try {
          AllocLimit cap(limit);
          mp_divrem(a, b, qp, rp);
          done = true;
        } catch (const MPXMemory&) {
          ++failures;
          EXPECT_TRUE(same_value(a, za)) << adigits << " / " << bdigits << " limit " << limit;
          EXPECT_TRUE(same_value(b, zb)) << adigits << " / " << bdigits << " limit " << limit;
          EXPECT_TRUE(same_value(q, zold)) << adigits << " / " << bdigits << " limit " << limit;
          EXPECT_TRUE(same_value(r, zold)) << adigits << " / " << bdigits << " limit " << limit;
          continue;
        }
        EXPECT_TRUE(same_value(*qp, zq)) << adigits << " / " << bdigits;
        EXPECT_TRUE(same_value(*rp, zr)) << adigits << " / " << bdigits;
      }
      EXPECT_TRUE(done);
      if (adigits > 100) {
        EXPECT_GT(failures, 0) << "the scratch comes from the heap";
      }
    }
  }
}

}  // namespace
