// The hot path of the search: the base-2 Fermat test of an n-bit odd number
// (Norvane's mp_is_psp2, a Montgomery exponentiation, against GMP's
// mpz_powm(2, n-1, n) and cpp_int's powm; 330 to 33,000 bits, 10^5 bits with
// NORVANE_BENCH_LONG set),
// and the residues of a 100-digit number
// modulo the first 1000 odd primes (mp_mod_int against mpz_fdiv_ui and cpp_int's %).
#include <cstdint>
#include <vector>

#include "bench/peer_operands.h"
#include "numth/mp_numth.h"

namespace {

// The modulus of a Fermat row: a probable prime of exactly `bits` bits up to 3300
// bits, so that the test runs to its true end; above, where finding a prime takes
// too long, a random odd number of that length (the same work, a false answer).
void fermat_modulus(mpz_t n, int32_t bits) {
  constexpr int32_t LONGEST_PRIME = 3300;
  do {
    random_mpz(n, bits, 6);
    if (bits > LONGEST_PRIME) {
      mpz_setbit(n, 0);
      return;
    }
    mpz_nextprime(n, n);
  } while (mpz_sizeinbase(n, 2) != static_cast<size_t>(bits));
}

void norvane_fermat(benchmark::State& st) {
  Mpz gn;
  fermat_modulus(gn.v, static_cast<int32_t>(st.range(0)));
  mp_number n;
  from_mpz(gn.v, n.v);
  bool passes = false;
  for (auto _ : st) passes = mp_is_psp2(n.v);
  if (passes != gmp_is_psp2(gn.v)) st.SkipWithError("the Fermat test differs from GMP's");
}

void gmp_fermat(benchmark::State& st) {
  Mpz n, e, two, r;
  fermat_modulus(n.v, static_cast<int32_t>(st.range(0)));
  mpz_sub_ui(e.v, n.v, 1);
  mpz_set_ui(two.v, 2);
  for (auto _ : st) mpz_powm(r.v, two.v, e.v, n.v);
}

void cpp_int_fermat(benchmark::State& st) {
  Mpz gn;
  fermat_modulus(gn.v, static_cast<int32_t>(st.range(0)));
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
  // cpp_int's powm takes seconds from 10,000 bits on: it is left out above that.
  std::vector<int64_t> fermat_bits = {330, 660, 1000, 3300, 6600, 10000, 33000};
  if (long_rows_wanted()) fermat_bits.push_back(100000);
  for (const int64_t bits : fermat_bits) {
    add_benchmark("fermat", "norvane", bits, norvane_fermat);
    add_benchmark("fermat", "gmp", bits, gmp_fermat);
    if (bits <= 10000) add_benchmark("fermat", "cpp_int", bits, cpp_int_fermat);
  }
  add_benchmark("mod_int", "norvane", 100, norvane_mod_int);
  add_benchmark("mod_int", "gmp", 100, gmp_mod_int);
  add_benchmark("mod_int", "cpp_int", 100, cpp_int_mod_int);
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
