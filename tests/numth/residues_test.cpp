// mp_mod_ints against GMP's floored remainders: numbers of many lengths on both
// sides of the tree's cutoff (and with the tree forced and switched off), moduli
// lists with primes up to 29,005,549, repeats, 1, 2, 3, composites, negative
// moduli; multiples of the moduli's product and their neighbours (remainders 0
// and m - 1, where the tree's fractions sit next to an integer); errors.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "numth/mp_residues.h"
#include "tests/support/gmp_oracle.h"

namespace {

// The largest prime of the search's table.
constexpr int32_t LARGEST_TABLE_PRIME = 29005549;

// The first `count` primes above start, or fewer: those up to `last`.
std::vector<int32_t> primes_from(unsigned long start, int count, unsigned long last = ULONG_MAX) {
  std::vector<int32_t> p;
  Mpz z;
  mpz_set_ui(z.v, start);
  for (int i = 0; i < count; ++i) {
    mpz_nextprime(z.v, z.v);
    if (mpz_cmp_ui(z.v, last) > 0) break;
    p.push_back(static_cast<int32_t>(mpz_get_ui(z.v)));
  }
  return p;
}

// Small primes from 3, the primes just below the table's largest (which it ends
// with), repeats, 1, 2, composites and the largest moduli of the type.
std::vector<int32_t> mixed_moduli() {
  std::vector<int32_t> m = primes_from(2, 3000);
  const std::vector<int32_t> top = primes_from(LARGEST_TABLE_PRIME - 30000, 5000, LARGEST_TABLE_PRIME);
  m.insert(m.end(), top.begin(), top.end());
  EXPECT_EQ(top.back(), LARGEST_TABLE_PRIME);
  for (int32_t x : {3, 3, 1, 2, 7, 3, 1, 1000000, 65536, 2147483647, 2147483646, 29005549, 29005549})
    m.push_back(x);
  for (int i = 0; i < 500; ++i) m.push_back(m[static_cast<size_t>(i * 7)]);  // repeats spread over the list
  return m;
}

std::vector<int32_t> gmp_residues(mpz_srcptr a, const std::vector<int32_t>& m) {
  std::vector<int32_t> r;
  Mpz d, q;
  for (int32_t x : m) {
    mpz_set_si(d.v, x);
    mpz_fdiv_r(q.v, a, d.v);
    r.push_back(static_cast<int32_t>(mpz_get_si(q.v)));
  }
  return r;
}

std::vector<int32_t> residues(const mp_int& a, const std::vector<int32_t>& m) {
  std::vector<int32_t> r(m.size(), INT32_MIN);
  mp_mod_ints(a, m.data(), static_cast<int32_t>(m.size()), r.data());
  return r;
}

// Every cutoff setting gives GMP's residues: the default, the tree at every length,
// and the plain loop at every length.
void expect_gmp_residues(mpz_srcptr z, const std::vector<int32_t>& m, const char* what) {
  mp_number a;
  from_mpz(z, a);
  const std::vector<int32_t> expected = gmp_residues(z, m);
  for (int32_t cutoff : {mp_residue_tree_cutoff, 0, INT32_MAX}) {
    Setting<int32_t> setting(mp_residue_tree_cutoff, cutoff);
    ASSERT_EQ(residues(a, m), expected) << what << ", " << a.v.used << " digits, cutoff " << cutoff;
  }
}

TEST(Residues, MatchGmpForManyLengthsAndSigns) {
  const std::vector<int32_t> m = mixed_moduli();
  Operands operands(7);
  for (int digits : {0, 1, 2, 5, 31, 100, 600, 1999, 2000, 2001, 5000, 20000}) {
    for (bool negative : {false, true}) {
      Mpz z;
      operands.uniform(z, digits);
      if (negative) mpz_neg(z, z);
      expect_gmp_residues(z, m, "uniform");
      Operands::all_ones(z, digits);
      if (negative) mpz_neg(z, z);
      expect_gmp_residues(z, m, "all ones");
    }
  }
}

// a = k * P + c with P the product of all the moduli: every remainder is c's.
TEST(Residues, NeighboursOfMultiplesOfTheProduct) {
  std::vector<int32_t> m = primes_from(LARGEST_TABLE_PRIME - 200000, 6000);
  m.push_back(2);
  m.push_back(3);
  Mpz product, z;
  mpz_set_ui(product.v, 1);
  for (int32_t x : m) mpz_mul_ui(product.v, product.v, static_cast<unsigned long>(x));
  Operands operands(11);
  for (int k_digits : {1, 100, 3000}) {
    Mpz k;
    operands.uniform(k, k_digits);
    for (long c : {0L, 1L, -1L, 2L, -2L}) {
      mpz_mul(z.v, product.v, k.v);
      if (c >= 0)
        mpz_add_ui(z.v, z.v, static_cast<unsigned long>(c));
      else
        mpz_sub_ui(z.v, z.v, static_cast<unsigned long>(-c));
      expect_gmp_residues(z, m, "k * P + c");
      mpz_neg(z.v, z.v);
      expect_gmp_residues(z, m, "-(k * P + c)");
    }
  }
}

// The few moduli that go one by one next to many that go through the tree.
TEST(Residues, NegativeAndUnitModuliAmongTreeModuli) {
  std::vector<int32_t> m = primes_from(1000, 500);
  for (int32_t x : {-1, 1, -3, -2147483647, INT32_MIN, -29005549, -2}) m.insert(m.begin() + 100, x);
  Operands operands(13);
  for (bool negative : {false, true}) {
    Mpz z;
    operands.uniform(z, 3000);
    if (negative) mpz_neg(z, z);
    expect_gmp_residues(z, m, "mixed signs");
  }
}

TEST(Residues, FewModuliAndNoModuli) {
  Operands operands(17);
  Mpz z;
  operands.uniform(z, 5000);
  for (int count : {1, 2, 63, 64, 65}) expect_gmp_residues(z, primes_from(29000000, count), "few moduli");
  mp_number a;
  from_mpz(z, a);
  mp_mod_ints(a, nullptr, 0, nullptr);
}

TEST(Residues, ZeroModulusRaisesBeforeWriting) {
  std::vector<int32_t> m = primes_from(100, 300);
  m[250] = 0;
  for (int32_t cutoff : {0, INT32_MAX}) {
    Setting<int32_t> setting(mp_residue_tree_cutoff, cutoff);
    mp_number a("123456789012345678901234567890");
    std::vector<int32_t> r(m.size(), 99);
    EXPECT_TRUE(raises([&] { mp_mod_ints(a, m.data(), static_cast<int32_t>(m.size()), r.data()); },
                       typeid(MPXRange), "s_mp_mod_int: b=0"));
    EXPECT_EQ(r, std::vector<int32_t>(m.size(), 99));
  }
}

TEST(Residues, ErrorStateWritesNothing) {
  const std::vector<int32_t> m = primes_from(100, 300);
  Operands operands(19);
  Mpz z;
  operands.uniform(z, 3000);
  mp_number a;
  from_mpz(z, a);
  std::vector<int32_t> r(m.size(), 99);
  {
    ErrorState error;
    mp_mod_ints(a, m.data(), static_cast<int32_t>(m.size()), r.data());
  }
  EXPECT_EQ(r, std::vector<int32_t>(m.size(), 99));
}

// Every allocation of the tree failing in turn: MPXMemory, a unchanged, nothing
// leaked (the sanitizer build), and the next call right again.
TEST(Residues, AllocationFailuresLeaveTheNumber) {
  const std::vector<int32_t> m = primes_from(29000000, 400);
  Operands operands(23);
  Mpz z;
  operands.uniform(z, 1500);
  mp_number a;
  from_mpz(z, a);
  const Snapshot before(a);
  Setting<int32_t> setting(mp_residue_tree_cutoff, 0);
  std::vector<int32_t> r(m.size());
  int failures = 0;
  for (int64_t budget = 0;; ++budget) {
    bool failed = false;
    {
      AllocLimit limit(budget);
      try {
        mp_mod_ints(a, m.data(), static_cast<int32_t>(m.size()), r.data());
      } catch (const MPXMemory&) {
        failed = true;
      }
    }
    ASSERT_TRUE(unchanged(a, before));
    if (!failed) break;
    ++failures;
  }
  EXPECT_GT(failures, 100);
  EXPECT_EQ(residues(a, m), gmp_residues(z, m));
}

}  // namespace
