// prime_residues against GMP's floored remainders (mpz_fdiv_ui), with the fastest
// kernel and with the portable one forced: random numbers of 100 to 20,000 decimal
// digits, both signs, zero; moduli from 1 to 2^64 - 1 with the deep primes, both
// sides of the vector kernel's limit and the largest 64-bit primes; multiples of a
// modulus and their neighbours; lists that end inside a group of moduli.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "numth/prime_residues.h"
#include "tests/support/gmp_oracle.h"

namespace {

constexpr ResidueKernel KERNELS[] = {ResidueKernel::fastest, ResidueKernel::portable};

// The first `count` primes from `start` up (GMP's primality).
std::vector<uint64_t> primes_from(uint64_t start, int count) {
  std::vector<uint64_t> p;
  Mpz z;
  mpz_set_ui(z, start - 1);
  for (int i = 0; i < count; ++i) {
    mpz_nextprime(z, z);
    p.push_back(mpz_get_ui(z));
  }
  return p;
}

// Deep primes, random primes of 25 to 64 bits, the primes around 2^50, the
// largest below 2^64, and non-primes: 1, 2, powers of two, composites, all ones.
std::vector<uint64_t> moduli() {
  std::vector<uint64_t> m = primes_from(29005550, 100);
  Operands operands(31);
  Mpz z;
  for (unsigned long bits = 25; bits <= 64; ++bits) {
    for (int i = 0; i < 5; ++i) {
      operands.exact_bits(z, bits);
      mpz_nextprime(z, z);
      if (mpz_sizeinbase(z, 2) <= 64) m.push_back(mpz_get_ui(z));
    }
  }
  for (uint64_t x : primes_from(VECTOR_MODULUS_LIMIT - 200, 6)) m.push_back(x);
  m.insert(m.end(), {1, 2, 3, 10, 1000000, uint64_t{1} << 50, (uint64_t{1} << 50) - 1, uint64_t{1} << 63,
                     ~uint64_t{0}, ~uint64_t{0} - 58 /* the largest prime below 2^64 */, 18446744073709551557u,
                     99999999999973u /* largest prime below 10^14 */, 9999999999971u, 29005549});
  return m;
}

std::vector<uint64_t> gmp_residues(mpz_srcptr z, const std::vector<uint64_t>& m) {
  std::vector<uint64_t> r;
  for (uint64_t x : m) r.push_back(mpz_fdiv_ui(z, x));
  return r;
}

// Both kernels give GMP's residues of z, for the whole list and for each shorter
// prefix length that ends a group early.
void expect_gmp_residues(mpz_srcptr z, const std::vector<uint64_t>& m, const std::string& what) {
  mp_number a;
  from_mpz(z, a);
  const PreparedNumber prepared(a);
  const std::vector<uint64_t> expected = gmp_residues(z, m);
  for (ResidueKernel kernel : KERNELS) {
    for (size_t count : {m.size(), size_t{1}, size_t{5}, size_t{33}}) {
      if (count > m.size()) continue;
      std::vector<uint64_t> r(count, 12345);
      prime_residues(prepared, m.data(), count, r.data(), kernel);
      ASSERT_EQ(r, std::vector<uint64_t>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(count)))
          << what << ", " << mpz_sizeinbase(z, 10) << " digits, kernel " << static_cast<int>(kernel);
    }
  }
}

TEST(PrimeResidues, MatchGmpOnRandomNumbers) {
  const std::vector<uint64_t> m = moduli();
  Operands operands(37);
  for (unsigned long decimal : {1ul, 19ul, 20ul, 100ul, 200ul, 500ul, 1000ul, 2000ul, 7000ul, 20000ul}) {
    for (bool negative : {false, true}) {
      Mpz z;
      operands.exact_bits(z, decimal * 3322 / 1000 + 1);
      if (negative) mpz_neg(z, z);
      expect_gmp_residues(z, m, "uniform");
      Operands::all_ones(z, static_cast<int>(decimal / 9 + 1));
      if (negative) mpz_neg(z, z);
      expect_gmp_residues(z, m, "all ones");
    }
  }
  Mpz zero;
  expect_gmp_residues(zero, m, "zero");
}

// k m + c for every modulus m in turn: residues 0, 1, m - 1 and their negatives,
// where the vector kernel's balanced residue sits next to 0 and to m.
TEST(PrimeResidues, MultiplesOfTheModulusAndNeighbours) {
  const std::vector<uint64_t> m = moduli();
  Operands operands(41);
  Mpz k, z;
  operands.exact_bits(k, 3000);
  for (size_t i = 0; i < m.size(); i += 7) {
    for (long c : {0L, 1L, -1L}) {
      mpz_mul_ui(z, k, m[i]);
      if (c >= 0)
        mpz_add_ui(z, z, static_cast<unsigned long>(c));
      else
        mpz_sub_ui(z, z, 1);
      expect_gmp_residues(z, m, "k m + c");
      mpz_neg(z, z);
      expect_gmp_residues(z, m, "-(k m + c)");
    }
  }
}

TEST(PrimeResidues, WordSizeNumbers) {
  const std::vector<uint64_t> m = moduli();
  for (uint64_t v : {uint64_t{0}, uint64_t{1}, uint64_t{999999000000}, (uint64_t{1} << 48) - 1, uint64_t{1} << 48,
                     ~uint64_t{0}}) {
    const PreparedNumber prepared(v);
    Mpz z;
    mpz_set_ui(z, v);
    for (ResidueKernel kernel : KERNELS) {
      std::vector<uint64_t> r(m.size());
      prime_residues(prepared, m.data(), m.size(), r.data(), kernel);
      EXPECT_EQ(r, gmp_residues(z, m)) << v;
    }
  }
}

TEST(PrimeResidues, ZeroModulusRaisesBeforeWriting) {
  std::vector<uint64_t> m = primes_from(29005550, 40);
  m[37] = 0;
  const PreparedNumber prepared(mp_number("123456789012345678901234567890"));
  for (ResidueKernel kernel : KERNELS) {
    std::vector<uint64_t> r(m.size(), 99);
    EXPECT_TRUE(raises([&] { prime_residues(prepared, m.data(), m.size(), r.data(), kernel); }, typeid(MPXRange),
                       "prime_residues: m=0"));
    EXPECT_EQ(r, std::vector<uint64_t>(m.size(), 99));
  }
}

}  // namespace
