// Reproducible random operands in the shapes that reach the library's carries and cutoffs.
#include "tests/support/operands.h"

#include "mp/mp_types.h"

// Seeds one generator state that every draw advances, so equal operands need the same seed and the
// same order of calls. A standalone helper seeds a fresh generator each time, so its result
// depends on its arguments alone.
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
  // Redraws while the top digit is zero: for two digits, whenever the value fits in 31 bits.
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
  // For two digits this gives 32 to 62 bits, so the top digit is never zero.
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
  // Two of four cases are uniform, giving it half the draws.
  switch (below(4)) {
    case 0:
    case 1: uniform(z, digits); break;
    case 2: runs(z, digits); break;
    default: all_ones(z, digits); break;
  }
  if (allow_negative && below(2)) mpz_neg(z, z);
}

void Operands::exact_bits(mpz_ptr z, unsigned long bits) {
  mpz_urandomb(z, state_, bits);
  mpz_setbit(z, bits - 1);
}

unsigned long Operands::below(unsigned long n) { return gmp_urandomm_ui(state_, n); }

void random_mpz(mpz_ptr z, int32_t bits, unsigned long seed) {
  Operands(seed).exact_bits(z, static_cast<unsigned long>(bits));
}
