// Reading the integer fields of a search as the window reads them: a signed 32-bit
// integer with the run-time library's conversion error, and the divisor fields with
// their defaults and bounds (the console reads its divisor options the same way).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A field text that is not a signed 32-bit integer.
class InvalidIntegerText : public std::runtime_error {
 public:
  explicit InvalidIntegerText(const std::string& text);
};

// The text as a signed 32-bit integer: an optional sign and decimal digits, with
// blanks (spaces, tabs) allowed around them. Anything else, or a value outside
// the 32-bit range, raises InvalidIntegerText ("'%s' is not a valid integer value").
int32_t read_integer(const std::string& text);

// The value of a field with a default for the empty text, limited to lo..hi.
int32_t read_bounded_field(const std::string& text, int32_t empty_value, int32_t lo, int32_t hi);

// The divisor fields' default and bounds.
constexpr int32_t DEFAULT_LARGEST_DIVISOR = 10000;
constexpr int32_t LOWEST_LARGEST_DIVISOR = 1000;
constexpr int32_t HIGHEST_LARGEST_DIVISOR = 10000000;
constexpr int32_t SMALLEST_DIVISOR = 3;  // also the smallest divisor's default

// The largest small divisor of a run: 10000 for the empty text, limited to
// 1000..10,000,000 (the small-factor search caps it further at 32767).
int32_t read_largest_divisor(const std::string& text);
// The smallest small divisor of a run: 3 for the empty text, at least 3.
int32_t read_smallest_divisor(const std::string& text);
