// Numbers as every numeric option of the console takes them: one syntax for all,
// so that what --help shows for one option works for the next. A whole number is
// written in decimal digits, or as a mantissa with a power of ten ("2.5e10",
// "1E9"), or as a power ("10^10", "2^40"); blanks around it are ignored, and a
// leading sign is allowed where the option takes negative values. Its value must be
// whole ("2.5e0" is not). Seconds are decimal fractions ("0.5", "1e-3").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The whole number of `text` in -(2^63 - 1) .. 2^63 - 1, or nothing when the text
// is not one (or lies beyond).
std::optional<int64_t> read_whole_number(const std::string& text);
// The same without a sign, in 0 .. 2^64 - 1.
std::optional<uint64_t> read_unsigned_number(const std::string& text);
// A finite decimal number of seconds ("60", "0.25", "1e-3"), or nothing.
std::optional<double> read_decimal_number(const std::string& text);

// "from <lo> to <hi>": the one wording of a range in help lines and messages.
std::string range_text(const std::string& lo, const std::string& hi);
