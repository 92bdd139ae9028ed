// The prime offset table and the sieve window against direct counting with GMP.
#include <gtest/gtest.h>

#include "tests/support/gmp_oracle.h"
#include "tests/search/gmp_reference_search.h"
#include "tests/search/scripted_front_end.h"

namespace {

constexpr int32_t USED_ENTRIES = PRIME_TABLE_ENTRIES - 1;

// The distinct sieving primes dividing n, counted by trial division.
int direct_count(mpz_srcptr n) {
  int count = 0;
  for (uint32_t p : reference::sieving_primes()) count += mpz_divisible_ui_p(n, p) != 0;
  return count;
}

// Every entry satisfies the invariant for the window with this origin.
::testing::AssertionResult offsets_describe(const QuadrupletSearch& search, mpz_srcptr origin) {
  const prime_table_entry* table = search.prime_table();
  for (int32_t i = 0; i < USED_ENTRIES; ++i) {
    const prime_table_entry& e = table[i];
    if (e.offset < 1 || e.offset > e.prime || (mpz_fdiv_ui(origin, e.prime) + e.offset) % e.prime != 0)
      return ::testing::AssertionFailure() << "entry " << i + 1 << ": (" << e.prime << ", " << e.offset << ")";
  }
  return ::testing::AssertionSuccess();
}

struct SieveCase {
  const char* name;
  const char* origin;
};

}  // namespace

TEST(PrimeTable, HoldsThreeThenThePrimesFromSeven) {
  ScriptedSearch s;
  Num origin("100000000");
  s.search.build_prime_table(origin);
  const prime_table_entry* table = s.search.prime_table();
  const std::vector<uint32_t>& primes = reference::sieving_primes();
  ASSERT_EQ(primes.size(), size_t{USED_ENTRIES});
  for (int32_t i = 0; i < USED_ENTRIES; ++i) ASSERT_EQ(uint32_t(table[i].prime), primes[i]) << "entry " << i + 1;
  EXPECT_EQ(table[USED_ENTRIES - 1].prime, 29005549);
  // Origin 100000000: (3, 2), (7, 5), (11, 10).
  EXPECT_EQ(table[0].offset, 2);
  EXPECT_EQ(table[1].offset, 5);
  EXPECT_EQ(table[2].offset, 10);

  s.search.sieben();
  const uint8_t* counts = s.search.sieve_window();
  EXPECT_EQ(counts[1], 2);  // 17 * 5882353
  EXPECT_EQ(counts[4], 3);  // 2^2 * 13^2 * 29 * 5101: 13 counts once, 2 not at all
  EXPECT_EQ(counts[7], 0);  // a prime above the table
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[SIEVE_WINDOW_SIZE + 1], 0);
}

// Several windows from each origin: every counter against an independent count,
// sampled positions against trial division, and the carried offsets.
TEST(SieveWindow, CountsTablePrimesAcrossWindows) {
  const SieveCase cases[] = {
      {"100 digits", "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"},
      // 29005549 * 1000003 * 7 * 3 * 10: table primes dividing the origin get the offset p.
      {"origin divisible by table primes", "6091183563495870"},
      {"negative", "-987654321098765432109876543210"},
  };
  ScriptedSearch s;
  for (const SieveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mpz origin(c.origin);
    Num n;
    from_mpz(origin, n);
    s.search.build_prime_table(n);
    ASSERT_TRUE(offsets_describe(s.search, origin));
    reference::WindowCounter reference(origin, reference::sieving_primes());
    Mpz number;
    for (int window = 0; window < 3; ++window) {
      s.search.sieben();
      reference.next_window();
      const uint8_t* counts = s.search.sieve_window();
      EXPECT_EQ(counts[0], 0);
      EXPECT_EQ(counts[SIEVE_WINDOW_SIZE + 1], 0);
      int mismatches = 0;
      for (int32_t k = 1; k <= SIEVE_WINDOW_SIZE && mismatches < 5; ++k) {
        if (counts[k] != (reference.count(k) & 0xFF)) {
          ++mismatches;
          ADD_FAILURE() << "window " << window << " position " << k << ": " << int(counts[k]) << " vs "
                        << reference.count(k);
        }
      }
      for (int32_t k : {1, 1000000, 123457 + window * 11}) {
        mpz_add_ui(number, reference.origin(), k);
        EXPECT_EQ(counts[k], direct_count(number)) << "window " << window << " position " << k;
      }
      mpz_add_ui(number, reference.origin(), SIEVE_WINDOW_SIZE);
      ASSERT_TRUE(offsets_describe(s.search, number)) << "after window " << window;
    }
  }
}

TEST(SieveWindow, OriginDividedByATablePrimeIsCountedInTheWindowBefore) {
  // 29005549 * 1000003 * 7 * 3 * 10, one window earlier.
  Mpz origin("6091183563495870");
  Mpz before;
  mpz_sub_ui(before, origin, SIEVE_WINDOW_SIZE);
  ScriptedSearch s;
  Num n;
  from_mpz(before, n);
  s.search.build_prime_table(n);
  s.search.sieben();
  EXPECT_EQ(s.search.sieve_window()[SIEVE_WINDOW_SIZE], direct_count(origin));
  EXPECT_EQ(direct_count(origin), 4);
  // The primes dividing the new origin now point at its next multiple, p further on.
  const prime_table_entry* table = s.search.prime_table();
  for (int32_t i = 0; i < USED_ENTRIES; ++i) {
    if (mpz_divisible_ui_p(origin, table[i].prime)) {
      EXPECT_EQ(table[i].offset, table[i].prime);
    }
  }
  s.search.sieben();
  EXPECT_EQ(s.search.sieve_window()[0], 0);
}

TEST(PrimeTable, GeneratorWithoutMemoryLeavesNoTable) {
  ScriptedSearch s;
  Num origin("100000000");
  {
    AllocLimit no_memory(0);
    try {
      s.search.build_prime_table(origin);
      ADD_FAILURE() << "no exception";
    } catch (const MPXMemory& e) {
      EXPECT_STREQ(e.what(), "build_prime_table: out of memory");
    }
  }
  s.search.sieben();  // counts nothing, and must not touch the half-built table
  const uint8_t* counts = s.search.sieve_window();
  for (int32_t k = 0; k <= SIEVE_WINDOW_SIZE + 1; ++k) ASSERT_EQ(counts[k], 0) << k;
}
