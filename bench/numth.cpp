// Number theory: the prime generator, the small-factor search and the Fermat test.
// The last two are shown next to GMP doing the same work in the same run; the counter
// "vs_gmp" is our CPU time divided by GMP's (below 1 means faster than GMP).
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <time.h>

#include <cstdint>
#include <vector>

#include "mp/mp_base.h"
#include "numth/mp_numth.h"
#include "numth/mp_prime.h"

namespace {

// A number and its GMP twin, both released at scope end.
struct Twin {
  mp_int n;
  mpz_t z;
  Twin() {
    mp_init(n);
    mpz_init(z);
  }
  ~Twin() {
    mp_clear(n);
    mpz_clear(z);
  }
  Twin(const Twin&) = delete;
  Twin& operator=(const Twin&) = delete;
  // Copies z into n digit by digit.
  void sync() {
    std::vector<mp_digit> digits(mpz_sizeinbase(z, 2) / DIGIT_BIT + 1);
    size_t count = 0;
    mpz_export(digits.data(), &count, -1, sizeof(mp_digit), 0, 1, z);
    mp_zero(n);
    mp_grow(n, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) n.pdigits[i] = digits[i];
    n.used = static_cast<int32_t>(count);
    mp_clamp(n);
  }
};

// An odd number of exactly `bits` bits from a fixed seed.
void random_odd(Twin& t, unsigned bits) {
  gmp_randstate_t rs;
  gmp_randinit_mt(rs);
  gmp_randseed_ui(rs, bits);
  mpz_urandomb(t.z, rs, bits);
  mpz_setbit(t.z, bits - 1);
  mpz_setbit(t.z, 0);
  gmp_randclear(rs);
  t.sync();
}

// CPU time of this thread, so that other load on the machine does not skew the ratio.
double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

void BM_PrimeSieveSearchTable(benchmark::State& state) {
  for (auto _ : state) {
    prime_sieve sieve;
    prime_sieve_init(sieve, 7);
    int32_t last = 0;
    for (int i = 0; i < 1799998; ++i) last = prime_sieve_next(sieve);
    prime_sieve_clear(sieve);
    if (last != 29005549) state.SkipWithError("wrong last prime");
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(state.iterations() * 1799998);
}
BENCHMARK(BM_PrimeSieveSearchTable)->Unit(benchmark::kMillisecond);

// A 100-decimal-digit number free of factors below 10000, so the whole range 3..10000
// is searched, as for most members the search tests.
void BM_SmallFactorUserRange(benchmark::State& state) {
  Twin t;
  mpz_ui_pow_ui(t.z, 10, 99);
  mpz_add_ui(t.z, t.z, 1);
  while (true) {
    bool has_small = false;
    for (unsigned long p = 2; p <= 10000 && !has_small; ++p) has_small = mpz_divisible_ui_p(t.z, p);
    if (!has_small) break;
    mpz_add_ui(t.z, t.z, 2);
  }
  t.sync();
  std::vector<unsigned long> primes;  // the odd primes 3..10000, for GMP's side
  for (unsigned long p = 3; p <= 10000; p += 2)
    if (odd_prime_bitmap[p >> 4] & odd_bit_mask[p & 15]) primes.push_back(p);

  const double ours = cpu_seconds();
  for (auto _ : state) {
    uint32_t f = 0;
    mp_small_factor(t.n, 3, 10000, f);
    benchmark::DoNotOptimize(f);
  }
  const double ours_seconds = cpu_seconds() - ours;
  const double gmp = cpu_seconds();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    unsigned long found = 0;
    for (unsigned long p : primes)
      if (mpz_fdiv_ui(t.z, p) == 0) {
        found = p;
        break;
      }
    benchmark::DoNotOptimize(found);
  }
  state.counters["vs_gmp"] = ours_seconds / (cpu_seconds() - gmp);
}
BENCHMARK(BM_SmallFactorUserRange)->Unit(benchmark::kMicrosecond);

void BM_Psp2(benchmark::State& state) {
  Twin t;
  random_odd(t, static_cast<unsigned>(state.range(0)));
  mpz_t two, e, r;
  mpz_inits(two, e, r, nullptr);
  mpz_set_ui(two, 2);
  mpz_sub_ui(e, t.z, 1);

  const double ours = cpu_seconds();
  for (auto _ : state) benchmark::DoNotOptimize(mp_is_psp2(t.n));
  const double ours_seconds = cpu_seconds() - ours;
  const double gmp = cpu_seconds();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    mpz_powm(r, two, e, t.z);
    benchmark::DoNotOptimize(mpz_cmp_ui(r, 1));
  }
  state.counters["vs_gmp"] = ours_seconds / (cpu_seconds() - gmp);
  mpz_clears(two, e, r, nullptr);
}
BENCHMARK(BM_Psp2)->Arg(330)->Arg(1000)->Arg(3300)->Unit(benchmark::kMicrosecond);

void BM_GmpPowm2(benchmark::State& state) {
  Twin t;
  random_odd(t, static_cast<unsigned>(state.range(0)));
  mpz_t two, e, r;
  mpz_inits(two, e, r, nullptr);
  mpz_set_ui(two, 2);
  mpz_sub_ui(e, t.z, 1);
  for (auto _ : state) {
    mpz_powm(r, two, e, t.z);
    benchmark::DoNotOptimize(mpz_cmp_ui(r, 1));
  }
  mpz_clears(two, e, r, nullptr);
}
BENCHMARK(BM_GmpPowm2)->Arg(330)->Arg(1000)->Arg(3300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
