// The class sieve against the plain counting pass: at every position a run reads,
// the same counter and, where it is 1 in a window counted with tags, the same small
// prime; the same hits as a direct scan of the plain counters. Windows carried on,
// placed directly at scattered numbers, and carried a short way ahead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mp/mp_number.h"
#include "search/class_window_sieve.h"
#include "search/plain_window_sieve.h"
#include "search/search_tuning.h"
#include "tests/support/gmp_reference_search.h"
#include "tests/support/mp_gmp.h"

namespace {

constexpr int32_t READ_RESIDUES[4] = {1, 3, 7, 9};

// The positions a run reads: 1..999,999 ending in 1, 3, 7 or 9.
template <typename F>
void for_each_read_position(F f) {
  for (int32_t s = 0; s < SCAN_STEPS; ++s) {
    for (int32_t r : READ_RESIDUES) f(10 * s + r);
  }
}

// The hits of the plain sieve's counted window, by a scan of its counters.
std::vector<int32_t> scanned_hits(const PlainWindowSieve& plain) {
  const uint8_t* c = plain.sieve_window();
  std::vector<int32_t> hits;
  for (int32_t p = 1; p < SIEVE_WINDOW_SIZE; p += 10) {
    if (c[p] == 1 && c[p + 2] == 1 && c[p + 6] == 1 && c[p + 8] == 1) hits.push_back(p);
  }
  return hits;
}

// Both sieves describe the same window the same way; small primes are compared
// only with tags.
::testing::AssertionResult same_window(const ClassWindowSieve& fast, const PlainWindowSieve& plain, bool tags) {
  if (fast.window() != plain.window())
    return ::testing::AssertionFailure() << "windows " << fast.window() << " and " << plain.window();
  int mismatches = 0;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for_each_read_position([&](int32_t k) {
    const uint8_t count = plain.counter(k);
    const bool counter_differs = fast.counter(k) != count;
    const bool prime_differs = tags && count == 1 && fast.small_prime(k) != plain.small_prime(k);
    if ((counter_differs || prime_differs) && mismatches++ < 5) {
      result = ::testing::AssertionFailure();
      result << "window " << plain.window() << " position " << k << ": counter " << int(fast.counter(k))
             << " vs " << int(count) << ", small prime " << fast.small_prime(k) << " vs " << plain.small_prime(k)
             << "\n";
    }
  });
  if (mismatches > 0) return result << mismatches << " positions differ";
  std::vector<int32_t> hits;
  fast.find_hits(hits);
  if (hits != scanned_hits(plain))
    return ::testing::AssertionFailure() << "window " << plain.window() << ": " << hits.size() << " hits vs "
                                         << scanned_hits(plain).size();
  return result;
}

// A table built for an origin, with the rule a run applies to tags: only while
// fewer than 257 table primes can divide a number of the window.
struct Table {
  PrimeTable table;
  bool tags_exact = false;
  explicit Table(const std::string& origin) {
    mp_number n(origin.c_str());
    table.build_prime_table(n, 2);
    tags_exact = mp_bitsize(n) + 21 <= table.exact_count_bits();
  }
};

std::string repeated(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// The product of the first `primes` table primes sits at a read position of the
// first window from an origin (a multiple of 10) below it.
constexpr int32_t PRODUCT_SCAN_STEP = 31415;

struct ProductWindow {
  std::string origin;
  int32_t position = 0;
  explicit ProductWindow(int primes) {
    Mpz n;
    mpz_set_ui(n, 1);
    for (int i = 0; i < primes; ++i) mpz_mul_ui(n, n, reference::sieving_primes()[static_cast<size_t>(i)]);
    position = 10 * PRODUCT_SCAN_STEP + static_cast<int32_t>(mpz_fdiv_ui(n, 10));
    mpz_sub_ui(n, n, static_cast<unsigned long>(position));
    origin = mpz_text(n);
  }
};

struct OriginCase {
  const char* name;
  std::string origin;
};

const std::vector<OriginCase>& origin_cases() {
  static const std::vector<OriginCase> cases = {
      {"nine digits", "100000000"},
      // 3 * 7 * 1000003 * 29005549 * 10: those primes mark the origin itself, offset p.
      {"table primes divide the origin", "6091183563495870"},
      {"negative", "-987654321098765432109876543210"},
      {"100 digits", std::string(99, '1') + "0"},
      {"700 digits", repeated("3141592653", 70)},
      // 257 distinct table primes: the counter wraps to 1.
      {"257 table primes divide a number", ProductWindow(257).origin},
  };
  return cases;
}

}  // namespace

// Several windows carried on from the first, with and without tags, against the
// plain pass carried alongside.
TEST(ClassWindowSieve, MatchesThePlainPassOverCarriedWindows) {
  for (const OriginCase& c : origin_cases()) {
    SCOPED_TRACE(c.name);
    Table t(c.origin);
    ClassWindowSieve fast(t.table);
    PlainWindowSieve plain(t.table);
    for (int window = 0; window < 4; ++window) {
      // Tags alternate where they are exact; counters must not depend on them.
      const bool tags = t.tags_exact ? window % 2 == 0 : window == 3;
      fast.count(tags);
      plain.count(tags);
      ASSERT_TRUE(same_window(fast, plain, tags && t.tags_exact));
    }
  }
}

// A number with 256 distinct table primes counts 0, one with 257 counts 1: a run
// never counts such windows with tags, but the counters are the same either way.
TEST(ClassWindowSieve, WrapsCountersAsThePlainPass) {
  for (int primes : {256, 257}) {
    SCOPED_TRACE(primes);
    const ProductWindow product(primes);
    Table t(product.origin);
    ASSERT_FALSE(t.tags_exact);
    ClassWindowSieve fast(t.table);
    PlainWindowSieve plain(t.table);
    fast.count(false);
    plain.count(false);
    EXPECT_EQ(plain.counter(product.position), primes % 256);
    EXPECT_EQ(fast.counter(product.position), primes % 256);
  }
}

// The first window against an independent count with GMP.
TEST(ClassWindowSieve, MatchesDirectCountingWithGmp) {
  const std::string origin = std::string(99, '1') + "0";
  Table t(origin);
  ClassWindowSieve fast(t.table);
  fast.count(true);
  Mpz o(origin.c_str());
  reference::WindowCounter reference(o, reference::sieving_primes());
  reference.next_window();
  int mismatches = 0;
  for_each_read_position([&](int32_t k) {
    if (fast.counter(k) != (reference.count(k) & 0xFF) && mismatches++ < 5)
      ADD_FAILURE() << "position " << k << ": " << int(fast.counter(k)) << " vs " << reference.count(k);
  });
}

// Placement at scattered window numbers, each against the plain pass placed at
// the same number, and the window after it carried on.
TEST(ClassWindowSieve, PlacedAtAnyWindowMatchesThePlainPass) {
  Table t(std::string(99, '1') + "0");
  ClassWindowSieve fast(t.table);
  PlainWindowSieve plain(t.table);
  const int64_t two31 = int64_t{1} << 31;
  fast.count(true);  // placed at window 0 by its first count
  plain.count(true);
  ASSERT_TRUE(same_window(fast, plain, true));
  // Each placement counts two windows, so the next one is two further on.
  const int64_t windows[] = {
      3,                                  // two windows past the next one: carried
      5 + CLASS_SIEVE_CARRY_WINDOWS + 1,  // one window out of carrying reach: afresh
      2,                                  // back: afresh
      4 + CLASS_SIEVE_CARRY_WINDOWS,      // the furthest carried
      1000000,
      two31 + 5,
      two31 + 7 + 7,                      // carried across ring slots of both bucket kinds
      9123456789013,                      // the origin moved by almost 2^63
      int64_t{1} << 50,                   // beyond the fast placement's range
      (int64_t{1} << 62) + 3,
  };
  for (int64_t window : windows) {
    SCOPED_TRACE(window);
    fast.place(window);
    plain.place(window);
    for (int i = 0; i < 2; ++i) {
      fast.count(true);
      plain.count(true);
      ASSERT_TRUE(same_window(fast, plain, true));
    }
  }
}

// Carried on through more windows than the ring of buckets holds, the sieve still
// describes the window the plain pass is placed at.
TEST(ClassWindowSieve, CarriedPastTheBucketRingMatchesThePlainPass) {
  Table t("6091183563495870");
  ClassWindowSieve fast(t.table);
  for (int window = 0; window < 140; ++window) fast.count(window % 3 == 0);
  PlainWindowSieve plain(t.table);
  plain.place(140);
  fast.count(true);
  plain.count(true);
  EXPECT_TRUE(same_window(fast, plain, true));
}

TEST(ClassWindowSieve, UnbuiltTableCountsNothing) {
  PrimeTable table;
  ClassWindowSieve fast(table);
  fast.place(7);
  fast.count(true);
  EXPECT_EQ(fast.window(), 7);
  for_each_read_position([&](int32_t k) { ASSERT_EQ(fast.counter(k), 0) << k; });
  std::vector<int32_t> hits;
  fast.find_hits(hits);
  EXPECT_TRUE(hits.empty());
}

TEST(ClassWindowSieve, IsTheRunsSieveUnlessTheRequestAsksForThePlainPass) {
  PrimeTable table;
  EXPECT_NE(dynamic_cast<ClassWindowSieve*>(make_window_sieve(table, RunRequest{}.window_sieve).get()), nullptr);
  EXPECT_NE(dynamic_cast<PlainWindowSieve*>(make_window_sieve(table, WindowSieveKind::plain).get()), nullptr);
}
