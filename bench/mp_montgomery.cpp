// The hot path of the search: the base-2 Fermat test of an n-bit odd number
// (Norvane's mp_is_psp2, a Montgomery exponentiation, against GMP's
// mpz_powm(2, n-1, n) and cpp_int's powm), and the residues of a 100-digit number
// modulo the first 1000 odd primes (mp_mod_int against mpz_fdiv_ui and cpp_int's %).
#include <cstdint>
#include <vector>

#include "bench/peer_operands.h"
#include "numth/mp_numth.h"

namespace {

// A probable prime of exactly `bits` bits, so the test runs to its true end.
void probable_prime(mpz_t n, int32_t bits) {
  do {
    random_mpz(n, bits, 6);
    mpz_nextprime(n, n);
  } while (mpz_sizeinbase(n, 2) != static_cast<size_t>(bits));
}

void norvane_fermat(benchmark::State& st) {
  Mpz gn;
  probable_prime(gn.v, static_cast<int32_t>(st.range(0)));
  mp_number n;
  from_mpz(gn.v, n.v);
  bool prime = false;
  for (auto _ : st) prime = mp_is_psp2(n.v);
  if (!prime) st.SkipWithError("a prime failed the Fermat test");
}

void gmp_fermat(benchmark::State& st) {
  Mpz n, e, two, r;
  probable_prime(n.v, static_cast<int32_t>(st.range(0)));
  mpz_sub_ui(e.v, n.v, 1);
  mpz_set_ui(two.v, 2);
  for (auto _ : st) mpz_powm(r.v, two.v, e.v, n.v);
}

void cpp_int_fermat(benchmark::State& st) {
  Mpz gn;
  probable_prime(gn.v, static_cast<int32_t>(st.range(0)));
  mp_number a;
  from_mpz(gn.v, a.v);
  const cpp_int n = to_cpp_int(a.v), e = n - 1, two = 2;
  cpp_int r;
  for (auto _ : st) r = powm(two, e, n);
}

std::vector<uint32_t> odd_primes(size_t count) {
  std::vector<uint32_t> primes;
  for (uint32_t p = 3; primes.size() < count; p += 2) {
    bool prime = true;
    for (uint32_t d = 3; d * d <= p && prime; d += 2) prime = p % d != 0;
    if (prime) primes.push_back(p);
  }
  return primes;
}

const std::vector<uint32_t>& primes() {
  static const std::vector<uint32_t> list = odd_primes(1000);
  return list;
}

// Time is per sweep over all primes; the "residues" counter turns it into time per residue.
void count_residues(benchmark::State& st) {
  st.counters["residues"] = static_cast<double>(primes().size());
}

void norvane_mod_int(benchmark::State& st) {
  Mpz ga;
  random_mpz(ga.v, static_cast<int32_t>(st.range(0)) * DIGIT_BIT, 7);
  mp_number a;
  from_mpz(ga.v, a.v);
  int64_t sum = 0;
  for (auto _ : st) {
    for (const uint32_t p : primes()) {
      int32_t r = 0;
      mp_mod_int(a.v, static_cast<int32_t>(p), r);
      sum += r;
    }
  }
  int64_t expected = 0;
  for (const uint32_t p : primes()) expected += static_cast<int64_t>(mpz_fdiv_ui(ga.v, p));
  if (sum != expected * static_cast<int64_t>(st.iterations())) st.SkipWithError("wrong residue");
  count_residues(st);
}

void gmp_mod_int(benchmark::State& st) {
  Mpz a;
  random_mpz(a.v, static_cast<int32_t>(st.range(0)) * DIGIT_BIT, 7);
  for (auto _ : st) {
    for (const uint32_t p : primes()) benchmark::DoNotOptimize(mpz_fdiv_ui(a.v, p));
  }
  count_residues(st);
}

void cpp_int_mod_int(benchmark::State& st) {
  Mpz ga;
  random_mpz(ga.v, static_cast<int32_t>(st.range(0)) * DIGIT_BIT, 7);
  mp_number n;
  from_mpz(ga.v, n.v);
  const cpp_int a = to_cpp_int(n.v);
  for (auto _ : st) {
    for (const uint32_t p : primes()) benchmark::DoNotOptimize(static_cast<uint32_t>(a % p));
  }
  count_residues(st);
}

void register_all() {
  for (const int64_t bits : {330, 1000, 3300}) {
    add_benchmark("fermat", "norvane", bits, norvane_fermat);
    add_benchmark("fermat", "gmp", bits, gmp_fermat);
    add_benchmark("fermat", "cpp_int", bits, cpp_int_fermat);
  }
  add_benchmark("mod_int", "norvane", 100, norvane_mod_int);
  add_benchmark("mod_int", "gmp", 100, gmp_mod_int);
  add_benchmark("mod_int", "cpp_int", 100, cpp_int_mod_int);
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
