// The batches of one search and the tasks they give the engine's workers.
#include "search/task_queue.h"

#include <algorithm>

#include "search/search_tuning.h"

// A state machine over one batch at a time: take() advances the counting and testing cursors as it
// hands work out, and done() moves stage_ on as results come back. Only starting and finishing are
// entered in take() itself, which claims those steps for one worker. With batch_ empty, the next
// take() plans another batch. Tasks share ownership of their batch, so it outlives its replacement
// here.
TaskQueue::TaskQueue(BatchPlanner& planner, int64_t first_window, int64_t end_window, int threads,
                     const FinishedRanges& finished)
    : planner_(planner),
      threads_(std::max(threads, 1)),
      finished_(finished),
      next_window_(first_open_window(finished, first_window)),
      end_window_(end_window) {}

void TaskQueue::plan_batch(double run_seconds) {
  // The nearer of the search's end and the next finished range bounds the batch; INT64_MAX means
  // no bound and is passed on unreduced.
  const int64_t end = std::min(end_window_ > 0 ? end_window_ : INT64_MAX, next_finished_window(finished_, next_window_));
  const int64_t left = end == INT64_MAX ? INT64_MAX : end - next_window_;
  batch_ = std::make_shared<Batch>(next_window_, planner_.next_batch(run_seconds, left));
  next_window_ = first_open_window(finished_, batch_->end);
  stage_ = Stage::counting;
  // A few runs per thread, so that the threads end their counting about together.
  count_run_ = std::max<int64_t>(1, batch_->plan.windows / (BATCH_COUNT_RUNS_PER_THREAD * threads_));
  next_to_count_ = batch_->first;
  windows_counted_ = 0;
  sieving_threads_ = 0;
  slices_taken_ = false;
  sieve_seconds_ = 0;
  next_to_test_ = batch_->first;
}

Task TaskQueue::take(double run_seconds) {
  if (!batch_) {
    if (end_window_ > 0 && next_window_ >= end_window_) return {};
    if (!measuring_ && planner_.wants_figures(run_seconds)) {
      // Stays set until done() stores the figures, so other workers skip this branch and plan
      // batches meanwhile.
      measuring_ = true;
      return {Task::Kind::measure, nullptr};
    }
    plan_batch(run_seconds);
  }
  switch (stage_) {
    case Stage::counting: {
      if (next_to_count_ == batch_->end) break;
      const int64_t first = next_to_count_;
      // The last run may be short: windows 0 to 9 with runs of 4 go out as 0-4, 4-8 and 8-10, ends
      // excluded.
      next_to_count_ = std::min(first + count_run_, batch_->end);
      return {Task::Kind::count, batch_, first, next_to_count_};
    }
    case Stage::counted:
      stage_ = Stage::starting;
      return {Task::Kind::start_sieve, batch_};
    case Stage::sieving:
      if (slices_taken_) break;
      ++sieving_threads_;
      return {Task::Kind::sieve, batch_};
    case Stage::sieved:
      stage_ = Stage::finishing;
      return {Task::Kind::finish_sieve, batch_};
    case Stage::testing: {
      Task task{Task::Kind::test, batch_, next_to_test_, next_to_test_ + 1};
      // The task already holds its own reference, so the reset drops only the queue's.
      if (++next_to_test_ == batch_->end) batch_.reset();
      return task;
    }
    case Stage::starting:
    case Stage::finishing:
      break;
  }
  return {Task::Kind::wait, nullptr};
}

void TaskQueue::done(const Task& task, const TaskResult& result) {
  switch (task.kind) {
    case Task::Kind::measure:
      planner_.set_figures(result.figures);
      measuring_ = false;
      break;
    case Task::Kind::count:
      planner_.record_counting(task.batch->plan, result.seconds);
      windows_counted_ += task.end - task.first;
      // Runs can return in any order, so the total decides when counting is complete, not the last
      // run handed out.
      if (windows_counted_ == task.batch->plan.windows)
        stage_ = task.batch->plan.depth > 0 ? Stage::counted : Stage::testing;
      break;
    case Task::Kind::start_sieve:
      stage_ = Stage::sieving;
      break;
    case Task::Kind::sieve:
      planner_.record_sieving(result.seconds);
      sieve_seconds_ += result.seconds;
      slices_taken_ = true;
      // Once slices_taken_ is set nobody joins, so the count only falls; the last thread back ends
      // the stage.
      if (--sieving_threads_ == 0) stage_ = Stage::sieved;
      break;
    case Task::Kind::finish_sieve:
      planner_.record_batch_sieved(sieve_seconds_);
      stage_ = Stage::testing;
      break;
    case Task::Kind::test:
      // Uses the task's batch, since batch_ may by now be empty or a later one.
      planner_.record_window(task.batch->plan, result.seconds, result.work, result.thread_seconds);
      break;
    case Task::Kind::none:
    case Task::Kind::wait:
      break;
  }
}
