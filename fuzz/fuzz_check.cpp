#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

#include "mp/mp_base.h"

Num::Num() { mp_init(v); }
Num::~Num() { mp_clear(v); }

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
