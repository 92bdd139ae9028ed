// The estimate of the time to the wanted count and the texts of the progress line.
#include <gtest/gtest.h>

#include "cli/progress_text.h"

namespace {

RunTotals totals(int64_t tested, int64_t tests, int64_t passes, int32_t found, double seconds) {
  RunTotals t;
  t.windows = 100;
  t.counts.hits = tested * 3;
  t.counts.tested = tested;
  t.counts.fermat_tests = tests;
  t.counts.fermat_passes = passes;
  t.found = found;
  t.seconds = seconds;
  return t;
}

}  // namespace

TEST(Estimate, FromTheRatesAndThenTheFinds) {
  // Nothing measured yet: no estimate.
  EXPECT_LT(estimated_seconds_left(totals(0, 0, 0, 0, 0), 1), 0);
  EXPECT_LT(estimated_seconds_left(totals(0, 0, 0, 0, 5), 1), 0);
  // 100 candidates a second reach a Fermat test, half the tests pass: one find in
  // 16 candidates, so about 0.16 s a find as long as nothing has been found.
  const double model = estimated_seconds_left(totals(1000, 2000, 1000, 0, 10), 1);
  EXPECT_NEAR(model, (10 + 0.16) / 1, 0.01) << "the model counts as one find in its own time";
  EXPECT_NEAR(estimated_seconds_left(totals(1000, 2000, 1000, 0, 10), 3), 3 * model, 1e-9);
  // Finds refine it: 50 finds in 10 s weigh far more than the model's one.
  EXPECT_NEAR(estimated_seconds_left(totals(1000, 2000, 1000, 50, 10), 51), (10 + 0.16) / 51, 0.01);
  // Reached: nothing left.
  EXPECT_EQ(estimated_seconds_left(totals(1000, 2000, 1000, 5, 10), 5), 0);
  // No test passed yet but finds came (or not): the finds alone, or nothing.
  EXPECT_NEAR(estimated_seconds_left(totals(10, 10, 0, 2, 10), 3), 5, 1e-9);
  EXPECT_LT(estimated_seconds_left(totals(10, 10, 0, 0, 10), 3), 0);
}

TEST(ProgressText, TotalsRateAndEstimate) {
  EXPECT_EQ(duration_text(2.54), "2.5 s");
  EXPECT_EQ(duration_text(240), "4 min");
  EXPECT_EQ(duration_text(3 * 3600 + 360), "3.1 h");
  EXPECT_EQ(duration_text(3 * 86400), "3.0 days");
  const RunTotals t = totals(1000, 2000, 1000, 0, 10);
  EXPECT_EQ(totals_text(t), "100 windows, 100000000 numbers, 3000 hits, 2000 Fermat tests, 0 found, 10.0 s");
  EXPECT_EQ(progress_text(t, 1, 0, {5, 50}),
            "100 windows, 100000000 numbers (1e+07/s), 3000 hits, 2000 Fermat tests, 0 found, 10.0 s, "
            "about 10.2 s to go (estimate)");
  EXPECT_NE(progress_text(totals(0, 0, 0, 0, 1), 1, 0, {1, 0}).find("no estimate yet"), std::string::npos);
}

// With a window limit the run ends at the limit when that comes first, at the
// session's pace: 100 windows done, 20 to go at 10 windows a second.
TEST(Estimate, ToTheWindowLimitWhenThatComesFirst) {
  const RunTotals t = totals(1000, 2000, 1000, 0, 10);  // about 10.2 s to the find
  const SessionPace pace{5, 50};
  EXPECT_NEAR(estimated_run_seconds_left(t, 1, 120, pace), 2, 1e-9);
  EXPECT_NEAR(estimated_run_seconds_left(t, 1, 1000, pace), estimated_seconds_left(t, 1), 1e-9);
  EXPECT_NEAR(estimated_run_seconds_left(t, 1, 0, pace), estimated_seconds_left(t, 1), 1e-9);
  // Nothing to go on for the finds yet: the limit alone; no windows yet: nothing.
  const RunTotals untested = totals(0, 0, 0, 0, 10);
  EXPECT_NEAR(estimated_run_seconds_left(untested, 1, 120, pace), 2, 1e-9);
  EXPECT_LT(estimated_run_seconds_left(untested, 1, 120, {5, 0}), 0);
  EXPECT_NE(progress_text(t, 1, 120, pace).find(", about 2.0 s to go (estimate)"), std::string::npos);
}

// The deep sieve's depth and the hits it left show only while it is on.
TEST(ProgressText, DeepSieveShowsWhenOn) {
  RunTotals t = totals(1000, 2000, 1000, 0, 10);
  t.counts.hits_left = 1200;
  EXPECT_EQ(totals_text(t), "100 windows, 100000000 numbers, 3000 hits, 2000 Fermat tests, 0 found, 10.0 s");
  t.sieve_depth = 4294967291;
  EXPECT_EQ(totals_text(t),
            "100 windows, 100000000 numbers, 3000 hits, 1200 left by the deep sieve to 4.29e+09, 2000 Fermat tests, "
            "0 found, 10.0 s");
}
