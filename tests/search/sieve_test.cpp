// The prime offset table and the plain sieve window against direct counting with GMP.
#include <gtest/gtest.h>

#include "search/plain_window_sieve.h"
#include "tests/support/gmp_reference_search.h"
#include "tests/support/gmp_oracle.h"

namespace {

// The distinct sieving primes dividing n, counted by trial division.
int direct_count(mpz_srcptr n) {
  int count = 0;
  for (uint32_t p : reference::sieving_primes()) count += mpz_divisible_ui_p(n, p) != 0;
  return count;
}

// Every offset describes the window with this origin: origin + offset is a
// multiple of the entry's prime, and 1 <= offset <= prime.
::testing::AssertionResult offsets_describe(const PrimeTable& table, const int32_t* offsets, mpz_srcptr origin) {
  for (int32_t i = 0; i < USED_TABLE_ENTRIES; ++i) {
    const int32_t p = table[i].prime;
    if (offsets[i] < 1 || offsets[i] > p || (mpz_fdiv_ui(origin, p) + offsets[i]) % p != 0)
      return ::testing::AssertionFailure() << "entry " << i + 1 << ": (" << p << ", " << offsets[i] << ")";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult table_describes(const PrimeTable& table, mpz_srcptr origin) {
  std::vector<int32_t> offsets(USED_TABLE_ENTRIES);
  for (int32_t i = 0; i < USED_TABLE_ENTRIES; ++i) offsets[i] = table[i].offset;
  return offsets_describe(table, offsets.data(), origin);
}

// One table for the whole suite: it is 14.4 MB and every test rebuilds it.
PrimeTable& shared_table() {
  static PrimeTable table;
  return table;
}

struct SieveCase {
  const char* name;
  const char* origin;
};

}  // namespace

TEST(PrimeTable, HoldsThreeThenThePrimesFromSeven) {
  PrimeTable& table = shared_table();
  mp_number origin("100000000");
  ASSERT_TRUE(table.build_prime_table(origin));
  ASSERT_TRUE(table.built());
  const std::vector<uint32_t>& primes = reference::sieving_primes();
  ASSERT_EQ(primes.size(), size_t{USED_TABLE_ENTRIES});
  for (int32_t i = 0; i < USED_TABLE_ENTRIES; ++i) ASSERT_EQ(uint32_t(table[i].prime), primes[i]) << "entry " << i + 1;
  EXPECT_EQ(table[USED_TABLE_ENTRIES - 1].prime, LARGEST_TABLE_PRIME);
  EXPECT_EQ(table[table.small_prime_entries() - 1].prime, 32749);  // the largest prime below 32768
  // Origin 100000000: (3, 2), (7, 5), (11, 10).
  EXPECT_EQ(table[0].offset, 2);
  EXPECT_EQ(table[1].offset, 5);
  EXPECT_EQ(table[2].offset, 10);

  PlainWindowSieve sieve(table);
  sieve.sieben();
  const uint8_t* counts = sieve.sieve_window();
  EXPECT_EQ(counts[1], 2);  // 17 * 5882353
  EXPECT_EQ(counts[4], 3);  // 2^2 * 13^2 * 29 * 5101: 13 counts once, 2 not at all
  EXPECT_EQ(counts[7], 0);  // a prime above the table
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[SIEVE_WINDOW_SIZE + 1], 0);
}

// Threads share the build without changing a single entry; a long origin takes
// many small blocks.
TEST(PrimeTable, ThreadsBuildTheSameTable) {
  const std::string origins[] = {"100000000", "-31415926535897932384626433832795028841970",
                                 std::string(3000, '7') + "0"};
  for (const std::string& text : origins) {
    SCOPED_TRACE(text.substr(0, 20));
    mp_number origin(text.c_str());
    PrimeTable one;
    ASSERT_TRUE(one.build_prime_table(origin, 1));
    PrimeTable& three = shared_table();
    ASSERT_TRUE(three.build_prime_table(origin, 3));
    for (int32_t i = 0; i < USED_TABLE_ENTRIES; ++i) {
      ASSERT_EQ(one[i].prime, three[i].prime) << i;
      ASSERT_EQ(one[i].offset, three[i].offset) << i;
    }
    EXPECT_EQ(one.exact_count_bits(), three.exact_count_bits());
  }
}

// A poll that answers false abandons the build: no usable table is left, and the
// calling thread was polled between blocks, on every thread count.
TEST(PrimeTable, PollThatAnswersFalseAbandonsTheBuild) {
  PrimeTable& table = shared_table();
  mp_number origin("100000000000");
  for (int threads : {1, 2, 4}) {
    int polls = 0;
    EXPECT_FALSE(table.build_prime_table(origin, threads, [&] { return ++polls < 3; }));
    EXPECT_FALSE(table.built());
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(polls, 3);
  }
  int polls = 0;
  EXPECT_TRUE(table.build_prime_table(origin, 2, [&] { return ++polls > 0; }));
  EXPECT_GT(polls, 10);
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
  PrimeTable& table = shared_table();
  for (const SieveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mpz origin(c.origin);
    mp_number n;
    from_mpz(origin, n);
    ASSERT_TRUE(table.build_prime_table(n));
    ASSERT_TRUE(table_describes(table, origin));
    PlainWindowSieve sieve(table);
    reference::WindowCounter reference(origin, reference::sieving_primes());
    Mpz number;
    for (int window = 0; window < 3; ++window) {
      sieve.sieben();
      reference.next_window();
      const uint8_t* counts = sieve.sieve_window();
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
      ASSERT_TRUE(offsets_describe(table, sieve.offsets(), number)) << "after window " << window;
    }
    // Placed directly at a window, the sieve holds the offsets carried there.
    PlainWindowSieve placed(table);
    placed.place(3);
    ASSERT_TRUE(offsets_describe(table, placed.offsets(), number));
    placed.place(1234567);
    mpz_add_ui(number, origin, 1234567ull * SIEVE_WINDOW_SIZE);
    ASSERT_TRUE(offsets_describe(table, placed.offsets(), number));
  }
}

TEST(SieveWindow, OriginDividedByATablePrimeIsCountedInTheWindowBefore) {
  // 29005549 * 1000003 * 7 * 3 * 10, one window earlier.
  Mpz origin("6091183563495870");
  Mpz before;
  mpz_sub_ui(before, origin, SIEVE_WINDOW_SIZE);
  PrimeTable& table = shared_table();
  mp_number n;
  from_mpz(before, n);
  ASSERT_TRUE(table.build_prime_table(n));
  PlainWindowSieve sieve(table);
  sieve.sieben();
  EXPECT_EQ(sieve.sieve_window()[SIEVE_WINDOW_SIZE], direct_count(origin));
  EXPECT_EQ(direct_count(origin), 4);
  // The primes dividing the new origin now point at its next multiple, p further on.
  for (int32_t i = 0; i < USED_TABLE_ENTRIES; ++i) {
    if (mpz_divisible_ui_p(origin, table[i].prime)) {
      EXPECT_EQ(sieve.offsets()[i], table[i].prime);
    }
  }
  sieve.sieben();
  EXPECT_EQ(sieve.sieve_window()[0], 0);
}

TEST(PrimeTable, GeneratorWithoutMemoryLeavesNoTable) {
  PrimeTable& table = shared_table();
  mp_number origin("100000000");
  for (int threads : {1, 3}) {
    {
      AllocLimit no_memory(0);
      try {
        table.build_prime_table(origin, threads);
        ADD_FAILURE() << "no exception";
      } catch (const MPXMemory& e) {
        EXPECT_STREQ(e.what(), "build_prime_table: out of memory");
      }
    }
    EXPECT_FALSE(table.built());
    PlainWindowSieve sieve(table);
    sieve.sieben();  // counts nothing, and must not touch the half-built table
    const uint8_t* counts = sieve.sieve_window();
    for (int32_t k = 0; k <= SIEVE_WINDOW_SIZE + 1; ++k) ASSERT_EQ(counts[k], 0) << k;
  }
}
