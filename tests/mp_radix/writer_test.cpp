// Writing numbers as text by the chunk method: fixed texts, flags, the size
// estimate, the bounded writer and random values in every radix against GMP.
#include <cstring>

#include "tests/mp_radix/radix_support.h"

namespace {

// a := the decimal value; mp_read_decimal is tested by the reader tests.
void set(mp_int& a, const char* decimal) {
  Mpz z(decimal);
  from_mpz(z, a);
}

// Each row sets the flags, writes one value and compares the whole text. 1000000000 and
// 1000000000000000000 have only zeros below the leading 1, so a conversion that dropped the
// leading zeros of a lower chunk would shorten them. 4611686018427387904 is 2^62, a 4 followed by
// fifteen zeros in radix 16.
TEST(Writer, FixedTexts) {
  struct Row {
    const char* decimal;
    uint16_t radix;
    bool show_plus, uppercase;
    const char* text;
  } rows[] = {
      {"0", 10, false, false, "0"},
      {"0", 10, true, false, "+0"},
      {"0", 2, false, false, "0"},
      {"5", 10, true, false, "+5"},
      {"-5", 10, false, false, "-5"},
      {"-5", 10, true, false, "-5"},
      {"255", 16, false, false, "ff"},
      {"255", 16, false, true, "FF"},
      {"-255", 16, true, true, "-FF"},
      {"35", 36, false, false, "z"},
      {"1000000000", 10, false, false, "1000000000"},
      {"1000000000000000000", 10, false, false, "1000000000000000000"},
      {"2147483648", 2, false, false, "10000000000000000000000000000000"},
      {"4611686018427387904", 16, false, false, "4000000000000000"},
  };
  for (const Row& r : rows) {
    // Lives for one row only: its destructor sets both flags to false, so no row inherits the
    // flags of the one before.
    OutputFlags flags(r.show_plus, r.uppercase);
    mp_number a;
    set(a, r.decimal);
    // Old content shows that the writer replaces the string instead of appending to it.
    std::string s = "old";
    mp_radix_astr(a, r.radix, s);
    EXPECT_EQ(s, r.text) << r.decimal << " radix " << r.radix;
    if (r.radix == 10) {
      mp_decimal(a, s);
      EXPECT_EQ(s, r.text);
    }
  }
  // An explicit plus choice overrides the flag.
  mp_number a;
  set(a, "7");
  std::string s;
  // The loop's flags are gone and mp_show_plus is false here, so the plus sign can only come from
  // the argument.
  s_mp_radix_astr(a, 10, true, s);
  EXPECT_EQ(s, "+7");
}

TEST(Writer, RadixOutOfRange) {
  for (uint16_t radix : {0, 1, 37}) {
    // Zero is tried as well as 5, so a short cut for zero may not skip the radix check.
    for (const char* value : {"0", "5"}) {
      mp_number a;
      set(a, value);
      std::string s = "old";
      EXPECT_TRUE(raises([&] { mp_radix_astr(a, radix, s); }, typeid(MPXRange),
                                   "mp_radix_size: radix out of range"));
      // The string is emptied even though the call throws; the old text does not survive.
      EXPECT_EQ(s, "");
      EXPECT_TRUE(raises([&] { mp_radix_size(a, radix); }, typeid(MPXRange),
                                   "mp_radix_size: radix out of range"));
      char buf[8];
      char* p = buf;
      // Room enough for either value, so the radix alone causes the exception, whose message also
      // covers a short maxlen.
      int32_t maxlen = 8;
      EXPECT_TRUE(raises([&] { s_mp_toradix_n(a, radix, false, p, maxlen); }, typeid(MPXRange),
                                   "s_mp_toradix_n: radix out of range or maxlen too small"));
    }
  }
}

TEST(Writer, RadixSize) {
  const std::string googol = std::string("1").append(100, '0');
  struct Row {
    const char* decimal;
    uint16_t radix;
    bool show_plus;
    int32_t size;
  } rows[] = {
      {googol.c_str(), 10, false, 102},  // 333 bits: 1 + 100 + 1
      {"255", 16, false, 4},
      {"255", 16, true, 5},
      {"-255", 16, false, 5},
      {"255", 2, false, 9},
      {"-255", 2, true, 10},
      {"0", 10, false, 2},
      {"0", 2, false, 1},
  };
  for (const Row& r : rows) {
    OutputFlags flags(r.show_plus, false);
    mp_number a;
    set(a, r.decimal);
    EXPECT_EQ(mp_radix_size(a, r.radix), r.size) << r.decimal;
  }
}

// The estimate is never below the text plus its NUL and at most one above.
TEST(Writer, RadixSizeBoundsTheText) {
  Operands ops;
  Mpz z;
  for (bool show_plus : {false, true}) {
    OutputFlags flags(show_plus, false);
    for (uint16_t radix = 2; radix <= 36; ++radix) {
      for (int digits : {1, 2, 5, 33, 200}) {
        ops.any(z, digits, true);
        mp_number a;
        from_mpz(z, a);
        std::string text = mpz_text(z, radix);
        // The GMP text already holds a minus sign; the 1 is the NUL, and a plus sign counts only
        // for values not below zero. For 255 in radix 16 without the flag, exact is 3 and the
        // estimate 4, the upper bound.
        int32_t exact = static_cast<int32_t>(text.size()) + 1 + (show_plus && mpz_sgn(z.v) >= 0);
        int32_t size = mp_radix_size(a, radix);
        EXPECT_GE(size, exact) << "radix " << radix << " " << text;
        EXPECT_LE(size, exact + 1) << "radix " << radix << " " << text;
      }
    }
  }
}

// maxlen counts the sign and the NUL, and when the text does not fit, the low digits are kept:
// 12345 with a plus and maxlen 4 gives "+45". Afterwards maxlen is reduced by the characters
// written without the NUL, as in 40 - 5 = 35, but for zero it stays as it was.
TEST(Writer, BoundedWriter) {
  struct Row {
    const char* decimal;
    uint16_t radix;
    bool plus;
    int32_t maxlen;
    const char* text;
    int32_t maxlen_after;
  } rows[] = {
      {"12345", 10, false, 2, "5", 1},
      {"12345", 10, false, 4, "345", 1},
      {"12345", 10, false, 6, "12345", 1},
      {"12345", 10, false, 40, "12345", 35},
      {"12345", 10, true, 4, "+45", 1},
      {"-12345", 10, false, 3, "-5", 1},
      {"-12345", 10, true, 7, "-12345", 1},
      {"0", 10, false, 2, "0", 2},
      {"0", 10, true, 3, "+0", 3},
      {"1000000000", 10, false, 11, "1000000000", 1},
      {"81985529216486895", 16, false, 5, "cdef", 1},   // 0x123456789abcdef
      {"81985529216486895", 16, false, 20, "123456789abcdef", 5},
      {"2147483648", 2, false, 3, "00", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.decimal) + " maxlen " + std::to_string(r.maxlen));
    mp_number a;
    set(a, r.decimal);
    char buf[64];
    // The buffer is longer than the largest maxlen, so a write past the limit hits a '#' and is
    // seen by the last check.
    std::memset(buf, '#', sizeof buf);
    char* p = buf;
    int32_t maxlen = r.maxlen;
    s_mp_toradix_n(a, r.radix, r.plus, p, maxlen);
    EXPECT_STREQ(buf, r.text);
    EXPECT_EQ(p, buf + std::strlen(r.text)) << "left at the NUL";
    EXPECT_EQ(maxlen, r.maxlen_after);
    for (int i = r.maxlen; i < 64; ++i) ASSERT_EQ(buf[i], '#') << "wrote past maxlen at " << i;
  }
}

