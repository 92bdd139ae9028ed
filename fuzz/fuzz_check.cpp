#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mp/mp_base.h"

Num::Num() { mp_init(v); }
Num::~Num() { mp_clear(v); }

void to_mpz(const mp_int& a, mpz_ptr z) {
  mpz_import(z, static_cast<size_t>(a.used), -1, sizeof(mp_digit), 0, 1, a.pdigits);
  if (a.sign) mpz_neg(z, z);
}

void from_mpz(mpz_srcptr z, mp_int& a) {
  const size_t count = (mpz_sizeinbase(z, 2) + DIGIT_BIT - 1) / DIGIT_BIT;
  std::vector<mp_digit> digits(count + 1);
  size_t written = 0;
  mpz_export(digits.data(), &written, -1, sizeof(mp_digit), 0, 1, z);
  mp_zero(a);
  mp_grow(a, static_cast<int32_t>(written));
  for (size_t i = 0; i < written; ++i) a.pdigits[i] = digits[i];
  a.used = static_cast<int32_t>(written);
  a.sign = mpz_sgn(z) < 0 ? 1 : 0;
  mp_clamp(a);
}

std::string mpz_text(mpz_srcptr z, int radix) {
  std::string s(mpz_sizeinbase(z, radix) + 2, '\0');
  mpz_get_str(s.data(), radix, z);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

std::string shape_problem(const mp_int& a) {
  if (a.magic != MP_MAGIC) return "magic is not set";
  if (a.used < 0 || a.used > a.alloc) return "used " + std::to_string(a.used) + " alloc " + std::to_string(a.alloc);
  if (a.alloc > 0 && !a.pdigits) return "no digit array";
  for (int32_t i = 0; i < a.alloc; ++i) {
    if (a.pdigits[i] > MP_MASK) return "digit " + std::to_string(i) + " above 2^31";
    if (i >= a.used && a.pdigits[i] != 0) return "non-zero digit " + std::to_string(i) + " above used";
  }
  if (a.used > 0 && a.pdigits[a.used - 1] == 0) return "leading zero digit";
  if (a.used == 0 && a.sign != 0) return "negative zero";
  if (a.sign > 1) return "sign " + std::to_string(a.sign);
  return "";
}

std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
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
  const std::string problem = shape_problem(a);
  if (!problem.empty()) fail(what + ": malformed result: " + problem);
  Mpz got;
  to_mpz(a, got);
  if (mpz_cmp(got, z) != 0) fail(what + ": got " + mpz_text(got) + ", expected " + mpz_text(z));
}
