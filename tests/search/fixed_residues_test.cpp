// Remainders of a fixed number against GMP.
#include <gtest/gtest.h>

#include "search/fixed_residues.h"
#include "tests/support/gmp_oracle.h"

TEST(FixedResidues, AgreeWithGmpForEverySignAndSize) {
  Operands operands;
  Mpz a;
  const int32_t moduli[] = {1, 2, 3, 7, 10, 11, 65521, 1000003, 29005549, 0x40000000, 0x7FFFFFFF, 0x7FFFFFFE};
  for (int digits : {0, 1, 2, 3, 11, 22, 80}) {
    for (int k = 0; k < 6; ++k) {
      operands.any(a, digits, true);
      Num n;
      from_mpz(a, n);
      // One object answers all 212 moduli, so a call that disturbed its state would show in a
      // later one.
      const FixedResidues residues(n);
      // GMP's floor remainder is never negative: -1 mod 7 is 6. A result of -1 would turn huge in
      // the cast and fail.
      for (int32_t m : moduli) ASSERT_EQ(uint64_t(residues.mod(m)), mpz_fdiv_ui(a, m)) << mpz_text(a) << " mod " << m;
      for (int j = 0; j < 200; ++j) {
        // Adding 1 rules out modulus zero and still fits int32_t at the top.
        const int32_t m = static_cast<int32_t>(1 + operands.below(0x7FFFFFFF));
        ASSERT_EQ(uint64_t(residues.mod(m)), mpz_fdiv_ui(a, m)) << mpz_text(a) << " mod " << m;
      }
    }
  }
}
