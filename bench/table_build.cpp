// The prime offset table of the search for long start numbers: the whole table
// build (the generator's 1,799,999 primes and a remainder of the start for each)
// next to GMP's mpz_fdiv_ui taking the same 1,799,999 remainders of the same number,
// and the remainders alone by mp_mod_ints (one call for all the primes).
// Rows "prime_table_build/norvane/<decimal digits>",
// "prime_table_residues/norvane/<decimal digits>" (with vs_gmp, the CPU-time ratio
// to GMP's loop) and "prime_table_residues/gmp/<decimal digits>", one iteration each.
//
// The 100,000-digit start runs by default (about a minute). The 1,000,000-digit
// start takes several minutes per row and is registered only when the environment
// sets NORVANE_BENCH_MILLION=1.
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/peer_operands.h"
#include "numth/mp_residues.h"
#include "search/prime_table.h"

namespace {

constexpr int32_t TABLE_PRIMES = PRIME_TABLE_ENTRIES - 1;

// A start number of exactly `decimals` decimal digits, moved up to a multiple of
// 10 as the search does (the same seed gives the same number).
void start_number(mpz_t z, int decimals) {
  Mpz low, span;
  mpz_ui_pow_ui(low.v, 10, static_cast<unsigned long>(decimals - 1));
  mpz_mul_ui(span.v, low.v, 9);
  gmp_randstate_t state;
  gmp_randinit_mt(state);
  gmp_randseed_ui(state, static_cast<unsigned long>(decimals));
  mpz_urandomm(z, state, span.v);
  gmp_randclear(state);
  mpz_add(z, z, low.v);
  mpz_cdiv_q_ui(z, z, 10);
  mpz_mul_ui(z, z, 10);
}

// The primes of the table, in table order, taken from a table build.
const std::vector<int32_t>& table_primes() {
  static const std::vector<int32_t> primes = [] {
    PrimeTable table;
    mp_number origin;
    mp_set(origin.v, 10);
    table.build_prime_table(origin.v);
    std::vector<int32_t> p(TABLE_PRIMES);
    for (int32_t i = 0; i < TABLE_PRIMES; ++i) p[static_cast<size_t>(i)] = table[i].prime;
    return p;
  }();
  return primes;
}

// GMP's per-prime loop: the residues of z modulo the primes, summed.
unsigned long gmp_residue_sum(mpz_srcptr z, const std::vector<int32_t>& primes) {
  unsigned long sum = 0;
  for (int32_t p : primes) sum += mpz_fdiv_ui(z, static_cast<unsigned long>(p));
  return sum;
}

// The start number of the row's length, in GMP and as a Norvane number.
struct Start {
  Mpz gmp;
  mp_number origin;
  explicit Start(const benchmark::State& st) {
    start_number(gmp.v, static_cast<int>(st.range(0)));
    from_mpz(gmp.v, origin.v);
  }
};

void norvane_table_build(benchmark::State& st) {
  const Start in(st);
  const Mpz& start = in.gmp;
  const mp_number& origin = in.origin;
  PrimeTable table;
  for (auto _ : st) table.build_prime_table(origin.v);
  // Spot checks against GMP: origin + offset is a multiple of the prime.
  for (int32_t i : {0, 1, 1000, TABLE_PRIMES - 1}) {
    const prime_table_entry e = table[i];
    const unsigned long r = mpz_fdiv_ui(start.v, static_cast<unsigned long>(e.prime));
    if ((r + static_cast<unsigned long>(e.offset)) % static_cast<unsigned long>(e.prime) != 0)
      st.SkipWithError("wrong offset");
  }
  st.counters["digits_31bit"] = origin.v.used;
  st.SetItemsProcessed(st.iterations() * TABLE_PRIMES);
}

void norvane_table_residues(benchmark::State& st) {
  const Start in(st);
  const Mpz& start = in.gmp;
  const mp_number& origin = in.origin;
  const std::vector<int32_t>& primes = table_primes();
  std::vector<int32_t> r(primes.size());
  run_with_gmp_ratio(
      st, [&] { mp_mod_ints(origin.v, primes.data(), static_cast<int32_t>(primes.size()), r.data()); },
      [&] { benchmark::DoNotOptimize(gmp_residue_sum(start.v, primes)); });
  for (size_t i = 0; i < primes.size(); i += 997)
    if (mpz_fdiv_ui(start.v, static_cast<unsigned long>(primes[i])) != static_cast<unsigned long>(r[i]))
      st.SkipWithError("wrong residue");
  st.SetItemsProcessed(st.iterations() * TABLE_PRIMES);
}

void gmp_table_residues(benchmark::State& st) {
  const int decimals = static_cast<int>(st.range(0));
  Mpz start;
  start_number(start.v, decimals);
  const std::vector<int32_t>& primes = table_primes();
  for (auto _ : st) benchmark::DoNotOptimize(gmp_residue_sum(start.v, primes));
  st.SetItemsProcessed(st.iterations() * TABLE_PRIMES);
}

void register_all() {
  std::vector<int64_t> sizes = {100000};
  const char* million = std::getenv("NORVANE_BENCH_MILLION");
  if (million && std::string(million) == "1") sizes.push_back(1000000);
  for (int64_t decimals : sizes) {
    benchmark::RegisterBenchmark("prime_table_build/norvane", norvane_table_build)
        ->Arg(decimals)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("prime_table_residues/norvane", norvane_table_residues)
        ->Arg(decimals)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("prime_table_residues/gmp", gmp_table_residues)
        ->Arg(decimals)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
