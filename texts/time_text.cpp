// The elapsed time of a run in the general format with three significant digits.
#include "texts/time_text.h"

#include <charconv>
#include <system_error>

std::string general_format_3(double seconds, const std::string& decimal_separator) {
  // Scientific notation with two decimals rounds to 3 significant digits:
  // "d.dde±x". to_chars ignores the C locale, so the layout is fixed.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::scientific, 2);
  if (ec != std::errc()) return "";
  const std::string sci(buf, static_cast<size_t>(end - buf));
  const size_t e_at = sci.find('e');
  if (e_at == std::string::npos) return sci;  // inf or nan
  std::string mantissa;
  for (size_t i = 0; i < e_at; ++i) {
    if (sci[i] >= '0' && sci[i] <= '9') mantissa += sci[i];
  }
  const int exp10 = std::stoi(sci.substr(e_at + 1));

  // digits d1d2d3 without trailing zeros; the value is 0.d1d2d3 * 10^e.
  while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
  const int e = mantissa.empty() ? 1 : exp10 + 1;
  const int n = static_cast<int>(mantissa.size());

  std::string out;
  if (e >= -3 && e <= 3) {
    if (e <= 0) {
      out = "0";
      if (n > 0) out += decimal_separator + std::string(-e, '0') + mantissa;
    } else {
      for (int i = 0; i < e; ++i) out += i < n ? mantissa[i] : '0';
      if (n > e) out += decimal_separator + mantissa.substr(e);
    }
  } else {
    out = mantissa.substr(0, 1);
    if (n > 1) out += decimal_separator + mantissa.substr(1);
    out += 'E';
    out += std::to_string(e - 1);  // carries its "-" when negative
  }
  return out;
}

std::string time_text(double seconds, const std::string& decimal_separator) {
  return general_format_3(seconds, decimal_separator) + " s ";
}
