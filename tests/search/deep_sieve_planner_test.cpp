// The depth planner on tables of figures: the depth it picks is where one more
// prime stops paying (the classic rule), it grows with the batch and the Fermat
// test's cost and stays within the limit; batch sizes follow the run's time, the
// last batch, the memory budget and the windows left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "search/deep_sieve_planner.h"
#include "search/search_limits.h"
#include "search/search_tuning.h"

namespace {

// Figures of a 1000-digit start on a 2-core machine: 14 ms a Fermat test, 137 tests
// a window, 20 ns a deep prime.
DeepSieveFigures figures_1000() { return {0.014, 20e-9, 137, 0.01}; }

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
      {{0.0003, 5e-9, 140, 0.005}, 100},  // 200 digits
      {{0.08, 30e-9, 137, 0.01}, 1000},   // 2000 digits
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

TEST(DeepSievePlanner, BatchesFollowTheRunTheMemoryAndTheWindowsLeft) {
  const double window_seconds = 2.0;  // one thread
  BatchSituation s;
  s.memory_budget = uint64_t{1} << 30;
  s.threads = 2;
  // The first batch: a share of DEEP_FIRST_BATCH_SECONDS of the threads' time.
  EXPECT_EQ(next_batch_windows(s, window_seconds),
            static_cast<int64_t>(DEEP_BATCH_SHARE_OF_RUN * DEEP_FIRST_BATCH_SECONDS * 2 / window_seconds));
  s.run_seconds = 36000;
  s.previous_windows = 100;
  EXPECT_EQ(next_batch_windows(s, window_seconds), static_cast<int64_t>(100 * DEEP_BATCH_GROWTH));
  s.previous_windows = 100000;
  const int64_t by_time = static_cast<int64_t>(DEEP_BATCH_SHARE_OF_RUN * 36000 * 2 / window_seconds);
  EXPECT_EQ(next_batch_windows(s, window_seconds), by_time);
  s.memory_budget = deep_sieve_bytes(1000, 2);
  EXPECT_EQ(next_batch_windows(s, window_seconds), 1000);
  EXPECT_LE(deep_sieve_bytes(next_batch_windows(s, window_seconds), 2), s.memory_budget);
  s.windows_left = 7;
  EXPECT_EQ(next_batch_windows(s, window_seconds), 7);
  s.memory_budget = 0;  // below the scratch: still one window
  EXPECT_EQ(next_batch_windows(s, window_seconds), 1);
}

TEST(DeepSievePlanner, PlanBatchSizesFromTheLastBatchThenPicksItsDepth) {
  BatchSituation s;
  s.memory_budget = uint64_t{1} << 30;
  s.threads = 2;
  s.run_seconds = 3600;
  s.previous_windows = 500;
  const BatchPlan plan = plan_batch(figures_1000(), s, UINT64_MAX);
  EXPECT_EQ(plan.windows, next_batch_windows(s, plan_depth(figures_1000(), 500, UINT64_MAX).window_seconds));
  EXPECT_EQ(plan.depth.depth, plan_depth(figures_1000(), plan.windows, UINT64_MAX).depth);
}

}  // namespace
