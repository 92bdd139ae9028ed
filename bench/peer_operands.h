// Operands shared by Norvane and its benchmark peers, GMP and Boost's cpp_int:
// one random number, made by GMP and carried digit for digit into the other two,
// and the registration of side-by-side benchmarks named "<operation>/<peer>/<size>".
#pragma once

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>
#include <string>

#include "mp/mp_base.h"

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

// The 31-bit digits of a, least significant first, are the "nail" format of GMP's
// import and export with one unused top bit per 32-bit word.
constexpr size_t NAIL_BITS = 32 - DIGIT_BIT;

inline void to_mpz(const mp_int& a, mpz_t z) {
  mpz_import(z, static_cast<size_t>(a.used), -1, sizeof(mp_digit), 0, NAIL_BITS, a.pdigits);
  if (a.sign) mpz_neg(z, z);
}

inline void from_mpz(const mpz_t z, mp_int& a) {
  const int32_t digits = static_cast<int32_t>((mpz_sizeinbase(z, 2) + DIGIT_BIT - 1) / DIGIT_BIT);
  mp_zero(a);
  mp_grow(a, digits + 1);
  size_t count = 0;
  mpz_export(a.pdigits, &count, -1, sizeof(mp_digit), 0, NAIL_BITS, z);
  a.used = static_cast<int32_t>(count);
  a.sign = mpz_sgn(z) < 0 ? 1 : 0;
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
