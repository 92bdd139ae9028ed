// The transform product on 64-bit words (the kernel alone, without repacking)
// beside GMP's mpz_mul and beside mp_mul / mp_sqr with the transforms out of reach
// (Toom-3 at these sizes), to place the transforms' cutoffs. Rows
// "ntt_mul/norvane/<n>" and "ntt_sqr/norvane/<n>" carry vs_gmp and vs_toom3, the
// CPU-time ratios to those peers on the same numbers; n counts 31-bit digits, as
// in the other tables.
#include <climits>
#include <cstdint>
#include <vector>

#include "bench/peer_operands.h"
#include "mp/internal/ntt.h"
#include "tests/support/guards.h"

namespace {

std::vector<uint64_t> words_of(mpz_srcptr z) {
  std::vector<uint64_t> w((mpz_sizeinbase(z, 2) + 63) / 64);
  mpz_export(w.data(), nullptr, -1, sizeof(uint64_t), 0, 0, z);
  return w;
}

// Times ntt in the benchmark loop, then each peer as many times; records the ratios.
template <class F, class G, class M>
void run_with_peers(benchmark::State& st, F ntt, G gmp, M library) {
  const double start = cpu_seconds();
  for (auto _ : st) ntt();
  const double ntt_seconds = cpu_seconds() - start;
  double t = cpu_seconds();
  for (benchmark::IterationCount i = 0; i < st.iterations(); ++i) gmp();
  st.counters["vs_gmp"] = ntt_seconds / (cpu_seconds() - t);
  const Setting<int32_t> no_mul_transform(mp_ntt_mul_cutoff, INT32_MAX);
  const Setting<int32_t> no_sqr_transform(mp_ntt_sqr_cutoff, INT32_MAX);
  t = cpu_seconds();
  for (benchmark::IterationCount i = 0; i < st.iterations(); ++i) library();
  st.counters["vs_toom3"] = ntt_seconds / (cpu_seconds() - t);
}

void ntt_product(benchmark::State& st, bool square) {
  const auto bits = static_cast<int32_t>(st.range(0)) * DIGIT_BIT;
  Mpz ga, gb, gc, expected;
  random_mpz(ga.v, bits, 1);
  random_mpz(gb.v, bits, 2);
  mpz_srcptr second = square ? ga.v : gb.v;
  const std::vector<uint64_t> a = words_of(ga.v), b = words_of(second);
  std::vector<uint64_t> r(a.size() + b.size());
  mp_number x, y, z;
  from_mpz(ga.v, x.v);
  from_mpz(second, y.v);
  run_with_peers(
      st,
      [&] {
        if (square)
          mpw_ntt_sqr(r.data(), a.data(), static_cast<int32_t>(a.size()));
        else
          mpw_ntt_mul(r.data(), a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
      },
      [&] { mpz_mul(gc.v, ga.v, second); },
      [&] {
        if (square)
          mp_sqr(x.v, z.v);
        else
          mp_mul(x.v, y.v, z.v);
      });
  mpz_mul(expected.v, ga.v, second);
  mpz_import(gc.v, r.size(), -1, sizeof(uint64_t), 0, 0, r.data());
  if (mpz_cmp(gc.v, expected.v) != 0) st.SkipWithError("wrong product");
}

void register_all() {
  for (int64_t n : {1000, 2000, 4000, 8000, 16000, 32000, 100000, 1000000}) {
    add_benchmark("ntt_mul", "norvane", n, [](benchmark::State& st) { ntt_product(st, false); });
    add_benchmark("ntt_sqr", "norvane", n, [](benchmark::State& st) { ntt_product(st, true); });
  }
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
