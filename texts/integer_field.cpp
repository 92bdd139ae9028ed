// The integer fields of a search, read as the window reads them.
#include "texts/integer_field.h"

#include <algorithm>

// Turns the text of a field into a 32-bit integer, or throws InvalidIntegerText with the text
// quoted. The two divisor readers go through read_bounded_field, which puts a default in place of
// an empty field and moves a value outside the bounds to the nearest one.
InvalidIntegerText::InvalidIntegerText(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

int32_t read_integer(const std::string& text) {
  size_t i = 0;
  size_t end = text.size();
  while (i < end && is_blank(text[i])) ++i;
  while (end > i && is_blank(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == end) throw InvalidIntegerText(text);
  int64_t value = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') throw InvalidIntegerText(text);
    value = value * 10 + (text[i] - '0');
    // Checking after each digit keeps the next multiplication from overflowing. The one extra
    // value admitted is needed for -2147483648; without the minus sign it is refused below.
    if (value > int64_t{INT32_MAX} + 1) throw InvalidIntegerText(text);
  }
  if (negative) value = -value;
  if (value > INT32_MAX) throw InvalidIntegerText(text);
  return static_cast<int32_t>(value);
}

int32_t read_bounded_field(const std::string& text, int32_t empty_value, int32_t lo, int32_t hi) {
  // Only a field with no characters takes the default; one of blanks alone reaches read_integer
  // and throws.
  const int32_t value = text.empty() ? empty_value : read_integer(text);
  return std::clamp(value, lo, hi);
}

int32_t read_largest_divisor(const std::string& text) {
  return read_bounded_field(text, DEFAULT_LARGEST_DIVISOR, LOWEST_LARGEST_DIVISOR, HIGHEST_LARGEST_DIVISOR);
}

int32_t read_smallest_divisor(const std::string& text) {
  return read_bounded_field(text, SMALLEST_DIVISOR, SMALLEST_DIVISOR, INT32_MAX);
}
