// Reading numbers from text: accepted forms, every error, stop characters and
// random values in every radix against GMP.
#include "tests/mp_radix/radix_support.h"

namespace {

TEST(Reader, AcceptedForms) {
  struct Row {
    const char* text;
    uint16_t radix;
    const char* decimal;
  } rows[] = {
      {" \t+00123", 10, "123"},
      {"-0", 10, "0"},
      {"  -000", 10, "0"},
      {"-12", 10, "-12"},
      {"\t -7", 10, "-7"},
      {"ff", 16, "255"},
      {"FF", 16, "255"},
      {"fF", 16, "255"},
      {"-Zz", 36, "-1295"},
      {"101", 2, "5"},
      {"777", 8, "511"},
      {"123456789", 10, "123456789"},                        // one chunk
      {"1000000000", 10, "1000000000"},                      // one chunk and one digit
      {"123456789012345678", 10, "123456789012345678"},      // two chunks
      {"1111111111111111111111111111111", 2, "2147483647"},  // one chunk and one digit
      {"10000000000000000000000000000000", 2, "2147483648"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    mp_number a;
    mp_read_radix(a, r.text, r.radix);
    EXPECT_TRUE(same_value(a, Mpz(r.decimal)));
  }
}

TEST(Reader, Errors) {
  const std::string bad_char = "s_mp_read_radix: invalid char in str";
  const std::string bad_syntax = "s_mp_read_radix: invalid number syntax";
  struct Row {
    const char* text;
    uint16_t radix;
    const std::string& message;
  } rows[] = {
      {"", 10, bad_char},     {"   ", 10, bad_char},  {"\t", 10, bad_char},
      {"12 ", 10, bad_char},  {"- 5", 10, bad_char},  {"1.5", 10, bad_char},
      {"1g", 16, bad_char},   {"12-", 10, bad_char},  {"-", 10, bad_syntax},
      {"+", 10, bad_syntax},  {"  -", 10, bad_syntax}, {"x12", 10, bad_syntax},
      {"g", 16, bad_syntax},  {"9", 8, bad_syntax},   {"2", 2, bad_syntax},
      {".5", 10, bad_syntax},
  };
  for (const Row& r : rows) {
    mp_number a;
    EXPECT_TRUE(raises([&] { mp_read_radix(a, r.text, r.radix); }, typeid(MPXBadArg), r.message))
        << '"' << r.text << "\" radix " << r.radix;
    EXPECT_TRUE(well_formed(a)) << r.text;
  }
  for (uint16_t radix : {0, 1, 37, 65535}) {
    mp_number a;
    mp_set(a, 5);
    EXPECT_TRUE(raises([&] { mp_read_radix(a, "1", radix); }, typeid(MPXRange),
                                 "s_mp_read_radix: radix out of range"));
    EXPECT_TRUE(same_value(a, Mpz("5"))) << "the number is not touched";
  }
  mp_number a;
  EXPECT_TRUE(raises([&] { mp_read_decimal(a, ""); }, typeid(MPXBadArg), bad_char));
  EXPECT_TRUE(raises([&] { mp_read_radix(a, nullptr, 10); }, typeid(MPXBadArg), bad_char));
}

TEST(Reader, ErrorKeepsTheChunksReadSoFar) {
  mp_number a;
  mp_set(a, 77);
  EXPECT_TRUE(raises([&] { mp_read_decimal(a, "1234567890123x4"); }, typeid(MPXBadArg),
                                "s_mp_read_radix: invalid char in str"));
  EXPECT_TRUE(same_value(a, Mpz("123456789")));
}

// Complete chunks enter the number in pairs: an error after an odd or an even
// number of them leaves every complete chunk, and the digits of a partial chunk none.
TEST(Reader, ErrorKeepsEveryCompleteChunk) {
  const std::string digits = "918273645192837465123456789987654321102938475564738291";
  for (size_t chunks = 0; chunks <= 5; ++chunks) {
    for (size_t partial : {0, 1, 8}) {
      const std::string read = digits.substr(0, 9 * chunks + partial);
      if (read.empty()) continue;  // a first character that is no digit: a syntax error
      mp_number a;
      EXPECT_TRUE(raises([&] { mp_read_decimal(a, read + "x1"); }, typeid(MPXBadArg),
                                    "s_mp_read_radix: invalid char in str"));
      const std::string kept = chunks == 0 ? "0" : digits.substr(0, 9 * chunks);
      EXPECT_TRUE(same_value(a, Mpz(kept.c_str()))) << read;
      EXPECT_TRUE(well_formed(a)) << read;
    }
  }
}

TEST(Reader, SignNotAllowed) {
  for (const char* text : {"-5", " +5"}) {
    mp_number a;
    const char* p = text;
    EXPECT_TRUE(raises([&] { s_mp_read_radix(a, p, 10, false, std::string_view("", 1)); }, typeid(MPXBadArg),
                                  "s_mp_read_radix: invalid number syntax (sign not allowed)"));
  }
  mp_number a;
  const char* p = "42";
  s_mp_read_radix(a, p, 10, false, std::string_view("", 1));
  EXPECT_TRUE(same_value(a, Mpz("42")));
}

TEST(Reader, StopSetEndsTheNumber) {
  const char* text = "12,-3ffx7;";
  const char* p = text;
  mp_number a;
  s_mp_read_radix(a, p, 10, true, ",");
  EXPECT_TRUE(same_value(a, Mpz("12")));
  EXPECT_EQ(p, text + 2) << "left at the stop character";
  ++p;
  // Stop characters are compared after folding to upper case, on both sides.
  s_mp_read_radix(a, p, 16, true, "x;");
  EXPECT_TRUE(same_value(a, Mpz("-1023")));
  EXPECT_EQ(*p, 'x');
  ++p;
  s_mp_read_radix(a, p, 10, true, ";");
  EXPECT_TRUE(same_value(a, Mpz("7")));
  EXPECT_EQ(*p, ';');
  // The first character is never a stop character.
  p = ",1";
  EXPECT_TRUE(raises([&] { s_mp_read_radix(a, p, 10, true, ","); }, typeid(MPXBadArg),
                                "s_mp_read_radix: invalid number syntax"));
  // A stop character that is a digit of the radix still counts as a digit first.
  p = "aA1";
  s_mp_read_radix(a, p, 16, true, "a");
  EXPECT_TRUE(same_value(a, Mpz("10")));
  EXPECT_EQ(*p, 'A');
  // A sign directly followed by a stop character has no digit.
  p = "-,";
  EXPECT_TRUE(raises([&] { s_mp_read_radix(a, p, 10, true, ","); }, typeid(MPXBadArg),
                                "s_mp_read_radix: invalid number syntax"));
}

// Reading a string, whose end is known, checks runs of digits eight characters at a
// time: a character that ends the run anywhere in such a block gives what reading
// the same characters through a pointer gives, value, exception and kept chunks.
TEST(Reader, StringsAgreeWithPointerReadsWhereverTheRunEnds) {
  for (uint16_t radix : {2, 3, 8, 10}) {
    for (size_t at = 0; at <= 20; ++at) {
      for (char end : {'/', ':', static_cast<char>('0' + radix), ' ', '\0', 'a'}) {
        std::string text;
        for (size_t i = 0; i < 21; ++i) text += static_cast<char>('0' + (7 * i + 3) % radix);
        text[at] = end;
        mp_number by_string(3), by_pointer(3);
        std::string string_error, pointer_error;
        try {
          mp_read_radix_astr(by_string, text, radix);
        } catch (const MPXError& e) {
          string_error = e.what();
        }
        try {
          const char* p = text.c_str();
          s_mp_read_radix(by_pointer, p, radix, true, std::string_view("", 1));
        } catch (const MPXError& e) {
          pointer_error = e.what();
        }
        EXPECT_EQ(string_error, pointer_error) << "radix " << radix << " at " << at << " '" << end << "'";
        Mpz want;
        to_mpz(by_pointer, want);
        EXPECT_TRUE(same_value(by_string, want)) << "radix " << radix << " at " << at << " '" << end << "'";
      }
    }
  }
}

TEST(Reader, RandomValuesInEveryRadix) {
  Operands ops;
  Mpz z;
  for (uint16_t radix = 2; radix <= 36; ++radix) {
    for (int digits : {1, 2, 3, 7, 40, 120}) {
      ops.any(z, digits, true);
      std::string text = mpz_text(z, radix);
      if (ops.below(2)) text = upper(text);
      mp_number a;
      mp_read_radix_astr(a, text, radix);
      EXPECT_TRUE(same_value(a, z)) << "radix " << radix << ": " << text;
    }
  }
}

}  // namespace
