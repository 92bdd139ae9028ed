// Writing long numbers by divide and conquer: powers of ten and their neighbours,
// agreement with the chunk method in every radix, long texts against GMP, and
// allocation failures midway.
#include <vector>

#include "mp/internal/radix_dc.h"
#include "tests/mp_radix/radix_support.h"

namespace {

std::string decimal_of(mpz_srcptr z) {
  mp_number a;
  from_mpz(z, a);
  std::string s;
  mp_decimal(a, s);
  return s;
}

// head followed by k copies of c.
std::string head_and_run(const char* head, size_t k, char c) {
  std::string s(head);
  s.append(k, c);
  return s;
}

// The chunk method's text of a, through the bounded writer.
std::string chunk_text(const mp_int& a, uint16_t radix, bool plus) {
  int32_t size = mp_radix_size(a, radix) + 16;
  std::vector<char> buf(static_cast<size_t>(size));
  char* p = buf.data();
  s_mp_toradix_n(a, radix, plus, p, size);
  return std::string(buf.data(), p);
}

TEST(DcWriter, PowersOfTenAndTheirPredecessors) {
  // 420 decimal digits is where radix 10 leaves the chunk method; 512 digits is a
  // top power itself, so 10^512 - 1 has a zero quotient at the top level.
  for (unsigned long k : {420ul, 421ul, 511ul, 512ul, 513ul, 777ul, 1023ul, 1024ul, 1025ul, 2048ul, 3001ul}) {
    SCOPED_TRACE("k = " + std::to_string(k));
    Mpz z;
    mpz_ui_pow_ui(z, 10, k);
    EXPECT_EQ(decimal_of(z), head_and_run("1", k, '0'));
    mpz_neg(z, z);
    EXPECT_EQ(decimal_of(z), head_and_run("-1", k, '0'));
    mpz_neg(z, z);
    mpz_sub_ui(z, z, 1);
    EXPECT_EQ(decimal_of(z), std::string(k, '9'));
  }
}

TEST(DcWriter, InnerZerosAreWritten) {
  Mpz z;
  mpz_ui_pow_ui(z, 10, 1000);
  mpz_add_ui(z, z, 1);
  EXPECT_EQ(decimal_of(z), head_and_run("1", 999, '0') + "1");
  // Zero blocks at several levels: 10^2000 + 10^700 + 10^5.
  Mpz part;
  mpz_ui_pow_ui(z, 10, 2000);
  mpz_ui_pow_ui(part, 10, 700);
  mpz_add(z, z, part);
  mpz_add_ui(z, z, 100000);
  EXPECT_EQ(decimal_of(z), head_and_run("1", 1299, '0') + head_and_run("1", 694, '0') + "100000");
}

// Just above the threshold the divide-and-conquer text equals the chunk text.
TEST(DcWriter, AgreesWithTheChunkMethodInEveryRadix) {
  Operands ops;
  Mpz z;
  for (uint16_t radix = 2; radix <= 36; ++radix) {
    int32_t k = 0;
    if (is_pow2_32(mp_radix_power[radix], k)) continue;  // those take the chunk method up to 65000 characters
    const int threshold = 5 * mp_radix_exponent[radix];
    for (int digits : {threshold + 1, threshold + 17}) {
      ops.any(z, digits, true);
      mp_number a;
      from_mpz(z, a);
      for (bool plus : {false, true}) {
        std::string s;
        s_mp_radix_astr(a, radix, plus, s);
        EXPECT_EQ(s, chunk_text(a, radix, plus)) << "radix " << radix << " digits " << digits;
        std::string expected = plus && mpz_sgn(z.v) >= 0 ? "+" : "";
        expected += mpz_text(z, radix);
        EXPECT_EQ(s, expected) << "radix " << radix << " digits " << digits;
      }
    }
  }
}

// The method itself works for short numbers too, whose top level lies at or below
// the blocks it writes directly.
TEST(DcWriter, ShortNumbersInEveryRadix) {
  Operands ops;
  Mpz z;
  for (uint16_t radix = 2; radix <= 36; ++radix) {
    for (int digits : {1, 2, 3, 5, 9}) {
      ops.any(z, digits, true);
      if (mpz_sgn(z.v) == 0) continue;
      mp_number a;
      from_mpz(z, a);
      std::string s;
      s_mp_radix_astr_dc(a, radix, false, s, mp_radix_size(a, radix) + 16);
      EXPECT_EQ(s, mpz_text(z, radix)) << "radix " << radix << " digits " << digits;
    }
    mp_number one;
    mp_set(one, 1);
    std::string s;
    s_mp_radix_astr_dc(one, radix, false, s, mp_radix_size(one, radix) + 16);
    EXPECT_EQ(s, "1") << "radix " << radix;
  }
}

TEST(DcWriter, Uppercase) {
  Operands ops;
  Mpz z;
  ops.uniform(z, 200);
  mpz_neg(z, z);
  mp_number a;
  from_mpz(z, a);
  for (uint16_t radix : {11, 36}) {
    OutputFlags flags(false, true);
    std::string s;
    mp_radix_astr(a, radix, s);
    EXPECT_EQ(s, upper(mpz_text(z, radix)));
  }
}

// Texts longer than 65000 characters take the divide-and-conquer method in every
// radix, powers of two included; write them and read them back.
TEST(DcWriter, LongTextsRoundTrip) {
  Operands ops;
  Mpz z;
  struct Row {
    uint16_t radix;
    int digits;
  } rows[] = {{2, 2200}, {8, 6400}, {10, 7000}, {3, 3500}};
  for (const Row& r : rows) {
    ops.any(z, r.digits, true);
    mp_number a, back;
    from_mpz(z, a);
    std::string s;
    mp_radix_astr(a, r.radix, s);
    ASSERT_GT(mp_radix_size(a, r.radix) + 16, 65000);
    EXPECT_EQ(s, mpz_text(z, r.radix)) << "radix " << r.radix;
    mp_read_radix_astr(back, s, r.radix);
    EXPECT_TRUE(same_value(back, z)) << "radix " << r.radix;
  }
}

// Every allocation of a conversion may fail: the failure reaches the caller as
// MPXMemory, nothing leaks, and the next conversion works.
TEST(DcWriter, AllocationFailureMidway) {
  Operands ops;
  Mpz z;
  ops.uniform(z, 50);
  mp_number a;
  from_mpz(z, a);
  const std::string expected = mpz_text(z, 10);
  bool completed = false;
  // Every early allocation, then a sample of the later ones.
  for (int64_t limit = 0; limit < 100000 && !completed; limit += limit < 40 ? 1 : 17) {
    std::string s;
    try {
      AllocLimit failing(limit);
      mp_decimal(a, s);
      completed = true;
      EXPECT_EQ(s, expected);
    } catch (const MPXMemory&) {
    }
  }
  EXPECT_TRUE(completed);
  std::string s;
  mp_decimal(a, s);
  EXPECT_EQ(s, expected);
}

}  // namespace
