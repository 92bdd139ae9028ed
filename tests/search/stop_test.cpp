// A stop takes effect at once on worker threads whatever the start: the run
// reports progress while it builds its table and while it waits for its workers,
// and after the stop each worker ends the Fermat test it is in and starts none.
#include <gtest/gtest.h>

#include "tests/support/recorded_run.h"

namespace {

RunRequest threaded(const std::string& start, int threads) {
  RunRequest request;
  request.start = start;
  request.wanted = 100;
  request.threads = threads;
  return request;
}

}  // namespace

TEST(Stop, DuringTheTableBuild) {
  RecordedRun run;
  int calls = 0;
  bool during_build = false;
  run.on_progress = [&](const SearchProgress& progress) {
    if (++calls == 3) {
      during_build = !progress.table_built;
      run.search.stop();
    }
  };
  run.run(threaded(std::string(3000, '7') + "0", 2));
  EXPECT_TRUE(during_build);
  EXPECT_EQ(run.how, RunEnd::stopped);
  EXPECT_EQ(run.last.windows, 0);
  EXPECT_EQ(run.last.all.fermat_tests, 0);
  EXPECT_TRUE(run.lines.empty());
  EXPECT_FALSE(run.search.running());
}

TEST(Stop, BetweenMemberTestsOnThreads) {
  constexpr int THREADS = 2;
  RecordedRun run;
  int64_t fermat_at_stop = -1;
  run.on_progress = [&](const SearchProgress& progress) {
    if (fermat_at_stop < 0 && progress.all.fermat_tests >= 4) {
      fermat_at_stop = progress.all.fermat_tests;
      run.search.stop();
    }
  };
  run.run(threaded("7" + std::string(698, '3') + "0", THREADS));  // 700 digits: seconds a window
  EXPECT_EQ(run.how, RunEnd::stopped);
  ASSERT_GE(fermat_at_stop, 4);
  // A worker may have finished one test after the count was read and be inside
  // another when it sees the stop.
  EXPECT_LE(run.last.all.fermat_tests, fermat_at_stop + 2 * THREADS);
  EXPECT_TRUE(run.errors.empty());
}
