// The reader's divide-and-conquer conversion against GMP: long texts in every radix
// with the cutoff at its default, low enough to split down to single word groups,
// and out of reach (the chunk method alone); an error midway keeps the complete
// chunks before it; allocation failures leave the number zero and well formed.
#include <gtest/gtest.h>

#include <string>

#include "tests/mp_radix/radix_support.h"

namespace {

const int32_t kCutoffs[] = {200, 1, 3, 57, INT32_MAX};

// Texts of the lengths where the split moves: around multiples of a word group and
// of its doubles, in digits of the radix.
std::vector<int> lengths_around_splits(uint16_t radix) {
  int e = 0;
  for (unsigned long long p = 1; p <= ~0ull / radix; p *= radix) ++e;
  std::vector<int> n = {1, e - 1, e, e + 1, 2 * e, 2 * e + 1};
  for (int k : {4, 16, 64}) {
    n.push_back(k * e - 1);
    n.push_back(k * e + 1);
  }
  n.push_back(3000);
  return n;
}

TEST(DcReader, EveryRadixAndCutoffAgainstGmp) {
  Operands ops;
  Mpz z;
  for (int32_t cutoff : kCutoffs) {
    Setting<int32_t> setting(mp_read_dc_cutoff, cutoff);
    for (uint16_t radix = 2; radix <= 36; ++radix) {
      for (int chars : lengths_around_splits(radix)) {
        // A random text of that many characters: its value has about that many digits.
        std::string text;
        for (int i = 0; i < chars; ++i) {
          const unsigned long v = ops.below(4) == 0 ? radix - 1 : ops.below(radix);
          text += "0123456789abcdefghijklmnopqrstuvwxyz"[v];
        }
        if (ops.below(3) == 0) text.replace(0, std::min<size_t>(text.size(), 40), std::min<size_t>(text.size(), 40), '0');
        if (ops.below(2)) text = upper(text);
        mpz_set_str(z, text.c_str(), radix);
        mp_number a;
        mp_read_radix_astr(a, text, radix);
        ASSERT_TRUE(same_value(a, z)) << "cutoff " << cutoff << " radix " << radix << " chars " << chars;
        mp_read_radix_astr(a, "-" + text, radix);
        mpz_neg(z, z);
        ASSERT_TRUE(same_value(a, z)) << "cutoff " << cutoff << " radix " << radix << " chars " << chars;
      }
    }
  }
}

TEST(DcReader, LongDecimalTextsAgainstGmp) {
  Operands ops;
  for (int32_t cutoff : kCutoffs) {
    Setting<int32_t> setting(mp_read_dc_cutoff, cutoff);
    for (int digits : {2000, 9999, 50000}) {
      Mpz z;
      ops.any(z, digits, true);
      const std::string text = mpz_text(z);
      mp_number a;
      mp_read_decimal(a, text);
      EXPECT_TRUE(same_value(a, z)) << "cutoff " << cutoff << " digits " << digits;
    }
  }
}

// An error after a long run of digits: the number holds the complete chunks of nine
// digits before it, however the run is converted.
TEST(DcReader, ErrorKeepsTheCompleteChunksOfALongRun) {
  Operands ops;
  for (int32_t cutoff : kCutoffs) {
    Setting<int32_t> setting(mp_read_dc_cutoff, cutoff);
    for (size_t run : {size_t{4000}, size_t{4004}, size_t{40000}}) {
      Mpz z;
      ops.uniform(z, static_cast<int>(run / 9 * 4));
      const std::string digits = mpz_text(z).substr(0, run);
      mp_number a;
      EXPECT_TRUE(raises([&] { mp_read_decimal(a, digits + "x" + digits); }, typeid(MPXBadArg),
                         "s_mp_read_radix: invalid char in str"));
      EXPECT_TRUE(same_value(a, Mpz(digits.substr(0, run / 9 * 9).c_str()))) << "cutoff " << cutoff;
    }
  }
}

// Each allocation of a long read fails in turn: the failure is an MPXMemory from the
// number's growth or from the scratch, and the number is left zero.
TEST(DcReader, AllocationFailuresLeaveZero) {
  Operands ops;
  Mpz z;
  ops.uniform(z, 3000);
  const std::string text = mpz_text(z);
  bool done = false;
  for (int64_t limit = 0; limit < 50 && !done; ++limit) {
    mp_number a(7);
    try {
      AllocLimit cap(limit);
      mp_read_decimal(a, text);
      done = true;
    } catch (const MPXMemory& e) {
      const std::string what = e.what();
      EXPECT_TRUE(what == "mp_grow: realloc" || what == "mp_init_prim: alloc") << what;
      EXPECT_TRUE(same_value(a, Mpz("0"))) << "limit " << limit;
      continue;
    }
    EXPECT_TRUE(same_value(a, z));
  }
  EXPECT_TRUE(done);
}

}  // namespace
