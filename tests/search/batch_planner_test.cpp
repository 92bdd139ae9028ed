// The batch planner's rules on tables of cases: the first batches before a window
// is timed, table batches that follow the run, an automatic depth that waits for
// its figures and the windows that time the table's work, a fixed depth from the
// first batch within the run's limit, and deep batches bounded by the run's time,
// the finds expected, the fixed depth's paying rule, the memory and the windows left.
#include <gtest/gtest.h>

#include <cstdint>

#include "search/batch_planner.h"
#include "search/search_limits.h"
#include "search/search_tuning.h"

namespace {

constexpr int THREADS = 2;
constexpr int64_t NO_END = INT64_MAX;

DeepSieveScope scope(SieveDepth::Mode mode, uint64_t depth = 0, uint64_t limit = uint64_t{1} << 40) {
  return {.setting = {.mode = mode, .depth = depth, .memory_bytes = uint64_t{1} << 30},
          .limit = limit,
          .stored_depth = uint64_t{1} << 31,
          .max_windows = 30000};
}

// Figures of a 1000-digit start: a Fermat test of 14 ms, deep primes of 20 ns.
DeepSieveFigures figures_1000() { return {.fermat_seconds = 0.014, .prime_seconds = 20e-9, .stored_prime_seconds = 2e-9}; }

// `windows` windows tested at table depth, each taking `seconds` and `tests` Fermat
// tests of which `passes` passed.
void time_table_windows(BatchPlanner& planner, int64_t windows, double seconds, int64_t tests = 100,
                        int64_t passes = 10) {
  SearchCounts work;
  work.tested = tests / 2;
  work.fermat_tests = tests;
  work.fermat_passes = passes;
  for (int64_t w = 0; w < windows; ++w) planner.record_window({1, 0}, seconds, work, seconds);
}

}  // namespace

TEST(BatchPlanner, TableBatchesFollowTheRunWithinTheWindowsLeft) {
  BatchPlanner planner(THREADS);
  planner.configure(scope(SieveDepth::Mode::table), {});
  struct Step {
    double run_seconds;
    int64_t windows_left;
    int64_t windows;
    const char* rule;
  };
  const Step before_timing[] = {
      {0, NO_END, FIRST_BATCH_WINDOWS * THREADS, "nothing timed: the first windows per thread"},
      {0, 3, 3, "the windows left"},
  };
  for (const Step& step : before_timing) {
    SCOPED_TRACE(step.rule);
    const BatchPlan plan = planner.next_batch(step.run_seconds, step.windows_left);
    EXPECT_EQ(plan.windows, step.windows);
    EXPECT_EQ(plan.depth, 0u);
  }
  time_table_windows(planner, 4, 0.01);
  const Step timed[] = {
      {1, NO_END, 10, "a share of the run: 0.05 s a thread, 5 windows each"},
      {100, NO_END, 512, "at most MAX_BATCH_WINDOWS a thread"},
      {100, 7, 7, "the windows left"},
  };
  for (const Step& step : timed) {
    SCOPED_TRACE(step.rule);
    EXPECT_EQ(planner.next_batch(step.run_seconds, step.windows_left).windows, step.windows);
  }
}

TEST(BatchPlanner, AnAutomaticDepthWaitsForItsFiguresAndTheTablesWindows) {
  BatchPlanner planner(THREADS);
  planner.configure(scope(SieveDepth::Mode::automatic), {});
  EXPECT_FALSE(planner.wants_figures(DEEP_START_SECONDS));  // no window timed yet
  // Windows of 2 s, 1.4 of them in 100 Fermat tests; finds rare.
  time_table_windows(planner, DEEP_MIN_TABLE_WINDOWS - 1, 2.0, 100, 1);
  EXPECT_FALSE(planner.wants_figures(DEEP_START_SECONDS));
  time_table_windows(planner, 1, 2.0, 100, 1);
  EXPECT_FALSE(planner.wants_figures(DEEP_START_SECONDS / 2));  // a short run never pays for them
  EXPECT_TRUE(planner.wants_figures(DEEP_START_SECONDS));
  EXPECT_EQ(planner.next_batch(DEEP_START_SECONDS, NO_END).depth, 0u);  // not before they are measured

  planner.set_figures(figures_1000());
  EXPECT_FALSE(planner.wants_figures(DEEP_START_SECONDS));
  const BatchPlan plan = planner.next_batch(DEEP_START_SECONDS, NO_END);
  // At least DEEP_LONG_BATCH_SECONDS of the threads' work at the table's rate, and
  // the depth the cost model gives for it from the table's measured windows.
  EXPECT_EQ(plan.windows, static_cast<int64_t>(DEEP_LONG_BATCH_SECONDS * THREADS / 2.0));
  DeepSieveFigures measured = figures_1000();
  measured.fermat_tests_per_window = 100;
  measured.other_seconds_per_window = 0.6;
  EXPECT_EQ(plan.depth, plan_depth(measured, plan.windows, uint64_t{1} << 40, uint64_t{1} << 31).depth);
  EXPECT_GT(plan.depth, static_cast<uint64_t>(LARGEST_TABLE_PRIME));

  // Changed divisors: the table's windows are timed again before a deep batch.
  planner.configure(scope(SieveDepth::Mode::automatic), DivisorRange{3, 5000});
  EXPECT_EQ(planner.next_batch(100, NO_END).depth, 0u);
}

