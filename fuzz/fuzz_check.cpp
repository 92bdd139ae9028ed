// What the fuzz targets share: the failure report and the check against GMP.
#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

#include "mp/mp_base.h"

std::string printable(const std::string& text) {
  std::string out;
  // Unsigned, because a negative char would be promoted to int and print as FFFFFFxx rather than
  // two hex digits.
  for (unsigned char c : text) {
    // The backslash is escaped too, as \x5C, so literal text such as \x41 cannot be mistaken for
    // an escaped byte.
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

void fail(const std::string& what) {
  std::fprintf(stderr, "\n*** FINDING: %s\n", printable(what).c_str());
  std::fflush(stderr);
  std::abort();
}

void check_value(const mp_int& a, mpz_srcptr z, const std::string& what) {
  // Shape comes first, so a malformed record is reported as such, not as a wrong value.
  const std::string problem = shape_problem(a);
  if (!problem.empty()) fail(what + ": malformed result: " + problem);
  Mpz got;
  to_mpz(a, got);
  if (mpz_cmp(got, z) != 0) fail(what + ": got " + mpz_text(got) + ", expected " + mpz_text(z));
}
