// The prime table of long starts and short memory: the build of a million-digit
// start polls its stop flag (and the window's event pump) between blocks short
// enough to keep both within 0.1 s, counted, not timed; memory that cannot be had
// reads as the library's memory error, naming what is missing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "mp/mp_number.h"
#include "search/prime_table.h"
#include "tests/support/gmp_oracle.h"
#include "tests/support/sanitized.h"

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

namespace {

// Limits this process's address space to what it maps now plus `more` bytes, and
// lifts the limit again when it goes.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(size_t more) {
    getrlimit(RLIMIT_AS, &saved_);
    std::ifstream status("/proc/self/status");
    size_t kib = 0;
    for (std::string name; status >> name;) {
      if (name == "VmSize:") {
        status >> kib;
        break;
      }
    }
    rlimit limit = saved_;
    limit.rlim_cur = kib * 1024 + more;
    set_ = kib > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
  bool set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
};

#ifndef NORVANE_SANITIZED
// What the memory check below expects, as a program's exit status: 0 when the
// table's and the build's missing memory each raised the library's memory error
// naming it, else 1 with the failure on standard error.
int missing_memory_outcome() {
  const auto failed = [](const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    return 1;
  };
  mp_number origin("1000000000");
  {
    const AddressSpaceLimit limit(4 << 20);  // the table's 14.4 MB do not fit
    if (!limit.set()) return failed("no address-space limit");
    try {
      PrimeTable table;
      return failed("the table was allocated");
    } catch (const MPXMemory& e) {
      if (std::string(e.what()) != "prime_table: alloc") return failed(e.what());
    }
  }
  PrimeTable table;
  const AddressSpaceLimit limit(1 << 20);  // nor do the build's 7.2 MB of primes
  if (!limit.set()) return failed("no address-space limit");
  try {
    table.build_prime_table(origin);
    return failed("the table was built");
  } catch (const MPXMemory& e) {
    if (std::string(e.what()) != "build_prime_table: alloc") return failed(e.what());
  }
  return table.built() ? failed("the table counts as built") : 0;
}
#endif

}  // namespace

// Runs in a fresh process (the death test executes the program again): in one that
// has run other tests, malloc serves the table from memory they freed, which no
// limit on the address space takes away. CTest also runs it after such tests in one
// process (PrimeTableMemoryAfterOtherTests).
TEST(PrimeTable, MissingMemoryIsTheLibrarysMemoryError) {
#ifdef NORVANE_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocators do not fail under an address-space limit";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(missing_memory_outcome()), testing::ExitedWithCode(0), "");
#endif
}
