// The memory figure of a worker's sieve against what a placed sieve holds.
#include <gtest/gtest.h>

#include "mp/mp_number.h"
#include "search/class_window_sieve.h"
#include "search/prime_table.h"
#include "search/worker_memory.h"

TEST(WorkerMemory, FigureCoversThePlacedSieve) {
  PrimeTable table;
  mp_number origin("1000000000");
  ASSERT_TRUE(table.build_prime_table(origin, 2));
  ClassWindowSieve sieve(table);
  for (int64_t window : {0, 1, 100000}) {  // placed, carried on, placed afresh
    sieve.place(window);
    sieve.count(true);
    EXPECT_LE(sieve.memory_bytes(), WORKER_SIEVE_BYTES) << window;
    EXPECT_GE(sieve.memory_bytes(), WORKER_SIEVE_BYTES * 95 / 100) << window;
  }
  EXPECT_GE(PRIME_TABLE_BYTES, uint64_t{PRIME_TABLE_ENTRIES} * sizeof(prime_table_entry));
}