// The bounded writer takes its scratch before it writes anything: when the heap
// refuses it (a long number), the buffer, str and maxlen are as they were.
TEST(Writer, BoundedWriterFailsBeforeWriting) {
  Mpz z;
  Operands ops;
  ops.uniform(z, 1000);
  mpz_neg(z, z);
  mp_number a;
  from_mpz(z, a);
  for (uint16_t radix : {10, 16}) {
    std::string buf(20000, '#');
    char* p = buf.data();
    int32_t maxlen = 20000;
    {
      // The number is built before the limit starts, so only the writer's own allocation can fail;
      // the closing brace lifts the limit for the second call.
      AllocLimit none(0);
      EXPECT_THROW(s_mp_toradix_n(a, radix, false, p, maxlen), MPXMemory);
    }
    EXPECT_EQ(p, buf.data());
    EXPECT_EQ(maxlen, 20000);
    EXPECT_EQ(buf, std::string(20000, '#'));
    // Reuses p and maxlen without setting them again, which works only because the failed call
    // left both alone.
    s_mp_toradix_n(a, radix, false, p, maxlen);
    EXPECT_EQ(std::string(buf.data()), mpz_text(z, radix));
  }
}

// The least maxlen is one digit, the NUL and the sign if there is one: 2 for "5", 3 for "+5", "-5"
// and "+0". Each row lies below that, and the buffer must keep its text.
TEST(Writer, BoundedWriterMaxlenTooSmall) {
  struct Row {
    const char* decimal;
    bool plus;
    int32_t maxlen;
  } rows[] = {{"5", false, 1}, {"5", false, 0}, {"5", true, 2}, {"-5", false, 2}, {"0", true, 2}};
  for (const Row& r : rows) {
    mp_number a;
    set(a, r.decimal);
    char buf[4] = "abc";
    char* p = buf;
    int32_t maxlen = r.maxlen;
    EXPECT_TRUE(raises([&] { s_mp_toradix_n(a, 10, r.plus, p, maxlen); }, typeid(MPXRange),
                                 "s_mp_toradix_n: radix out of range or maxlen too small"))
        << r.decimal << " maxlen " << r.maxlen;
    EXPECT_STREQ(buf, "abc");
  }
}

