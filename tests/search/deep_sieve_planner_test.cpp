// The depth planner on tables of figures: the depth it picks is where one more
// prime stops paying (the classic rule), it grows with the batch and the Fermat
// test's cost and stays within the limit; batch sizes follow the run's time, the
// last batch, the memory budget and the windows left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "search/deep_sieve_planner.h"
#include "search/deep_residue_store.h"
#include "search/search_limits.h"
#include "search/search_tuning.h"

namespace {

// Figures of a 1000-digit start on a 2-core machine: 14 ms a Fermat test, 137 tests
// a window, 20 ns a deep prime.
DeepSieveFigures figures_1000() {
  return {.fermat_seconds = 0.014, .prime_seconds = 20e-9, .fermat_tests_per_window = 137, .other_seconds_per_window = 0.01};
}

double cost(const DeepSieveFigures& f, double depth, double windows) {
  return f.other_seconds_per_window + f.fermat_seconds * f.fermat_tests_per_window * hit_survival(depth) +
         f.prime_seconds * deep_prime_count(depth) / windows;
}

TEST(DeepSievePlanner, PicksTheDepthWhereOneMorePrimeStopsPaying) {
  struct Case {
    DeepSieveFigures figures;
    int64_t windows;
  };
  const Case cases[] = {
      {figures_1000(), 100}, {figures_1000(), 1000}, {figures_1000(), 10000},
      {{.fermat_seconds = 0.0003, .prime_seconds = 5e-9, .fermat_tests_per_window = 140}, 100},  // 200 digits
      {{.fermat_seconds = 0.08, .prime_seconds = 30e-9, .fermat_tests_per_window = 137}, 1000},  // 2000 digits
  };
  for (const Case& c : cases) {
    const DepthPlan plan = plan_depth(c.figures, c.windows, UINT64_MAX);
    const double p = static_cast<double>(plan.depth);
    ASSERT_GT(p, LARGEST_TABLE_PRIME);
    // Removal rate of the Fermat tests' cost per prime against a prime's cost per window.
    const double saved = 4 * c.figures.fermat_seconds * c.figures.fermat_tests_per_window * hit_survival(p) / p;
    const double spent = c.figures.prime_seconds / c.windows;
    EXPECT_NEAR(saved / spent, 1.0, 0.15) << c.windows;
    for (double factor : {0.7, 1.4}) EXPECT_LE(plan.window_seconds, cost(c.figures, p * factor, c.windows));
    EXPECT_DOUBLE_EQ(plan.window_seconds, cost(c.figures, p, c.windows));
    EXPECT_DOUBLE_EQ(plan.table_window_seconds, cost(c.figures, LARGEST_TABLE_PRIME, c.windows));
    EXPECT_DOUBLE_EQ(plan.hit_survival, hit_survival(p));
  }
}

TEST(DeepSievePlanner, DeeperForLongerBatchesAndDearerTests) {
  uint64_t last = 0;
  for (int64_t windows : {1, 10, 100, 1000, 10000}) {
    const DepthPlan plan = plan_depth(figures_1000(), windows, UINT64_MAX);
    EXPECT_GT(plan.depth, last) << windows;
    EXPECT_GT(plan.speedup(), 1);
    last = plan.depth;
  }
  DeepSieveFigures dearer = figures_1000();
  dearer.fermat_seconds *= 4;
  EXPECT_GT(plan_depth(dearer, 1000, UINT64_MAX).depth, plan_depth(figures_1000(), 1000, UINT64_MAX).depth);
  DeepSieveFigures slower_primes = figures_1000();
  slower_primes.prime_seconds *= 4;
  EXPECT_LT(plan_depth(slower_primes, 1000, UINT64_MAX).depth, plan_depth(figures_1000(), 1000, UINT64_MAX).depth);
  // Checking multiples costs every window alike: with it the depth is lower and the
  // window dearer by exactly that work.
  DeepSieveFigures with_multiples = figures_1000();
  with_multiples.multiple_seconds = 1e-6;
  const DepthPlan plan = plan_depth(with_multiples, 1000, UINT64_MAX);
  EXPECT_LT(plan.depth, plan_depth(figures_1000(), 1000, UINT64_MAX).depth);
  EXPECT_DOUBLE_EQ(plan.window_seconds, cost(figures_1000(), static_cast<double>(plan.depth), 1000) +
                                            1e-6 * deep_multiples_per_window(static_cast<double>(plan.depth)));
}

TEST(DeepSievePlanner, StaysWithinTheLimitOrAtTheTable) {
  EXPECT_EQ(plan_depth(figures_1000(), 1000, 40000000).depth, 40000000u);  // the limit binds
  EXPECT_LE(plan_depth(figures_1000(), 1000, UINT64_MAX).depth, DEEP_PLAN_MAX_DEPTH);
  for (uint64_t limit : {uint64_t{0}, uint64_t{LARGEST_TABLE_PRIME}}) {
    const DepthPlan plan = plan_depth(figures_1000(), 1000, limit);
    EXPECT_EQ(plan.depth, 0u);
    EXPECT_EQ(plan.hit_survival, 1);
    EXPECT_DOUBLE_EQ(plan.speedup(), 1);
  }
  DeepSieveFigures no_tests = figures_1000();
  no_tests.fermat_tests_per_window = 0;  // nothing to save
  EXPECT_EQ(plan_depth(no_tests, 1000, UINT64_MAX).depth, 0u);
}

TEST(DeepSievePlanner, StoredResiduesAllowDeeperSieving) {
  DeepSieveFigures f = figures_1000();
  f.stored_prime_seconds = f.prime_seconds;
  const uint64_t store = deep_store_depth(uint64_t{1} << 30, UINT64_MAX);
  EXPECT_EQ(plan_depth(f, 100, UINT64_MAX, store).depth, plan_depth(f, 100, UINT64_MAX).depth);
  f.stored_prime_seconds = f.prime_seconds / 8;
  for (int64_t windows : {1, 100, 10000}) {
    const DepthPlan with = plan_depth(f, windows, UINT64_MAX, store), without = plan_depth(f, windows, UINT64_MAX);
    EXPECT_GE(with.depth, without.depth);
    EXPECT_LT(with.window_seconds, without.window_seconds);
  }
  EXPECT_GT(store, 2000000000u);  // half of 1 GB at 5 bytes a prime: about 2.1e9
  EXPECT_LE(deep_prime_count(static_cast<double>(store)) * STORED_BYTES_PER_PRIME, DEEP_STORE_SHARE * (1 << 30));
  EXPECT_GT(deep_prime_count(store * 1.001) * STORED_BYTES_PER_PRIME, DEEP_STORE_SHARE * (1 << 30));
  EXPECT_EQ(deep_store_depth(uint64_t{1} << 40, UINT64_MAX), STORED_PRIME_LIMIT - 1);
  EXPECT_EQ(deep_store_depth(uint64_t{1} << 30, 50000000), 50000000u);
  EXPECT_EQ(deep_store_depth(uint64_t{1} << 30, 0), 0u);
  EXPECT_LT(deep_store_depth(100, UINT64_MAX), uint64_t{LARGEST_TABLE_PRIME} + 1000);  // room for 10 primes
}

}  // namespace
