#include "tests/support/gmp_oracle.h"

#include <vector>

void to_mpz(const mp_int& a, mpz_ptr z) {
  mpz_import(z, static_cast<size_t>(a.used), -1, sizeof(mp_digit), 0, 1, a.pdigits);
  if (a.sign) mpz_neg(z, z);
}

void from_mpz(mpz_srcptr z, mp_int& a) {
  size_t count = (mpz_sizeinbase(z, 2) + DIGIT_BIT - 1) / DIGIT_BIT;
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

std::string mpz_text(mpz_srcptr z) {
  std::string s(mpz_sizeinbase(z, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, z);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

::testing::AssertionResult well_formed(const mp_int& a) {
  if (a.magic != MP_MAGIC) return ::testing::AssertionFailure() << "magic is not set";
  if (a.used < 0 || a.used > a.alloc)
    return ::testing::AssertionFailure() << "used " << a.used << " alloc " << a.alloc;
  if (a.alloc > 0 && !a.pdigits) return ::testing::AssertionFailure() << "no digit array";
  for (int32_t i = 0; i < a.alloc; ++i) {
    if (a.pdigits[i] > MP_MASK) return ::testing::AssertionFailure() << "digit " << i << " above 2^31";
    if (i >= a.used && a.pdigits[i] != 0)
      return ::testing::AssertionFailure() << "non-zero digit " << i << " above used " << a.used;
  }
  if (a.used > 0 && a.pdigits[a.used - 1] == 0)
    return ::testing::AssertionFailure() << "leading zero digit (not clamped)";
  if (a.used == 0 && a.sign != 0) return ::testing::AssertionFailure() << "negative zero";
  if (a.sign > 1) return ::testing::AssertionFailure() << "sign " << a.sign;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_value(const mp_int& a, mpz_srcptr z) {
  auto shape = well_formed(a);
  if (!shape) return shape;
  Mpz got;
  to_mpz(a, got);
  if (mpz_cmp(got, z) != 0)
    return ::testing::AssertionFailure() << "got " << mpz_text(got) << "\n  expected " << mpz_text(z);
  return ::testing::AssertionSuccess();
}

Operands::Operands(unsigned long seed) {
  gmp_randinit_mt(state_);
  gmp_randseed_ui(state_, seed);
}

Operands::~Operands() { gmp_randclear(state_); }

void Operands::uniform(mpz_ptr z, int digits) {
  if (digits <= 0) {
    mpz_set_ui(z, 0);
    return;
  }
  mp_bitcnt_t bits = static_cast<mp_bitcnt_t>(digits) * DIGIT_BIT;
  do {
    mpz_urandomb(z, state_, bits);
  } while (mpz_sizeinbase(z, 2) <= bits - DIGIT_BIT);
}

void Operands::runs(mpz_ptr z, int digits) {
  if (digits <= 0) {
    mpz_set_ui(z, 0);
    return;
  }
  mp_bitcnt_t bits = static_cast<mp_bitcnt_t>(digits) * DIGIT_BIT;
  mp_bitcnt_t low = bits - DIGIT_BIT + 1 + below(DIGIT_BIT);
  mpz_rrandomb(z, state_, low);
}

void Operands::all_ones(mpz_ptr z, int digits) {
  mpz_set_ui(z, 0);
  if (digits > 0) {
    mpz_setbit(z, static_cast<mp_bitcnt_t>(digits) * DIGIT_BIT);
    mpz_sub_ui(z, z, 1);
  }
}

void Operands::any(mpz_ptr z, int digits, bool allow_negative) {
  switch (below(4)) {
    case 0:
    case 1: uniform(z, digits); break;
    case 2: runs(z, digits); break;
    default: all_ones(z, digits); break;
  }
  if (allow_negative && below(2)) mpz_neg(z, z);
}

unsigned long Operands::below(unsigned long n) { return gmp_urandomm_ui(state_, n); }
