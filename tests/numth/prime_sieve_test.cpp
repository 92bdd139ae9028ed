// The segmented odd-prime generator: first primes from named starts, walks across
// segments against a plain sieve, the search's table, and exhausted generators.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "numth/mp_prime.h"
#include "tests/support/gmp_oracle.h"

namespace {

constexpr int32_t kLastPrime = 2147483647;  // 2^31 - 1

// A generator that releases its blocks.
struct Sieve {
  // prime_sieve_next answers 1 once no prime is left or its blocks are missing; since 1 is not
  // prime, the tests take it as the end mark.
  prime_sieve s;
  explicit Sieve(int32_t start) { prime_sieve_init(s, start); }
  ~Sieve() { prime_sieve_clear(s); }
  int32_t next() { return prime_sieve_next(s); }
};

// Primes in [lo, hi) by a plain sieve of Eratosthenes over that window, with the
// sieving primes from a plain sieve up to sqrt(hi).
std::vector<int32_t> plain_primes(int64_t lo, int64_t hi) {
  // root ends as the least integer whose square reaches hi, so each composite below hi has a prime
  // factor no larger than root.
  int64_t root = 1;
  while (root * root < hi) ++root;
  std::vector<bool> small_composite(root + 1, false);
  std::vector<bool> composite(hi - lo, false);
  for (int64_t p = 2; p <= root; ++p) {
    if (small_composite[p]) continue;
    for (int64_t m = p * p; m <= root; m += p) small_composite[m] = true;
    // Marking begins at the first multiple of p in the window, but not below p * p, so p itself
    // stays prime. With lo = 65535 and p = 7 the rounding up gives 65541, index 6.
    for (int64_t m = std::max(p * p, (lo + p - 1) / p * p); m < hi; m += p) composite[m - lo] = true;
  }
  std::vector<int32_t> primes;
  // 0 and 1 are never marked above, so the scan has to start at 2.
  for (int64_t n = std::max<int64_t>(lo, 2); n < hi; ++n)
    if (!composite[n - lo]) primes.push_back(static_cast<int32_t>(n));
  return primes;
}

void expect_sequence(Sieve& sieve, const std::vector<int32_t>& primes) {
  for (size_t i = 0; i < primes.size(); ++i) {
    const int32_t got = sieve.next();
    // A fatal failure leaves only this helper; the calling test carries on with its next
    // statement.
    ASSERT_EQ(got, primes[i]) << "prime number " << i << " of the walk";
  }
}

}  // namespace

TEST(PrimeSieve, FirstResultsFromNamedStarts) {
  struct Case {
    int32_t start;
    std::vector<int32_t> expected;
  };
  // A start that is itself prime comes back first, and starts below 2 give 2. Past 2^31 - 1 the
  // answers stay at 1.
  const Case cases[] = {
      {0, {2, 3, 5, 7, 11}},      {1, {2, 3, 5, 7, 11}},    {2, {2, 3, 5, 7, 11}},
      {-5, {2, 3, 5}},            {3, {3, 5, 7}},           {7, {7, 11, 13}},
      {10, {11, 13}},             {46349, {46349, 46351}},  {65535, {65537}},
      {65536, {65537, 65539}},    {131071, {131071, 131101}},
      {kLastPrime - 2, {kLastPrime, 1, 1}},
      {kLastPrime, {kLastPrime, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Sieve sieve(c.start);
    for (int32_t want : c.expected) EXPECT_EQ(sieve.next(), want) << "start " << c.start;
  }
}

TEST(PrimeSieve, WalkFromZeroMatchesPlainSieveAcrossSegments) {
  Sieve sieve(0);
  expect_sequence(sieve, plain_primes(0, 40 * 65536 + 1000));
}

TEST(PrimeSieve, ResetsAroundSegmentBordersMatchPlainSieve) {
  Sieve sieve(0);
  const int64_t borders[] = {65536, 3 * 65536, 1000 * 65536, 12345 * 65536, int64_t{32767} * 65536};
  for (int64_t border : borders) {
    for (int64_t start : {border - 1001, border - 2, border - 1, border, border + 1}) {
      prime_sieve_reset(sieve.s, static_cast<int32_t>(start));
      // hi is exclusive and capped, so the walk from the last border stops before 2^31 - 1 and no
      // int32_t overflows.
      expect_sequence(sieve, plain_primes(start, std::min<int64_t>(border + 3 * 65536, kLastPrime)));
    }
  }
}

TEST(PrimeSieve, WalkThroughLastSegmentsEndsWithOnes) {
  const int64_t start = int64_t{32760} * 65536 + 17;
  Sieve sieve(static_cast<int32_t>(start));
  // The last eight segments; the + 1, done in 64 bits, brings 2^31 - 1 itself into the expected
  // list.
  expect_sequence(sieve, plain_primes(start, int64_t{kLastPrime} + 1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sieve.next(), 1);
}

TEST(PrimeSieve, SearchTableEndsAt29005549) {
  Sieve sieve(7);
  int32_t last = 0;
  // Starting at 7 skips 2, 3 and 5, so the last of these 1799998 primes is the 1800001st prime.
  for (int i = 0; i < 1799998; ++i) last = sieve.next();
  EXPECT_EQ(last, 29005549);
}

TEST(PrimeSieve, MissingBlockMakesItExhausted) {
  for (int64_t allowed : {0, 1}) {
    prime_sieve s;
    {
      // The limit ends with this scope, so the later calls run with memory available again and
      // still must answer 1: a reset does not revive the generator.
      AllocLimit limit(allowed);
      prime_sieve_init(s, 7);
    }
    EXPECT_EQ(prime_sieve_next(s), 1) << allowed << " allocations allowed";
    EXPECT_EQ(prime_sieve_next(s), 1);
    prime_sieve_reset(s, 7);
    EXPECT_EQ(prime_sieve_next(s), 1);
    prime_sieve_clear(s);
    EXPECT_EQ(s.offsets, nullptr);
    EXPECT_EQ(s.marks, nullptr);
  }
}

TEST(PrimeSieve, ClearReleasesBlocksAndLeavesItExhausted) {
  // A bare prime_sieve, because the fields and the answer are checked after the clear, which the
  // wrapper would only do in its destructor.
  prime_sieve s;
  prime_sieve_init(s, 100);
  EXPECT_EQ(prime_sieve_next(s), 101);
  prime_sieve_clear(s);
  EXPECT_EQ(s.offsets, nullptr);
  EXPECT_EQ(s.marks, nullptr);
  EXPECT_EQ(prime_sieve_next(s), 1);
}
