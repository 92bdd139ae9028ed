// Depth and batch size of the deep sieve (see deep_sieve_planner.h).
#include "search/deep_sieve_planner.h"

#include <algorithm>
#include <cmath>

#include "search/search_limits.h"
#include "search/search_tuning.h"

namespace {

const double LOG_TABLE_PRIME = std::log(static_cast<double>(LARGEST_TABLE_PRIME));

// pi(x) from the asymptotic series x / ln x (1 + 1/ln x + 2/ln^2 x + 6/ln^3 x),
// within a few tenths of a per cent from 10^7 on.
double prime_count(double x) {
  const double l = std::log(x);
  return x / l * (1 + 1 / l + 2 / (l * l) + 6 / (l * l * l));
}

double window_seconds(const DeepSieveFigures& f, double depth, double batch_windows) {
  return f.other_seconds_per_window + f.fermat_seconds * f.fermat_tests_per_window * hit_survival(depth) +
         f.prime_seconds * deep_prime_count(depth) / batch_windows;
}

}  // namespace

double hit_survival(double depth) {
  if (depth <= LARGEST_TABLE_PRIME) return 1;
  return std::pow(LOG_TABLE_PRIME / std::log(depth), 4);
}

double deep_prime_count(double depth) {
  if (depth <= LARGEST_TABLE_PRIME) return 0;
  return std::max(prime_count(depth) - prime_count(LARGEST_TABLE_PRIME), 0.0);
}

DepthPlan plan_depth(const DeepSieveFigures& figures, int64_t batch_windows, uint64_t limit) {
  const double windows = static_cast<double>(std::max<int64_t>(batch_windows, 1));
  DepthPlan plan;
  plan.table_window_seconds = window_seconds(figures, LARGEST_TABLE_PRIME, windows);
  plan.window_seconds = plan.table_window_seconds;
  const double top = static_cast<double>(std::min(limit, DEEP_PLAN_MAX_DEPTH));
  // C(P) on a grid of DEEP_PLAN_STEPS_PER_OCTAVE depths per doubling, and the limit.
  const double ratio = std::exp2(1.0 / DEEP_PLAN_STEPS_PER_OCTAVE);
  for (double depth = LARGEST_TABLE_PRIME * ratio;; depth *= ratio) {
    const double p = std::floor(std::min(depth, top));
    if (p <= LARGEST_TABLE_PRIME) break;
    const double cost = window_seconds(figures, p, windows);
    if (cost < plan.window_seconds) {
      plan.window_seconds = cost;
      plan.depth = static_cast<uint64_t>(p);
      plan.hit_survival = hit_survival(p);
    }
    if (p >= top) break;
  }
  return plan;
}

uint64_t deep_sieve_bytes(int64_t windows, int threads) {
  return static_cast<uint64_t>(std::max<int64_t>(windows, 0)) * DEEP_BATCH_BYTES_PER_WINDOW +
         static_cast<uint64_t>(std::max(threads, 1)) * DEEP_SCRATCH_BYTES_PER_THREAD;
}

int64_t next_batch_windows(const BatchSituation& s, double window_seconds) {
  const double wall_per_window = std::max(window_seconds, 1e-9) / std::max(s.threads, 1);
  const double seconds = DEEP_BATCH_SHARE_OF_RUN * std::max(s.run_seconds, DEEP_FIRST_BATCH_SECONDS);
  double windows = std::min(seconds / wall_per_window, static_cast<double>(DEEP_MAX_BATCH_WINDOWS));
  if (s.previous_windows > 0)
    windows = std::min(windows, static_cast<double>(s.previous_windows) * DEEP_BATCH_GROWTH);
  const uint64_t fixed = deep_sieve_bytes(0, s.threads);
  const double memory_windows =
      s.memory_budget > fixed ? static_cast<double>((s.memory_budget - fixed) / DEEP_BATCH_BYTES_PER_WINDOW) : 1;
  windows = std::min({windows, memory_windows, static_cast<double>(s.windows_left)});
  return std::max<int64_t>(static_cast<int64_t>(windows), 1);
}

BatchPlan plan_batch(const DeepSieveFigures& figures, const BatchSituation& situation, uint64_t limit) {
  BatchPlan plan;
  const DepthPlan previous = plan_depth(figures, std::max<int64_t>(situation.previous_windows, 1), limit);
  plan.windows = next_batch_windows(situation, previous.window_seconds);
  plan.depth = plan_depth(figures, plan.windows, limit);
  return plan;
}
