// The time text and the reading of the integer fields.
#include <gtest/gtest.h>

#include <climits>

#include "texts/integer_field.h"
#include "texts/time_text.h"

// Runs tables of inputs against exact expected results for the time text, the plain integer reader
// and the bounded integer reader. The loops use EXPECT and print the input, so one wrong row does
// not hide the others. Unreadable text has to raise InvalidIntegerText from both readers.
TEST(TimeText, GeneralFormatWithThreeSignificantDigits) {
  struct Case {
    double seconds;
    const char* separator;
    const char* text;
  };
  // Rounding to three digits comes before the choice of form: 999.4 gives 999, but 999.7 rounds to
  // 1000 and so becomes 1E3. Likewise 0.00009996 rounds up to 0.0001 and stays in plain form,
  // while 0.000012 takes an exponent. The separator is a string because U+066B takes more than one
  // byte in UTF-8.
  const Case cases[] = {
      {0.5, ",", "0,5 s "},        {12.345, ",", "12,3 s "},     {123.4, ",", "123 s "},
      {999.7, ",", "1E3 s "},      {1234, ",", "1,23E3 s "},     {0.00012, ",", "0,00012 s "},
      {0.5, ".", "0.5 s "},        {12.345, ".", "12.3 s "},     {0, ".", "0 s "},
      {1, ".", "1 s "},            {10, ".", "10 s "},           {100, ".", "100 s "},
      {999.4, ".", "999 s "},      {1000, ".", "1E3 s "},        {12345678, ",", "1,23E7 s "},
      {0.001, ".", "0.001 s "},    {0.0009996, ".", "0.001 s "}, {0.00009996, ".", "0.0001 s "},
      {0.000012, ".", "1.2E-5 s "}, {0.0456, ".", "0.0456 s "},  {2.5, "\u066B", "2\u066B5 s "},
      {99.96, ".", "100 s "},      {9.996, ".", "10 s "},        {0.12345, ".", "0.123 s "},
  };
  for (const Case& c : cases) EXPECT_EQ(time_text(c.seconds, c.separator), c.text) << c.seconds;
}

TEST(IntegerField, ReadsSignedDecimalIntegers) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"0", 0},         {"500", 500},     {"-17", -17},   {"+42", 42},          {"007", 7},
      {" 12", 12},      {"12\t ", 12},    {"2147483647", INT32_MAX},          {"-2147483648", INT32_MIN},
      {"\t-3 ", -3},
  };
  for (const Case& c : cases) EXPECT_EQ(read_integer(c.text), c.value) << "'" << c.text << "'";
}

TEST(IntegerField, RejectsOtherTextsNamingThem) {
  for (const char* text : {"abc", "", " ", "-", "+", "12a", "1 2", "0x10", "$10", "2147483648", "-2147483649",
                           "99999999999999999999", "1.5", "1e3", "\u0661"}) {
    try {
      read_integer(text);
      // Reached only if nothing was thrown.
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const InvalidIntegerText& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST(IntegerField, BoundedFieldsTakeTheirDefaultAndLimits) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // The largest divisor: empty 10000, limited to 1000..10,000,000.
  const Case largest[] = {{"", 10000}, {"500", 1000}, {"-5", 1000}, {"1000", 1000}, {"32767", 32767},
                          {"20000000", 10000000}, {"10000000", 10000000}};
  // 500 is raised to 1000 and 20000000 cut to 10000000, without an error.
  for (const Case& c : largest) EXPECT_EQ(read_bounded_field(c.text, 10000, 1000, 10000000), c.value) << c.text;
  // The smallest divisor: empty 3, at least 3, no upper bound.
  const Case smallest[] = {{"", 3}, {"0", 3}, {"2", 3}, {"-9", 3}, {"5", 5}, {"40000", 40000},
                           {"2147483647", INT32_MAX}};
  for (const Case& c : smallest) EXPECT_EQ(read_bounded_field(c.text, 3, 3, INT32_MAX), c.value) << c.text;
  // Only empty text takes the default; text that is no number still raises.
  EXPECT_THROW(read_bounded_field("abc", 3, 3, INT32_MAX), InvalidIntegerText);
}
