// The bridge between the library's numbers and GMP's.
#include "tests/support/mp_gmp.h"

// Converts between digit arrays and GMP integers, setting the sign separately because mpz_import
// and mpz_export handle magnitudes only. The Fermat and Carmichael functions work on GMP integers
// alone.
void to_mpz(const mp_int& a, mpz_ptr z) {
  mpz_import(z, static_cast<size_t>(a.used), -1, sizeof(mp_digit), 0, NAIL_BITS, a.pdigits);
  if (a.sign) mpz_neg(z, z);
}

void from_mpz(mpz_srcptr z, mp_int& a) {
  // Rounds up: 32 bits need two 31-bit digits. Zero still gets one, as mpz_sizeinbase gives 1 for
  // it, while mpz_export then reports a count of 0.
  const int32_t digits = static_cast<int32_t>((mpz_sizeinbase(z, 2) + DIGIT_BIT - 1) / DIGIT_BIT);
  mp_zero(a);
  mp_grow(a, digits);
  size_t count = 0;
  mpz_export(a.pdigits, &count, -1, sizeof(mp_digit), 0, NAIL_BITS, z);
  a.used = static_cast<int32_t>(count);
  a.sign = mpz_sgn(z) < 0 ? 1 : 0;
}

bool equals_mpz(const mp_int& a, mpz_srcptr z) {
  Mpz t;
  to_mpz(a, t);
  return mpz_cmp(t, z) == 0;
}

std::string mpz_text(mpz_srcptr z, int radix) {
  // Two extra places hold a minus sign and the terminator; the size may be one too large, so the
  // text is cut at its terminator.
  std::string s(mpz_sizeinbase(z, radix) + 2, '\0');
  mpz_get_str(s.data(), radix, z);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

bool gmp_is_psp2(mpz_srcptr n) {
  if (mpz_cmp_ui(n, 3) < 0 || mpz_even_p(n)) return false;
  Mpz e, two, r;
  mpz_sub_ui(e.v, n, 1);
  mpz_set_ui(two, 2);
  mpz_powm(r, two, e, n);
  return mpz_cmp_ui(r.v, 1) == 0;
}

uint64_t gmp_fermat_residue(mpz_srcptr n) {
  if (mpz_cmp_ui(n, 3) < 0 || mpz_even_p(n)) return 0;
  Mpz e, two, r;
  mpz_sub_ui(e.v, n, 1);
  mpz_set_ui(two, 2);
  mpz_powm(r, two, e, n);
  // Leaves at most 64 bits, so the export fits in low; for zero it writes nothing and low stays 0.
  mpz_fdiv_r_2exp(r, r, 64);
  uint64_t low = 0;
  mpz_export(&low, nullptr, -1, sizeof low, 0, 0, r.v);
  return low;
}

void next_chernick_carmichael(mpz_ptr k, mpz_ptr n) {
  Mpz a, b, c;
  for (;;) {
    // Stepping before testing makes a repeated call move on; from k = 0 it stops at 1 with 7 * 13
    // * 19 = 1729.
    mpz_add_ui(k, k, 1);
    mpz_mul_ui(a, k, 6);
    mpz_add_ui(a, a, 1);
    mpz_mul_ui(b, k, 12);
    mpz_add_ui(b, b, 1);
    mpz_mul_ui(c, k, 18);
    mpz_add_ui(c, c, 1);
    if (mpz_probab_prime_p(a, 30) && mpz_probab_prime_p(b, 30) && mpz_probab_prime_p(c, 30)) break;
  }
  mpz_mul(n, a, b);
  mpz_mul(n, n, c);
}
