// Operands shared by Norvane and its benchmark peers, GMP and Boost's cpp_int:
// one random number, made by GMP and carried digit for digit into the other two,
// and the registration of side-by-side benchmarks named "<operation>/<peer>/<size>".
#pragma once

#include <benchmark/benchmark.h>
#include <gmp.h>
#include <time.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>
#include <string>

#include "mp/mp_base.h"
#include "tests/support/mp_gmp.h"

using boost::multiprecision::cpp_int;

// A Norvane number released with its scope.
struct Number {
  mp_int v{};
  Number() { mp_init(v); }
  ~Number() { mp_clear(v); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
};

// A GMP number released with its scope.
struct Mpz {
  mpz_t v;
  Mpz() { mpz_init(v); }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
};

// z := a random number of exactly `bits` bits; the same seed gives the same number.
inline void random_mpz(mpz_t z, int32_t bits, unsigned long seed) {
  gmp_randstate_t state;
  gmp_randinit_mt(state);
  gmp_randseed_ui(state, seed);
  mpz_urandomb(z, state, static_cast<mp_bitcnt_t>(bits));
  mpz_setbit(z, static_cast<mp_bitcnt_t>(bits - 1));
  gmp_randclear(state);
}

inline cpp_int to_cpp_int(const mp_int& a) {
  cpp_int c;
  import_bits(c, a.pdigits, a.pdigits + a.used, DIGIT_BIT, false);
  return a.sign ? cpp_int(-c) : c;
}

// True when a and z hold the same value: the check that a Norvane result is right
// before its time is reported.
inline bool same(const mp_int& a, const mpz_t z) {
  Mpz t;
  to_mpz(a, t.v);
  return mpz_cmp(t.v, z) == 0;
}

// Registers one benchmark "<operation>/<peer>/<size>". Peers of one size are
// registered one after the other, so they run close together in time.
template <class F>
void add_benchmark(const std::string& operation, const char* peer, int64_t size, F function) {
  benchmark::RegisterBenchmark((operation + "/" + peer).c_str(), function)
      ->Arg(size)
      ->Unit(benchmark::kMicrosecond);
}

// The main of every benchmark executable: register, then run as the flags say.
template <class Register>
int run_benchmarks(int argc, char** argv, Register register_all) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// CPU time of this thread, so that other load on the machine does not skew a ratio.
inline double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Times `ours` in the benchmark loop, then `gmp` as many times, and records the
// ratio of the two CPU times as the counter vs_gmp.
template <class Ours, class Gmp>
void run_with_gmp_ratio(benchmark::State& st, Ours ours, Gmp gmp) {
  const double ours_start = cpu_seconds();
  for (auto _ : st) ours();
  const double ours_seconds = cpu_seconds() - ours_start;
  const double gmp_start = cpu_seconds();
  for (benchmark::IterationCount i = 0; i < st.iterations(); ++i) gmp();
  st.counters["vs_gmp"] = ours_seconds / (cpu_seconds() - gmp_start);
}
