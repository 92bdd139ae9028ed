// The task queue's order, driven by hand as the engine's workers drive it: a deep
// batch's counting runs, one start, sieving by every thread that asks, one finish,
// then its windows tested in ascending order while the next batch is counted; one
// worker measuring the deep sieve's figures while the others go on at table depth;
// nothing once the windows run out.
#include <gtest/gtest.h>

#include <vector>

#include "search/search_tuning.h"
#include "search/task_queue.h"

namespace {

DeepSieveScope fixed_depth() {
  return {.setting = {.mode = SieveDepth::Mode::fixed, .depth = 10000000000, .memory_bytes = uint64_t{1} << 30},
          .limit = uint64_t{1} << 40,
          .stored_depth = uint64_t{1} << 31,
          .max_windows = 30000};
}

Task take(TaskQueue& queue, Task::Kind kind) {
  const Task task = queue.take(0);
  EXPECT_EQ(task.kind, kind);
  return task;
}

}  // namespace

TEST(TaskQueue, ADeepBatchIsCountedSievedByEveryThreadFinishedAndTestedInOrder) {
  constexpr int THREADS = 2;
  BatchPlanner planner(THREADS);
  planner.configure(fixed_depth(), {});
  TaskQueue queue(planner, 10, 10 + 2 * FIRST_BATCH_WINDOWS * THREADS, THREADS);

  // The first batch: FIRST_BATCH_WINDOWS a thread, counted in runs of one window.
  std::vector<Task> counts;
  for (int64_t w = 10; w < 10 + FIRST_BATCH_WINDOWS * THREADS; ++w) {
    counts.push_back(take(queue, Task::Kind::count));
    EXPECT_EQ(counts.back().first, w);
    EXPECT_EQ(counts.back().end, w + 1);
    EXPECT_EQ(counts.back().batch->plan.depth, 10000000000u);
  }
  take(queue, Task::Kind::wait);  // until the last run is counted
  for (const Task& task : counts) queue.done(task, {});

  const Task start = take(queue, Task::Kind::start_sieve);
  take(queue, Task::Kind::wait);
  queue.done(start, {});
  const Task sieve_a = take(queue, Task::Kind::sieve);
  const Task sieve_b = take(queue, Task::Kind::sieve);
  queue.done(sieve_a, {});  // its thread found no slice left: nobody joins now
  take(queue, Task::Kind::wait);
  queue.done(sieve_b, {});
  const Task finish = take(queue, Task::Kind::finish_sieve);
  take(queue, Task::Kind::wait);
  queue.done(finish, {});

  for (int64_t w = 10; w < 10 + FIRST_BATCH_WINDOWS * THREADS; ++w) EXPECT_EQ(take(queue, Task::Kind::test).first, w);
  // Every window of the batch is taken for its test: the next batch, to the end.
  const Task next = take(queue, Task::Kind::count);
  EXPECT_EQ(next.batch->first, 10 + FIRST_BATCH_WINDOWS * THREADS);
  EXPECT_EQ(next.batch->end, 10 + 2 * FIRST_BATCH_WINDOWS * THREADS);
}

TEST(TaskQueue, OneWorkerMeasuresTheFiguresWhileTheOthersGoOnAtTableDepth) {
  BatchPlanner planner(2);
  DeepSieveScope automatic = fixed_depth();
  automatic.setting.mode = SieveDepth::Mode::automatic;
  planner.configure(automatic, {});
  for (int64_t w = 0; w < DEEP_MIN_TABLE_WINDOWS; ++w) planner.record_window({1, 0}, 0.01, {}, 0.01);
  TaskQueue queue(planner, 0, 3, 2);

  const Task measure = queue.take(DEEP_START_SECONDS);
  EXPECT_EQ(measure.kind, Task::Kind::measure);
  const Task count = queue.take(DEEP_START_SECONDS);
  ASSERT_EQ(count.kind, Task::Kind::count);
  EXPECT_EQ(count.batch->plan.depth, 0u);
  TaskResult measured;
  measured.figures.fermat_seconds = 0.01;
  queue.done(measure, measured);
  EXPECT_FALSE(planner.wants_figures(DEEP_START_SECONDS));

  // The windows run out: once all three are handed out, nothing is left.
  queue.done(count, {});
  std::vector<Task> tasks;
  for (Task task; (task = queue.take(DEEP_START_SECONDS)).kind != Task::Kind::none;) {
    ASSERT_NE(task.kind, Task::Kind::wait);
    tasks.push_back(task);
    if (task.kind == Task::Kind::count) queue.done(task, {});
  }
  int64_t tested = 0;
  for (const Task& task : tasks) tested += task.kind == Task::Kind::test ? 1 : 0;
  EXPECT_EQ(tested, 3);
}

// A continued run's windows finished ahead are never counted again: a batch ends
// where such a range begins, and the next begins after it.
TEST(TaskQueue, BatchesSkipTheWindowsFinishedAhead) {
  BatchPlanner planner(1);
  planner.configure({}, {});
  const FinishedRanges finished = {{12, 14, {}, {}}, {15, 20, {}, {}}};
  TaskQueue queue(planner, 10, 22, 1, finished);
  std::vector<int64_t> tested;
  for (Task task; (task = queue.take(0)).kind != Task::Kind::none;) {
    if (task.kind == Task::Kind::test) tested.push_back(task.first);
    queue.done(task, {});
  }
  EXPECT_EQ(tested, (std::vector<int64_t>{10, 11, 14, 20, 21}));
}
