// Timing of a Fermat test for the depth planner (see deep_sieve_timing.h).
#include "search/deep_sieve_timing.h"

#include <time.h>

#include <algorithm>
#include <random>

#include "mp/mp_number.h"
#include "numth/mp_numth.h"
#include "search/search_tuning.h"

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
