// The thread engine's task queue: the batches of one search, planned one after
// another by the batch planner, and the tasks they give the workers. A batch's
// windows are counted (in runs of consecutive windows, so that each sieve carries
// on), then, at a depth beyond the table, sieved deeper by every thread between a
// start and a finish on one thread, then tested one window at a time in ascending
// order. The next batch is planned once every window of the last one is taken for
// its test, so that threads that finish early count it meanwhile. The deep sieve's
// figures, when the planner asks for them, are measured by one worker while the
// others go on at table depth.
//
// Not thread-safe: the engine takes and returns every task under its lock, and
// runs them outside it. Each task taken is returned once done (unless the search is
// over); the queue records its measured work into the planner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "search/batch_planner.h"
#include "search/deep_sieve_planner.h"
#include "search/fermat_record.h"
#include "search/finished_ranges.h"
#include "search/search_counts.h"
#include "search/window_hits.h"

// Consecutive windows first .. end - 1, and their hits once counted.
struct Batch {
  Batch(int64_t first, const BatchPlan& plan)
      : first(first), end(first + plan.windows), plan(plan), windows(static_cast<size_t>(plan.windows)) {}
  WindowHits& hits(int64_t window) { return windows[static_cast<size_t>(window - first)]; }

  const int64_t first;
  const int64_t end;
  const BatchPlan plan;
  std::vector<WindowHits> windows;
};

struct Task {
  enum class Kind {
    none,          // the search's windows are all handed out: the worker leaves
    wait,          // nothing to do until another task is returned
    measure,       // the deep sieve's figures
    count,         // windows first .. end - 1 of the batch
    start_sieve,   // the batch's deep sieve, on one thread
    sieve,         // its slices, on every thread that takes the task
    finish_sieve,  // on one thread, once every slice is sieved
    test,          // window `first` of the batch
  } kind = Kind::none;
  std::shared_ptr<Batch> batch;
  int64_t first = 0;
  int64_t end = 0;
};

// What a worker measured doing a task.
struct TaskResult {
  double seconds = 0;          // wall time on its thread
  double thread_seconds = 0;   // a test: the thread's CPU time of the window, its counting included
  SearchCounts work;           // a test: the window's work
  FermatRecords tests;         // a test: its Fermat tests, when the search records them
  DeepSieveFigures figures;    // measure
};

class TaskQueue {
 public:
  // The windows first_window, .. (below end_window; 0: no end) of a search by
  // `threads` workers, but for those of the finished ranges, batches planned by
  // `planner` (a batch ends where a finished range begins).
  TaskQueue(BatchPlanner& planner, int64_t first_window, int64_t end_window, int threads,
            const FinishedRanges& finished = {});

  // The next task, `run_seconds` into the run.
  Task take(double run_seconds);
  // A task taken is done.
  void done(const Task& task, const TaskResult& result);

 private:
  // A deep batch's start and finish are each taken by one worker; the others wait.
  enum class Stage { counting, counted, starting, sieving, sieved, finishing, testing };

  void plan_batch(double run_seconds);

  BatchPlanner& planner_;
  const int threads_;
  const FinishedRanges finished_;
  int64_t next_window_;  // the first window of the batch after the current one
  const int64_t end_window_;
  bool measuring_ = false;
  // The batch being counted, sieved or handed out for its tests; none between
  // batches and once the windows run out.
  std::shared_ptr<Batch> batch_;
  Stage stage_ = Stage::counting;
  int64_t count_run_ = 1;  // windows per counting task
  int64_t next_to_count_ = 0;
  int64_t windows_counted_ = 0;
  int sieving_threads_ = 0;
  bool slices_taken_ = false;  // a sieving thread found no slice left: no thread joins
  double sieve_seconds_ = 0;   // all threads' time of the batch's sieving
  int64_t next_to_test_ = 0;
};
