// Reading the integer fields of the search window (the divisor bounds).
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