// Only the first n characters are reversed, in place: 2 turns "abcde" into "bacde". A count of 1
// or less changes nothing, and an odd count leaves the middle character where it is.
TEST(Writer, Reverse) {
  struct Row {
    int32_t n;
    const char* result;
  } rows[] = {{-1, "abcde"}, {0, "abcde"}, {1, "abcde"}, {2, "bacde"}, {4, "dcbae"}, {5, "edcba"}};
  for (const Row& r : rows) {
    char buf[] = "abcde";
    s_mp_reverse(buf, r.n);
    EXPECT_STREQ(buf, r.result) << r.n;
  }
}

TEST(Writer, ErrorStateWritesNothing) {
  mp_number a;
  set(a, "12345");
  std::string s = "old";
  // While the error is set, the calls return without throwing: the string comes back empty and the
  // size is 0. It is cleared before the checks, so that it does not reach later tests.
  mp_set_error(1);
  mp_decimal(a, s);
  int32_t size = mp_radix_size(a, 10);
  mp_set_error(0);
  EXPECT_EQ(s, "");
  EXPECT_EQ(size, 0);
}

// Chunk-method sizes in every radix, against GMP, and back through the reader.
TEST(Writer, RoundTripEveryRadix) {
  Operands ops;
  Mpz z;
  for (uint16_t radix = 2; radix <= 36; ++radix) {
    // The largest size here is the threshold itself; the divide-and-conquer tests start one digit
    // above it, so together they cover both sides of the switch.
    const int threshold = 5 * mp_radix_exponent[radix];
    for (int digits : {1, 2, 3, 9, threshold - 1, threshold}) {
      ops.any(z, digits, true);
      mp_number a, back;
      from_mpz(z, a);
      std::string s;
      mp_radix_astr(a, radix, s);
      EXPECT_EQ(s, mpz_text(z, radix)) << "radix " << radix << " digits " << digits;
      mp_read_radix_astr(back, s, radix);
      EXPECT_TRUE(same_value(back, z));
      EXPECT_TRUE(same_value(a, z)) << "the input is not changed";
    }
  }
}

}  // namespace
