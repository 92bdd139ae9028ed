// The deep sieve's costs: the residue kernels per prime beside GMP's mpz_fdiv_ui on
// the same number and primes ("residues/<kernel>/<digits>", counter vs_gmp: CPU time
// over GMP's), and the batch sieve per window at some depths. The processor is
// named in the context lines, since the figures differ between processors.
#include <benchmark/benchmark.h>
#include <primesieve.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "bench/peer_operands.h"
#include "numth/prime_residues.h"

namespace {

constexpr int DIGIT_SIZES[] = {200, 500, 1000, 2000};
constexpr uint64_t FIRST_DEEP_PRIME = 29005559;
constexpr size_t PRIMES_PER_CALL = 1 << 16;

// The processor's model name, for the context lines.
std::string processor_name() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

// A random start of `digits` decimal digits and 2^16 primes from just above the table.
struct ResidueWork {
  explicit ResidueWork(int digits) {
    Operands operands(static_cast<unsigned long>(digits));
    operands.exact_bits(gmp, static_cast<unsigned long>(digits) * 3322 / 1000 + 1);
    from_mpz(gmp, ours);
    primesieve::generate_n_primes(PRIMES_PER_CALL, FIRST_DEEP_PRIME, &primes);
    residues.resize(primes.size());
  }
  Mpz gmp;
  mp_number ours;
  std::vector<uint64_t> primes;
  std::vector<uint64_t> residues;
};

void residues(benchmark::State& st, ResidueKernel kernel) {
  ResidueWork work(static_cast<int>(st.range(0)));
  const PreparedNumber prepared(work.ours);
  const double start = cpu_seconds();
  run_with_gmp_ratio(
      st,
      [&] {
        prime_residues(prepared, work.primes.data(), work.primes.size(), work.residues.data(), kernel);
        benchmark::DoNotOptimize(work.residues.data());
      },
      [&] {
        for (size_t i = 0; i < work.primes.size(); ++i) work.residues[i] = mpz_fdiv_ui(work.gmp, work.primes[i]);
        benchmark::DoNotOptimize(work.residues.data());
      });
  // The CPU time of both loops over the primes of both: ours is vs_gmp / (1 + vs_gmp) of it.
  const double vs_gmp = st.counters["vs_gmp"];
  const double primes = static_cast<double>(work.primes.size()) * static_cast<double>(st.iterations());
  st.counters["ns_per_prime"] = (cpu_seconds() - start) * vs_gmp / (1 + vs_gmp) / primes * 1e9;
}

void register_all() {
  benchmark::AddCustomContext("processor", processor_name());
  benchmark::AddCustomContext("vector_kernel", vector_residue_kernel_available() ? "AVX2/FMA" : "not available");
  for (int digits : DIGIT_SIZES) {
    add_benchmark("residues/fastest", "norvane", digits,
                  [](benchmark::State& st) { residues(st, ResidueKernel::fastest); });
    add_benchmark("residues/portable", "norvane", digits,
                  [](benchmark::State& st) { residues(st, ResidueKernel::portable); });
  }
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
