// Timing of a Fermat test and of the deep sieve for the depth planner (see
// deep_sieve_timing.h).
#include "search/deep_sieve_timing.h"

#include <time.h>

#include <algorithm>
#include <random>

#include "mp/mp_number.h"
#include "numth/mp_numth.h"
#include "search/deep_batch_sieve.h"
#include "search/deep_sieve_limit.h"
#include "search/search_limits.h"
#include "search/search_tuning.h"

namespace {

// 200 hits at random in each of `windows` windows, about as many as the table leaves.
std::vector<std::vector<int32_t>> sample_hits(int64_t windows) {
  std::mt19937 random(1);
  std::vector<std::vector<int32_t>> hits(static_cast<size_t>(windows));
  for (std::vector<int32_t>& w : hits) {
    for (int i = 0; i < 200; ++i) w.push_back(static_cast<int32_t>(random() % (SIEVE_WINDOW_SIZE / 10)) * 10 + 1);
    std::sort(w.begin(), w.end());
    w.erase(std::unique(w.begin(), w.end()), w.end());
  }
  return hits;
}

// CPU seconds of one thread sieving a batch with its scratch.
double sieve_seconds(DeepBatchSieve& sieve, int64_t first, int64_t windows, uint64_t depth,
                     DeepSieveScratch& scratch) {
  sieve.start_batch(first, sample_hits(windows), depth);
  const double start = thread_cpu_seconds();
  sieve.sieve_slices(scratch, [] { return true; });
  return thread_cpu_seconds() - start;
}

}  // namespace

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double fermat_test_seconds(int32_t bits) {
  bits = std::max(bits, 2);
  std::mt19937 random(static_cast<uint32_t>(bits));
  mp_number n;
  const double start = thread_cpu_seconds();
  int tests = 0;
  do {
    // Top bit and bottom bit set: exactly `bits` bits, odd.
    mp_zero(n);
    for (int32_t i = 0; i < bits; ++i)
      if (i == 0 || i == bits - 1 || (random() & 1) != 0) mp_setbit(n, i);
    mp_is_psp2(n);
    ++tests;
  } while (thread_cpu_seconds() - start < FERMAT_TIMING_SECONDS);
  return (thread_cpu_seconds() - start) / tests;
}

DeepSieveFigures measure_deep_sieve_figures(const mp_int& origin, int32_t cofactor_bits) {
  DeepSieveFigures figures;
  figures.fermat_seconds = fermat_test_seconds(cofactor_bits);
  DeepSieveScratch scratch;  // as a thread's scratch in a run: grown by a first pass
  DeepBatchSieve plain(origin, DEEP_SIEVE_MAX_LIMIT);
  const uint64_t depth = LARGEST_TABLE_PRIME + 2 * plain.slice_width();
  sieve_seconds(plain, 0, DEEP_TIMING_SHORT_BATCH, depth, scratch);
  figures.prime_seconds =
      sieve_seconds(plain, 0, DEEP_TIMING_SHORT_BATCH, depth, scratch) / static_cast<double>(plain.primes_sieved());
  DeepBatchSieve stored(origin, DEEP_SIEVE_MAX_LIMIT, depth);
  sieve_seconds(stored, 0, DEEP_TIMING_SHORT_BATCH, depth, scratch);
  figures.stored_prime_seconds =
      sieve_seconds(stored, DEEP_TIMING_SHORT_BATCH, DEEP_TIMING_SHORT_BATCH, depth, scratch) / static_cast<double>(stored.primes_sieved());
  const double seconds = sieve_seconds(plain, 0, DEEP_TIMING_LONG_BATCH, depth, scratch);
  figures.multiple_seconds = std::max(seconds - figures.prime_seconds * static_cast<double>(plain.primes_sieved()), 0.0) /
                             static_cast<double>(std::max<uint64_t>(plain.multiples_checked(), 1));
  return figures;
}
