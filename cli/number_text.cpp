// The console's one syntax of numbers.
#include "cli/number_text.h"

#include <charconv>
#include <cmath>

namespace {

// Only spaces and tabs go, so a newline at either end still makes the text unreadable. A
// blank-only text comes back empty, which each caller then refuses.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// a * 10^exponent of the digits `a`, exact, when it is whole and below 2^64.
std::optional<uint64_t> scaled(std::string digits, int64_t exponent) {
  // unsigned_value drops the point and counts it in the exponent: "2.50e1" arrives as "250" with
  // -1 and loses one zero to give 25, while "2.5e0" arrives as "25" with -1 and is refused for its
  // 5.
  for (; exponent < 0; ++exponent) {  // the fraction's digits must be zeros
    if (digits.empty() || digits.back() != '0') return std::nullopt;
    digits.pop_back();
  }
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;  // zero, whatever the power
  digits.erase(0, first);
  // With the leading zeros gone the number is at least 10^exponent, and 10^21 is beyond 64 bits.
  // What still overflows below this bound, such as 10^20, is caught by from_chars.
  if (exponent > 20) return std::nullopt;
  digits.append(static_cast<size_t>(exponent), '0');
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// base^power below 2^64, or nothing.
std::optional<uint64_t> power_of(uint64_t base, uint64_t power) {
  uint64_t value = 1;
  for (uint64_t i = 0; i < power; ++i) {
    // The division tests for overflow before the product can wrap, and a base of 0 must skip it.
    // From base 2 on, this return ends the loop within 64 rounds.
    if (base != 0 && value > UINT64_MAX / base) return std::nullopt;
    value *= base;
    // Without this, 1^k would go round k times, up to 2^64 - 1.
    if (value <= 1) break;  // 0^k and 1^k
  }
  return value;
}

// The digits at text[i..] as an integer below 2^64; i moves past them.
std::optional<uint64_t> digits_at(const std::string& text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i == start) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + i, value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::optional<uint64_t> unsigned_value(const std::string& text) {
  size_t i = 0;
  std::string digits;  // the mantissa's digits
  int64_t exponent = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) digits += text[i];
  if (digits.empty()) return std::nullopt;
  // The power form is read afresh from the start of the text, and nothing may follow it: "2^10"
  // gives 1024, "2^10e3" is refused.
  if (i < text.size() && text[i] == '^') {
    size_t at = 0;
    const std::optional<uint64_t> base = digits_at(text, at);
    ++at;  // past the '^'
    const std::optional<uint64_t> power = digits_at(text, at);
    if (!base || !power || at != text.size()) return std::nullopt;
    return power_of(*base, *power);
  }
  if (i < text.size() && text[i] == '.') {
    // Each fraction digit joins the mantissa and lowers the exponent by one: "2.5e10" becomes "25"
    // with 10 - 1 = 9.
    for (++i; i < text.size() && is_digit(text[i]); ++i, --exponent) digits += text[i];
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::optional<uint64_t> power = digits_at(text, i);
    if (!power || *power > 40) return std::nullopt;
    exponent += negative ? -static_cast<int64_t>(*power) : static_cast<int64_t>(*power);
  }
  if (i != text.size()) return std::nullopt;
  return scaled(digits, exponent);
}

}  // namespace

std::optional<uint64_t> read_unsigned_number(const std::string& text) { return unsigned_value(trimmed(text)); }

std::optional<int64_t> read_whole_number(const std::string& text) {
  std::string t = trimmed(text);
  const bool negative = !t.empty() && t[0] == '-';
  // One sign at most is removed, and the rest is not trimmed again, so "- 5" and "+-5" are
  // refused.
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
  const std::optional<uint64_t> magnitude = unsigned_value(t);
  // The limit is the same for both signs, so the negation below cannot overflow; -2^63 is
  // therefore refused.
  if (!magnitude || *magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  const int64_t value = static_cast<int64_t>(*magnitude);
  return negative ? -value : value;
}

std::optional<double> read_decimal_number(const std::string& text) {
  const std::string t = trimmed(text);
  double value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // from_chars stops quietly at the first character it cannot use, hence the check of end. It also
  // reads "inf" and "nan", which isfinite turns away.
  if (t.empty() || error != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string range_text(const std::string& lo, const std::string& hi) { return "from " + lo + " to " + hi; }
