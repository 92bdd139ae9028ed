// Number theory: the prime generator, the small-factor search and the Fermat test.
// Rows are named "<operation>/<peer>/<size>" like the other library benchmarks. Each
// Norvane row of an operation that GMP can also do carries the counter "vs_gmp": the
// CPU time of Norvane divided by that of GMP on the same number, measured right after
// it for the same number of calls (below 1: faster than GMP).

#include <cstdint>
#include <vector>

#include "bench/peer_operands.h"
#include "numth/mp_numth.h"
#include "numth/mp_prime.h"

namespace {

constexpr int32_t SEARCH_TABLE_SIZE = 1799998;
constexpr int32_t SEARCH_TABLE_LAST = 29005549;

// The primes of the search's table: 1,799,998 of them from 7 up to 29,005,549.
void norvane_prime_sieve(benchmark::State& st) {
  for (auto _ : st) {
    prime_sieve sieve;
    prime_sieve_init(sieve, 7);
    int32_t last = 0;
    for (int32_t i = 0; i < SEARCH_TABLE_SIZE; ++i) last = prime_sieve_next(sieve);
    prime_sieve_clear(sieve);
    if (last != SEARCH_TABLE_LAST) st.SkipWithError("wrong last prime");
  }
  st.SetItemsProcessed(st.iterations() * SEARCH_TABLE_SIZE);
}

// A number of `decimals` decimal digits with no prime factor up to 10000, so that the
// whole user range 3..10000 is searched, as for most members the search tests.
void number_without_small_factor(mpz_t z, int decimals) {
  mpz_ui_pow_ui(z, 10, static_cast<unsigned long>(decimals - 1));
  mpz_add_ui(z, z, 1);
  for (;;) {
    bool has_small = false;
    for (unsigned long p = 2; p <= 10000 && !has_small; ++p) has_small = mpz_divisible_ui_p(z, p);
    if (!has_small) return;
    mpz_add_ui(z, z, 2);
  }
}

// mp_small_factor(a, 3, 10000) against GMP doing the same trial division with mpz_fdiv_ui.
void small_factor_user_range(benchmark::State& st) {
  Mpz z;
  number_without_small_factor(z.v, static_cast<int>(st.range(0)));
  mp_number a;
  from_mpz(z.v, a.v);
  std::vector<unsigned long> primes;
  for (unsigned long p = 3; p <= 10000; p += 2)
    if (odd_prime_bitmap[p >> 4] & odd_bit_mask[p & 15]) primes.push_back(p);
  uint32_t f = 1;
  run_with_gmp_ratio(
      st, [&] { mp_small_factor(a.v, 3, 10000, f); },
      [&] {
        for (unsigned long p : primes) {
          const unsigned long r = mpz_fdiv_ui(z.v, p);
          benchmark::DoNotOptimize(r);
          if (r == 0) break;
        }
      });
  if (f != 0) st.SkipWithError("found a factor that is not there");
}

// mp_is_psp2 against mpz_powm(2, n - 1, n) on the same random odd number of `bits` bits.
void fermat(benchmark::State& st) {
  Mpz n, e, two, r;
  random_mpz(n.v, static_cast<int32_t>(st.range(0)), 8);
  mpz_setbit(n.v, 0);
  mpz_sub_ui(e.v, n.v, 1);
  mpz_set_ui(two.v, 2);
  mp_number a;
  from_mpz(n.v, a.v);
  bool result = false;
  run_with_gmp_ratio(
      st, [&] { result = mp_is_psp2(a.v); }, [&] { mpz_powm(r.v, two.v, e.v, n.v); });
  if (result != (mpz_cmp_ui(r.v, 1) == 0)) st.SkipWithError("result differs from GMP");
}

void register_all() {
  add_benchmark("prime_sieve", "norvane", SEARCH_TABLE_LAST, norvane_prime_sieve);
  add_benchmark("small_factor", "norvane", 100, small_factor_user_range);
  std::vector<int64_t> fermat_bits = {330, 660, 1000, 3300, 6600, 10000, 33000};
  if (long_rows_wanted()) fermat_bits.push_back(100000);
  for (const int64_t bits : fermat_bits) add_benchmark("fermat", "norvane", bits, fermat);
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
