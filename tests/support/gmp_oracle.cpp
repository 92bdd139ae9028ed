#include "tests/support/gmp_oracle.h"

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
