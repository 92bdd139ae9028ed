// Units of work sized from the measured time per window and the run's time so far.
#include "search/chunk_policy.h"

#include <algorithm>
#include <cmath>

void ChunkPolicy::record(int64_t windows, double seconds) {
  // A call without windows still adds its seconds, which raise the time per window once windows
  // are recorded.
  windows_ += windows;
  seconds_ += seconds;
}

double ChunkPolicy::unit_seconds(double run_seconds) const {
  return std::clamp(run_seconds * bounds_.share_of_run, bounds_.min_seconds, bounds_.max_seconds);
}

int64_t ChunkPolicy::next_windows(double run_seconds, int workers) {
  const double per_window = seconds_per_window();
  double per_worker = static_cast<double>(bounds_.first_windows);
  if (per_window > 0) {
    per_worker = std::floor(unit_seconds(run_seconds) / per_window);
    // The first unit has no earlier one to grow from, so the growth bound starts with the second.
    if (bounds_.growth > 0 && last_per_worker_ > 0)
      per_worker = std::min(per_worker, static_cast<double>(last_per_worker_) * bounds_.growth);
    // At least one window is handed out: a 2 s unit at 5 s per window floors to 0 and becomes 1.
    per_worker = std::clamp(per_worker, 1.0, static_cast<double>(bounds_.max_windows));
  }
  last_per_worker_ = static_cast<int64_t>(per_worker);
  return last_per_worker_ * std::max(workers, 1);
}
