// The sizes of units of work: the first ones before any window is timed, then a share
// of the run's time at the measured rate, within the bounds, the growth and the
// windows' cap, for one worker and for several sharing a unit.
#include <gtest/gtest.h>

#include "search/chunk_policy.h"

TEST(ChunkPolicy, UnitsFollowTheRunWithinTheirBounds) {
  const ChunkPolicy::Bounds bounds{.share_of_run = 0.1,
                                   .min_seconds = 1,
                                   .max_seconds = 100,
                                   .first_windows = 3,
                                   .max_windows = 1000,
                                   .growth = 2};
  ChunkPolicy policy(bounds);
  EXPECT_EQ(policy.next_windows(0, 2), 6);  // nothing timed yet: the first windows per worker
  policy.record(10, 5);                     // half a second a window
  EXPECT_EQ(policy.seconds_per_window(), 0.5);
  struct Step {
    double run_seconds;
    int workers;
    int64_t windows;
  };
  const Step steps[] = {
      {5, 1, 2},        // the least unit: one second
      {100, 1, 4},      // ten seconds would be 20 windows; twice the last unit is 4
      {100, 1, 8},
      {100, 3, 48},     // 16 per worker, for three workers
      {100, 1, 20},     // ten seconds: 20
      {100000, 1, 40},  // the growth again
      {100000, 1, 80},
      {100000, 1, 160},
      {100000, 1, 200},  // a hundred seconds at most: 200
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.run_seconds);
    EXPECT_EQ(policy.next_windows(step.run_seconds, step.workers), step.windows);
  }
  ChunkPolicy capped({.share_of_run = 1, .min_seconds = 1, .max_seconds = 1e9, .first_windows = 1, .max_windows = 50});
  capped.record(1, 0.001);
  EXPECT_EQ(capped.next_windows(1e6, 2), 100);  // 50 per worker at most, and no growth bound
}
