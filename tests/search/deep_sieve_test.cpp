// The deep sieve of a batch against GMP: every hit left has no member divisible by
// a prime in (29,005,549, depth] and every hit removed has one (trial division of
// each member by each prime, on short depth ranges), over batches of one to 32
// windows and their borders; threads sharing a batch give the lists of one thread;
// the exactness limit keeps a prime cofactor just above it, and the boundary of the
// depth decides a constructed hit.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "search/deep_batch_sieve.h"
#include "search/deep_sieve_limit.h"
#include "search/search_limits.h"
#include "tests/support/gmp_oracle.h"

namespace {

using HitLists = std::vector<std::vector<int32_t>>;

constexpr uint64_t T = LARGEST_TABLE_PRIME;
constexpr int32_t WINDOW = SIEVE_WINDOW_SIZE;

// The primes in (lo, hi], by GMP.
std::vector<uint64_t> gmp_primes(uint64_t lo, uint64_t hi) {
  std::vector<uint64_t> p;
  Mpz z;
  mpz_set_ui(z, lo);
  for (mpz_nextprime(z, z); mpz_cmp_ui(z.v, hi) <= 0; mpz_nextprime(z, z)) p.push_back(mpz_get_ui(z));
  return p;
}

// origin + window * 1,000,000 + position.
void number_at(mpz_srcptr origin, int64_t window, int64_t position, mpz_ptr n) {
  mpz_set_ui(n, static_cast<unsigned long>(window));
  mpz_mul_ui(n, n, WINDOW);
  mpz_add_ui(n, n, static_cast<unsigned long>(position));
  mpz_add(n, n, origin);
}

// Multiples x <= span of the primes below the span, ending in 1, 3, 7 or 9, for
// the batch from `base`: those the sieve checks against the hits.
uint64_t member_multiples(mpz_srcptr base, uint64_t span, const std::vector<uint64_t>& primes) {
  uint64_t n = 0;
  for (uint64_t p : primes)
    if (p < span)
      for (uint64_t x = p - mpz_fdiv_ui(base, p); x <= span; x += p) n += x % 2 == 1 && x % 5 != 0;
  return n;
}

// The plain rule: the hits none of whose members a prime of `primes` divides.
HitLists oracle(mpz_srcptr origin, int64_t first, const HitLists& hits, const std::vector<uint64_t>& primes) {
  HitLists left(hits.size());
  Mpz member;
  for (size_t k = 0; k < hits.size(); ++k) {
    for (int32_t p : hits[k]) {
      bool divisible = false;
      for (int32_t step : MEMBER_STEPS) {
        number_at(origin, first + static_cast<int64_t>(k), p + step, member);
        for (uint64_t q : primes) divisible = divisible || mpz_divisible_ui_p(member, q);
      }
      if (!divisible) left[k].push_back(p);
    }
  }
  return left;
}

// Hit lists for windows first .. first + windows - 1: random positions, the first
// and last positions of every window, and for every `every`-th prime of `primes`
// the hits (in the batch) one of whose members it divides.
HitLists make_hits(mpz_srcptr origin, int64_t first, int windows, const std::vector<uint64_t>& primes, size_t every,
                   unsigned long seed) {
  std::vector<std::vector<bool>> chosen(static_cast<size_t>(windows), std::vector<bool>(WINDOW / 10));
  Operands operands(seed);
  for (auto& window : chosen) {
    for (int i = 0; i < 20; ++i) window[operands.below(WINDOW / 10)] = true;
    window.front() = window.back() = true;
  }
  Mpz base;
  number_at(origin, first, 0, base);
  const uint64_t span = static_cast<uint64_t>(windows) * WINDOW;
  for (size_t i = 0; i < primes.size(); i += every) {
    const uint64_t p = primes[i];
    for (uint64_t x = p - mpz_fdiv_ui(base, p); x <= span; x += p) {
      const uint64_t digit = x % 10;
      if (digit % 2 == 1 && digit != 5) chosen[x / WINDOW][(x % WINDOW) / 10] = true;
    }
  }
  HitLists hits(chosen.size());
  for (size_t k = 0; k < chosen.size(); ++k)
    for (int32_t j = 0; j < WINDOW / 10; ++j)
      if (chosen[k][static_cast<size_t>(j)]) hits[k].push_back(10 * j + 1);
  return hits;
}

// The batch sieved by `threads` threads calling at once.
HitLists sieve(DeepBatchSieve& sieve, int64_t first, HitLists hits, uint64_t depth, int threads) {
  sieve.start_batch(first, std::move(hits), depth);
  std::vector<std::thread> team;
  std::atomic<int> finished{0};
  for (int t = 0; t < threads; ++t) {
    team.emplace_back([&] {
      DeepSieveScratch scratch;
      if (sieve.sieve_slices(scratch, [] { return true; })) ++finished;
    });
  }
  for (std::thread& t : team) t.join();
  EXPECT_EQ(finished.load(), threads);
  return sieve.take_survivors();
}

size_t total(const HitLists& lists) {
  size_t n = 0;
  for (const auto& l : lists) n += l.size();
  return n;
}

const std::string START_200 = "1" + std::string(198, '3') + "0";

// Batches of one, three and 32 windows (primes above and below the batch's span),
// at the run's first window and further on, on both kernels, against the oracle.
TEST(DeepBatchSieve, LeavesExactlyTheHitsWithoutADeepFactor) {
  struct Case {
    const char* start;
    int64_t first;
    int windows;
    uint64_t depth;
  };
  const Case cases[] = {
      {START_200.c_str(), 0, 32, T + 100000},       {START_200.c_str(), 37, 3, T + 100000},
      {START_200.c_str(), 5000, 1, T + 60000},      {"9999999999999999999999999999999990", 2, 32, T + 50000},
      {START_200.c_str(), 12, 2, T + 3},  // no prime in the range
  };
  for (const Case& c : cases) {
    Mpz origin(c.start);
    mp_number ours(c.start);
    const std::vector<uint64_t> primes = gmp_primes(T, c.depth);
    const HitLists hits = make_hits(origin, c.first, c.windows, primes, 7, static_cast<unsigned long>(c.first));
    const HitLists expected = oracle(origin, c.first, hits, primes);
    for (ResidueKernel kernel : {ResidueKernel::fastest, ResidueKernel::portable}) {
      DeepBatchSieve batch(ours, deep_sieve_limit(ours, 10000), 0, kernel);
      const HitLists left = sieve(batch, c.first, hits, c.depth, 1);
      EXPECT_EQ(left, expected) << c.start << " window " << c.first;
      EXPECT_EQ(batch.primes_sieved(), primes.size());
      Mpz base;
      number_at(origin, c.first, 0, base);
      EXPECT_EQ(batch.multiples_checked(), member_multiples(base, uint64_t(c.windows) * WINDOW, primes));
    }
    if (!primes.empty()) {
      EXPECT_LT(total(expected), total(hits)) << "some hits are removed";
    }
  }
}

// Deep enough for several slices (of a 2000-digit number): threads taking slices at
// once give the lists of one.
TEST(DeepBatchSieve, ThreadsGiveTheListsOfOneThread) {
  const std::string start = "7" + std::string(1998, '1') + "0";
  Mpz origin(start.c_str());
  mp_number ours(start.c_str());
  const uint64_t depth = T + 40000000;
  const HitLists hits = make_hits(origin, 3, 40, gmp_primes(T, T + 20000), 1, 5);
  DeepBatchSieve batch(ours, deep_sieve_limit(ours, 10000));
  const HitLists one = sieve(batch, 3, hits, depth, 1);
  EXPECT_LT(total(one), total(hits));
  for (int threads : {2, 3}) EXPECT_EQ(sieve(batch, 3, hits, depth, threads), one) << threads << " threads";
}

// Batches after the first take the residues of the smaller primes from the store,
// carried to their windows, and give the lists of a sieve without one, also when a
// batch ends inside a stored slice.
TEST(DeepBatchSieve, StoredResiduesGiveTheListsOfASieveWithoutThem) {
  Mpz origin(START_200.c_str());
  mp_number ours(START_200.c_str());
  const uint64_t limit = deep_sieve_limit(ours, 10000);
  DeepBatchSieve stored(ours, limit, T + 100000000);  // two whole slices of 2^25
  DeepBatchSieve plain(ours, limit);
  struct Batch {
    int64_t first;
    int windows;
    uint64_t depth;
  };
  const std::vector<uint64_t> constructed = gmp_primes(T, T + 20000);
  for (Batch b : {Batch{0, 40, T + 70000000}, Batch{57, 3, T + 70000000}, Batch{1000, 40, T + 50000000},
                  Batch{4000000, 2, T + 70000000}}) {
    const HitLists hits = make_hits(origin, b.first, b.windows, constructed, 3, 9);
    const HitLists expected = sieve(plain, b.first, hits, b.depth, 1);
    EXPECT_LT(total(expected), total(hits));
    EXPECT_EQ(sieve(stored, b.first, hits, b.depth, 2), expected) << b.first;
    if (b.first > 0) {
      EXPECT_GT(stored.stored_primes_sieved(), 0u);
    }
    EXPECT_EQ(stored.primes_sieved(), plain.primes_sieved());
  }
  EXPECT_GT(stored.stored_bytes(), 3000000 * STORED_BYTES_PER_PRIME);
}

// A member with the first prime above the table as its only deep factor: kept at
// depth p - 1, dropped at depth p.
TEST(DeepBatchSieve, DepthBoundaryDecidesAConstructedHit) {
  Mpz origin(START_200.c_str()), base;
  mp_number ours(START_200.c_str());
  const uint64_t p = gmp_primes(T, T + 100).front();
  for (int64_t window = 0;; ++window) {
    number_at(origin, window, 0, base);
    const uint64_t x = p - mpz_fdiv_ui(base, p);
    if (x > static_cast<uint64_t>(WINDOW) || x % 2 == 0 || x % 5 == 0) continue;
    const int32_t hit = static_cast<int32_t>(x - (x % 10 - 1));
    DeepBatchSieve batch(ours, deep_sieve_limit(ours, 10000));
    EXPECT_EQ(sieve(batch, window, {{hit}}, p - 1, 1), HitLists{{hit}});
    EXPECT_EQ(sieve(batch, window, {{hit}}, p, 1), HitLists{{}});
    EXPECT_EQ(sieve(batch, window, {{hit}}, T, 1), HitLists{{hit}});  // table depth
    break;
  }
}

TEST(DeepSieveLimit, OriginOverTheLargestDivisor) {
  struct Case {
    const char* origin;
    int32_t max_divisor;
    uint64_t limit;
  };
  const Case cases[] = {
      {"100000000", 10000, 0},                         // the replacement start: off
      {"0", 10000, 0},
      {"-1000000000000000", 10000, 0},
      {"950424856840", 32767, 0},                      // 29,005,550 * 32767 - 10: at the table's prime
      {"950424856850", 32767, 29005550},               // the first origin that leaves a deep number
      {"950424856850", 10000000, 29005550},            // the largest divisor is capped at 32767
      {"300000000000", 1000, 300000000},
      {"300000000000", 3, 100000000000},
      {"1000000000000000000000000000000", 10000, DEEP_SIEVE_MAX_LIMIT},
  };
  for (const Case& c : cases) EXPECT_EQ(deep_sieve_limit(mp_number(c.origin), c.max_divisor), c.limit) << c.origin;
}

// A small start whose limit lies just above the table: a member f q with f = 997
// and q the first prime above origin / 997 (just above the limit origin / 1000) is
// kept however deep the batch is asked to go; a sieve without the limit drops it.
TEST(DeepSieveLimit, KeepsAPrimeCofactorJustAboveTheLimit) {
  const uint64_t origin = 29100000000;  // limit 29,100,000 with divisors up to 1000
  mp_number ours(std::to_string(origin).c_str());
  const uint64_t limit = deep_sieve_limit(ours, 1000);
  ASSERT_EQ(limit, 29100000u);
  const std::vector<uint64_t> deep = gmp_primes(T, limit);
  auto deep_factor = [&](uint64_t n) {
    for (uint64_t p : deep)
      if (n % p == 0) return true;
    return false;
  };
  Mpz q;
  mpz_set_ui(q, origin / 997);
  for (int tries = 0; tries < 1000; ++tries) {
    mpz_nextprime(q, q);
    const uint64_t member = 997 * mpz_get_ui(q);
    const uint64_t x = member - origin, digit = member % 10;
    const int32_t offset = digit == 1 ? 0 : digit == 3 ? 2 : digit == 7 ? 6 : 8;
    const int64_t window = static_cast<int64_t>((x - 1) / WINDOW);
    const int32_t hit = static_cast<int32_t>(x - static_cast<uint64_t>(window) * WINDOW) - offset;
    bool others_free = true;
    for (int32_t step : MEMBER_STEPS)
      if (step != offset) others_free = others_free && !deep_factor(member - offset + step);
    if (!others_free) continue;
    ASSERT_GT(mpz_get_ui(q), limit);
    DeepBatchSieve exact(ours, limit);
    EXPECT_EQ(sieve(exact, window, {{hit}}, UINT64_MAX, 1), HitLists{{hit}});
    DeepBatchSieve unbounded(ours, UINT64_MAX);
    EXPECT_EQ(sieve(unbounded, window, {{hit}}, mpz_get_ui(q), 1), HitLists{{}});
    return;
  }
  FAIL() << "no member found";
}

TEST(DeepBatchSieve, StopLeavesTheHitsAndBadPositionsAreRefused) {
  mp_number ours(START_200.c_str());
  DeepBatchSieve batch(ours, deep_sieve_limit(ours, 10000));
  const HitLists hits = {{1, 11, 999991}, {}, {21}};
  batch.start_batch(0, hits, T + 100000000);
  DeepSieveScratch scratch;
  EXPECT_FALSE(batch.sieve_slices(scratch, [] { return false; }));
  EXPECT_EQ(batch.take_survivors(), hits);
  for (const HitLists& bad : {HitLists{{3}}, HitLists{{11, 1}}, HitLists{{1, 1}}, HitLists{{0}}, HitLists{{1000001}}})
    EXPECT_THROW(batch.start_batch(0, bad, T + 1000), std::invalid_argument);
}

}  // namespace
