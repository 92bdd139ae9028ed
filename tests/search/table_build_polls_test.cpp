// The table build of a start of a million digits polls its stop flag (and the
// window's event pump) between blocks short enough to keep both within 0.1 s:
// counted, not timed.
#include <gtest/gtest.h>

#include <string>

#include "mp/mp_number.h"
#include "search/prime_table.h"
#include "tests/support/gmp_oracle.h"

TEST(PrimeTable, MillionDigitBuildPollsBetweenShortBlocks) {
  std::string start(1000000, '7');
  start.back() = '0';
  mp_number origin(start.c_str());
  PrimeTable table;
  int polls = 0;
  ASSERT_TRUE(table.build_prime_table(origin, 1, [&] { return ++polls > 0; }));
  // On one thread the offsets take about 12 s of blocks (AMD EPYC, 2.1 GHz): a poll
  // every 0.1 s is about 120 of them; blocks as long as the origin made 17.
  EXPECT_GE(polls, 150);
  // The offsets it made describe the start.
  Mpz gmp_origin(start.c_str());
  for (int32_t i : {0, 1, 12345, 900000, USED_TABLE_ENTRIES - 1}) {
    const prime_table_entry& e = table[i];
    EXPECT_EQ((mpz_fdiv_ui(gmp_origin, static_cast<unsigned long>(e.prime)) + static_cast<unsigned long>(e.offset)) %
                  static_cast<unsigned long>(e.prime),
              0u)
        << e.prime;
  }
}
