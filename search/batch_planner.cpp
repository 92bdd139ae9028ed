// The sizes and depths of the thread engine's batches (see batch_planner.h).
#include "search/batch_planner.h"

#include <algorithm>

#include "search/search_limits.h"
#include "search/search_tuning.h"

bool DeepSieveScope::enabled() const {
  return setting.mode != SieveDepth::Mode::table && limit > static_cast<uint64_t>(LARGEST_TABLE_PRIME);
}

BatchPlanner::BatchPlanner(int threads)
    : threads_(std::max(threads, 1)),
      table_({BATCH_SHARE_OF_RUN, MIN_BATCH_SECONDS, MAX_BATCH_SECONDS, FIRST_BATCH_WINDOWS, MAX_BATCH_WINDOWS}),
      deep_({DEEP_BATCH_SHARE_OF_RUN, DEEP_MIN_BATCH_SECONDS, DEEP_MAX_BATCH_SECONDS, 1, DEEP_MAX_BATCH_WINDOWS,
             DEEP_BATCH_GROWTH}) {}

void BatchPlanner::configure(const DeepSieveScope& scope, DivisorRange divisors) {
  const bool same = scope_.enabled() && scope == scope_ && divisors == divisors_;
  scope_ = scope;
  divisors_ = divisors;
  if (same) return;
  // The work of a window at table depth depends on the divisors.
  table_windows_ = 0;
  table_work_ = {};
  table_seconds_ = 0;
}

bool BatchPlanner::wants_figures(double run_seconds) const {
  return scope_.enabled() && scope_.setting.mode == SieveDepth::Mode::automatic && !has_figures_ &&
         table_windows_ >= DEEP_MIN_TABLE_WINDOWS && run_seconds >= DEEP_START_SECONDS;
}

void BatchPlanner::set_figures(const DeepSieveFigures& figures) {
  figures_ = figures;
  has_figures_ = true;
}

// A fixed depth sieves from the first batch on; an automatic one once the figures
// are measured and DEEP_MIN_TABLE_WINDOWS windows at table depth have timed a
// window's work (from which the depth is chosen and the first deep batch sized).
bool BatchPlanner::deep_ready() const {
  if (!scope_.enabled()) return false;
  if (scope_.setting.mode == SieveDepth::Mode::fixed) return true;
  return has_figures_ && table_windows_ >= DEEP_MIN_TABLE_WINDOWS;
}

uint64_t BatchPlanner::depth_for(int64_t windows) const {
  if (scope_.setting.mode == SieveDepth::Mode::fixed) {
    const uint64_t depth = std::min(scope_.setting.depth, scope_.limit);
    return depth > static_cast<uint64_t>(LARGEST_TABLE_PRIME) ? depth : 0;
  }
  DeepSieveFigures figures = figures_;
  const double table_windows = static_cast<double>(std::max<int64_t>(table_windows_, 1));
  figures.fermat_tests_per_window = static_cast<double>(table_work_.fermat_tests) / table_windows;
  figures.other_seconds_per_window =
      std::max(table_seconds_ / table_windows - figures.fermat_tests_per_window * figures.fermat_seconds, 0.0);
  return plan_depth(figures, windows, scope_.limit, scope_.stored_depth).depth;
}

BatchPlan BatchPlanner::next_batch(double run_seconds, int64_t windows_left) {
  const int64_t windows = std::min(table_.next_windows(run_seconds, threads_), windows_left);
  if (!deep_ready()) return {windows, 0};
  const int64_t deep_windows = std::min(deep_batch_windows(run_seconds, windows), windows_left);
  const uint64_t depth = depth_for(deep_windows);
  if (depth == 0) return {windows, 0};
  return {deep_windows, depth};
}

// The windows of a deep-sieved batch, `run_seconds` into the run, where a batch at
// table depth would take `table_windows`. The cost of a deep prime is paid once per
// batch, so deep-sieved batches are long, a share of the run's time that grows with
// it, and at least DEEP_LONG_BATCH_SECONDS of the threads' work. But a run that ends
// at a find inside a batch has counted and sieved the rest of it for nothing: where
// finds are frequent, a batch holds at most DEEP_FINDS_PER_BATCH of them expected
// (or what the table's batch would hold), unless a fixed depth needs more. Before
// any window is timed (a fixed depth's first batch), the table's first batch.
int64_t BatchPlanner::deep_batch_windows(double run_seconds, int64_t table_windows) {
  const double table_per_window = table_.seconds_per_window();
  if (deep_.seconds_per_window() == 0) {
    if (table_per_window == 0) return table_windows;
    deep_.record(1, table_per_window);
  }
  const double per_window = deep_.seconds_per_window();
  const double long_batch = DEEP_LONG_BATCH_SECONDS * threads_ / per_window;
  const double by_time = std::max(static_cast<double>(deep_.next_windows(run_seconds, threads_)), long_batch);
  const double finds = finds_per_window();
  const double by_finds = finds > 0 ? DEEP_FINDS_PER_BATCH / finds : by_time;
  // A depth chosen for the batch pays for itself; a fixed one, at least so many
  // windows that the batch's sieving is at most DEEP_FIXED_SIEVE_SHARE of their work.
  const double window_work = deep_windows_ > 0 ? deep_window_seconds_ / static_cast<double>(deep_windows_)
                                               : table_per_window;
  const double paying = scope_.setting.mode == SieveDepth::Mode::fixed
                            ? last_sieve_seconds_ / DEEP_FIXED_SIEVE_SHARE / std::max(window_work, 1e-9)
                            : 0;
  const double windows = std::min(by_time, std::max({by_finds, static_cast<double>(table_windows), paying}));
  return std::clamp<int64_t>(static_cast<int64_t>(windows), 1, scope_.max_windows);
}

void BatchPlanner::record_counting(const BatchPlan& batch, double seconds) {
  (batch.depth > 0 ? deep_ : table_).record(0, seconds);
  if (batch.depth > 0) deep_window_seconds_ += seconds;
}

void BatchPlanner::record_sieving(double seconds) { deep_.record(0, seconds); }

void BatchPlanner::record_batch_sieved(double seconds) { last_sieve_seconds_ = seconds; }

void BatchPlanner::record_window(const BatchPlan& batch, double seconds, const SearchCounts& work,
                                 double thread_seconds) {
  (batch.depth > 0 ? deep_ : table_).record(1, seconds);
  if (batch.depth > 0) {
    ++deep_windows_;
    deep_window_seconds_ += seconds;
    return;
  }
  ++table_windows_;
  table_work_ += work;
  table_seconds_ += thread_seconds;
}

double BatchPlanner::finds_per_window() const {
  if (table_windows_ == 0) return 0;
  // Laplace's rule keeps a rate of no pass yet, or of every one, away from 0 and 1.
  const double pass =
      static_cast<double>(table_work_.fermat_passes + 1) / static_cast<double>(table_work_.fermat_tests + 2);
  return static_cast<double>(table_work_.tested) / static_cast<double>(table_windows_) * pass * pass * pass * pass;
}