TEST(BatchPlanner, AFixedDepthSievesFromTheFirstBatchWithinTheLimit) {
  struct Case {
    DeepSieveScope scope;
    uint64_t depth;
  };
  const Case cases[] = {
      {scope(SieveDepth::Mode::fixed, 10000000000), 10000000000},
      {scope(SieveDepth::Mode::fixed, 10000000000, 5000000000), 5000000000},  // the run's limit
      {scope(SieveDepth::Mode::fixed, 10000000000, LARGEST_TABLE_PRIME), 0},  // no prime above the table
      {scope(SieveDepth::Mode::table, 10000000000), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    BatchPlanner planner(THREADS);
    planner.configure(c.scope, {});
    const BatchPlan plan = planner.next_batch(0, NO_END);
    EXPECT_EQ(plan.depth, c.depth);
    EXPECT_EQ(plan.windows, FIRST_BATCH_WINDOWS * THREADS);
  }
}

// Deep batches once windows are timed: long (DEEP_LONG_BATCH_SECONDS of the
// threads' work), fewer where finds are frequent but not below the table's batch, at
// a fixed depth long enough for their sieving to pay, within the memory and the
// windows left.
TEST(BatchPlanner, DeepBatchesWeighTheRunsTimeFindsSievingAndMemory) {
  struct Case {
    const char* rule;
    DeepSieveScope scope;
    double window_seconds;  // a deep-sieved window's counting and tests
    int64_t passes;         // of 100 Fermat tests at table depth
    double sieve_seconds;   // the last deep batch's sieving, all threads
    int64_t windows_left;
    int64_t windows;
  };
  const int64_t long_batch = static_cast<int64_t>(DEEP_LONG_BATCH_SECONDS * THREADS / 0.5);
  DeepSieveScope small_memory = scope(SieveDepth::Mode::fixed, 10000000000);
  small_memory.max_windows = 50;
  const Case cases[] = {
      {"rare finds: the long batch", scope(SieveDepth::Mode::fixed, 10000000000), 0.5, 1, 0, NO_END, long_batch},
      {"the windows left", scope(SieveDepth::Mode::fixed, 10000000000), 0.5, 1, 0, 100, 100},
      {"the memory", small_memory, 0.5, 1, 0, NO_END, 50},
      // 50 tested hits a window whose four tests pass with 0.99^4: about 48 finds a
      // window; the table's batch (one window a thread, at 1 s) decides.
      {"frequent finds: the table's batch", scope(SieveDepth::Mode::fixed, 10000000000), 0.5, 100, 0, NO_END, 2},
      // 20 s of sieving over windows of 0.5 s: 80 windows for it to be half their work.
      {"a fixed depth pays for its sieving", scope(SieveDepth::Mode::fixed, 10000000000), 0.5, 100, 20, NO_END, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    BatchPlanner planner(THREADS);
    planner.configure(c.scope, {});
    time_table_windows(planner, 4, c.window_seconds, 100, c.passes);
    const BatchPlan first = planner.next_batch(1, NO_END);
    ASSERT_GT(first.depth, 0u);
    planner.record_window(first, c.window_seconds, {}, c.window_seconds);
    planner.record_batch_sieved(c.sieve_seconds);
    EXPECT_EQ(planner.next_batch(1, c.windows_left).windows, c.windows);
  }
}
