// Conversions between Norvane numbers and GMP, for the tests, the fuzz targets and
// the benchmarks. The 31-bit digits, least significant first, are GMP's import and
// export format with one unused ("nail") bit per 32-bit word.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <string>

#include "mp/mp_base.h"

constexpr size_t NAIL_BITS = 32 - DIGIT_BIT;

inline void to_mpz(const mp_int& a, mpz_ptr z) {
  mpz_import(z, static_cast<size_t>(a.used), -1, sizeof(mp_digit), 0, NAIL_BITS, a.pdigits);
  if (a.sign) mpz_neg(z, z);
}

// a (initialised) := z.
inline void from_mpz(mpz_srcptr z, mp_int& a) {
  const int32_t digits = static_cast<int32_t>((mpz_sizeinbase(z, 2) + DIGIT_BIT - 1) / DIGIT_BIT);
  mp_zero(a);
  mp_grow(a, digits);  // exactly: tests rely on the array size this gives
  size_t count = 0;
  mpz_export(a.pdigits, &count, -1, sizeof(mp_digit), 0, NAIL_BITS, z);
  a.used = static_cast<int32_t>(count);
  a.sign = mpz_sgn(z) < 0 ? 1 : 0;
}

inline std::string mpz_text(mpz_srcptr z, int radix = 10) {
  std::string s(mpz_sizeinbase(z, radix) + 2, '\0');
  mpz_get_str(s.data(), radix, z);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

// The base-2 Fermat test computed by GMP: 2^(n-1) mod n == 1 for an odd n >= 3.
inline bool gmp_is_psp2(mpz_srcptr n) {
  if (mpz_cmp_ui(n, 3) < 0 || mpz_even_p(n)) return false;
  mpz_t e, two, r;
  mpz_inits(e, two, r, nullptr);
  mpz_sub_ui(e, n, 1);
  mpz_set_ui(two, 2);
  mpz_powm(r, two, e, n);
  const bool passes = mpz_cmp_ui(r, 1) == 0;
  mpz_clears(e, two, r, nullptr);
  return passes;
}
