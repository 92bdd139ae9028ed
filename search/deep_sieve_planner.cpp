// Depth and memory of the deep sieve (see deep_sieve_planner.h).
#include "search/deep_sieve_planner.h"

#include <algorithm>
#include <cmath>

#include "search/deep_residue_store.h"
#include "search/search_limits.h"
#include "search/search_tuning.h"

namespace {

// Predicts the work of a window at a given depth from measured times and prime-density estimates,
// and picks the cheapest depth on a geometric grid. The same prime estimate, inverted by
// bisection, turns a memory budget into the depth up to which residues are stored. The functions
// keep no state, so equal figures give equal plans.
const double LOG_TABLE_PRIME = std::log(static_cast<double>(LARGEST_TABLE_PRIME));

// pi(x) from the asymptotic series x / ln x (1 + 1/ln x + 2/ln^2 x + 6/ln^3 x),
// within a few tenths of a per cent from 10^7 on.
double prime_count(double x) {
  const double l = std::log(x);
  return x / l * (1 + 1 / l + 2 / (l * l) + 6 / (l * l * l));
}

double window_seconds(const DeepSieveFigures& f, double depth, double batch_windows, double stored_depth) {
  // Primes up to the smaller of the two depths cost the stored rate and the rest the full one;
  // both are paid once a batch, hence the division by batch_windows below.
  const double stored = deep_prime_count(std::min(depth, stored_depth));
  const double sieving = f.stored_prime_seconds * stored + f.prime_seconds * (deep_prime_count(depth) - stored);
  return f.other_seconds_per_window + f.fermat_seconds * f.fermat_tests_per_window * hit_survival(depth) +
         sieving / batch_windows + f.multiple_seconds * deep_multiples_per_window(depth);
}

}  // namespace

double hit_survival(double depth) {
  if (depth <= LARGEST_TABLE_PRIME) return 1;
  // At depth 2^32 the logarithms are about 17.18 and 22.18, so about 0.775^4 = 0.36 of the hits
  // are left.
  return std::pow(LOG_TABLE_PRIME / std::log(depth), 4);
}

double deep_prime_count(double depth) {
  if (depth <= LARGEST_TABLE_PRIME) return 0;
  return std::max(prime_count(depth) - prime_count(LARGEST_TABLE_PRIME), 0.0);
}

double deep_multiples_per_window(double depth) {
  if (depth <= LARGEST_TABLE_PRIME) return 0;
  // At depth 2^32 this is 400,000 * ln(22.18 / 17.18), about 102,000 multiples a window.
  return 0.4 * SIEVE_WINDOW_SIZE * std::log(std::log(depth) / LOG_TABLE_PRIME);
}

DepthPlan plan_depth(const DeepSieveFigures& figures, int64_t batch_windows, uint64_t limit, uint64_t stored_depth) {
  const double windows = static_cast<double>(std::max<int64_t>(batch_windows, 1));
  const double stored = static_cast<double>(stored_depth);
  DepthPlan plan;
  plan.table_window_seconds = window_seconds(figures, LARGEST_TABLE_PRIME, windows, stored);
  plan.window_seconds = plan.table_window_seconds;
  const double top = static_cast<double>(std::min(limit, DEEP_PLAN_MAX_DEPTH));
  // C(P) on a grid of DEEP_PLAN_STEPS_PER_OCTAVE depths per doubling, and the limit.
  const double ratio = std::exp2(1.0 / DEEP_PLAN_STEPS_PER_OCTAVE);
  // Clamping to top makes the limit itself the last depth tried. With a limit of 0 the first p is
  // already at or below the table, so the plan keeps depth 0 and the table's cost.
  for (double depth = LARGEST_TABLE_PRIME * ratio;; depth *= ratio) {
    const double p = std::floor(std::min(depth, top));
    if (p <= LARGEST_TABLE_PRIME) break;
    const double cost = window_seconds(figures, p, windows, stored);
    // Strictly less: on a tie the shallower depth stays.
    if (cost < plan.window_seconds) {
      plan.window_seconds = cost;
      plan.depth = static_cast<uint64_t>(p);
      plan.hit_survival = hit_survival(p);
    }
    if (p >= top) break;
  }
  return plan;
}

uint64_t deep_store_depth(uint64_t memory_budget, uint64_t limit) {
  const double primes = DEEP_STORE_SHARE * static_cast<double>(memory_budget) / STORED_BYTES_PER_PRIME;
  const double top = static_cast<double>(std::min(limit, STORED_PRIME_LIMIT - 1));
  if (top <= LARGEST_TABLE_PRIME) return 0;
  if (deep_prime_count(top) <= primes) return static_cast<uint64_t>(top);
  double lo = LARGEST_TABLE_PRIME, hi = top;  // deep_prime_count(lo) <= primes < deep_prime_count(hi)
  // Both ends are whole numbers, so the midpoint lies strictly between them while they differ by
  // more than 1, and the loop ends with lo the deepest depth that fits the estimate.
  while (hi - lo > 1) {
    const double mid = std::floor((lo + hi) / 2);
    (deep_prime_count(mid) <= primes ? lo : hi) = mid;
  }
  return lo <= LARGEST_TABLE_PRIME ? 0 : static_cast<uint64_t>(lo);
}

uint64_t deep_sieve_bytes(int64_t windows, int threads) {
  // Zero windows give the threads' scratch alone, which the stage subtracts from its budget.
  return static_cast<uint64_t>(std::max<int64_t>(windows, 0)) * DEEP_BATCH_BYTES_PER_WINDOW +
         static_cast<uint64_t>(std::max(threads, 1)) * DEEP_SCRATCH_BYTES_PER_THREAD;
}
