// norvane-verify's proofs: PARI/GP's elliptic-curve primality proof (primecert) of
// a prime of 100, 200 and 500 digits, and 1000 with NORVANE_BENCH_LONG set, on as
// many threads as PARI takes (counter pari_threads): its wall time (proof_s) and
// the processor time of all its threads (proof_cpu_s); beside it, in the same run,
// the check of the certificate (check_s) and one Baillie-PSW test of the same prime
// (bpsw_s, on one thread), and how many such tests one proof's processor time
// buys (cpu_vs_bpsw). A proof's time varies from prime to prime: each row proves
// `primes` of them and gives the mean.
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "bench/peer_operands.h"
#include "mp/mp_number.h"
#include "numth/bpsw.h"
#include "verify/prime_proofs.h"

namespace {

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time of every thread of the process: PARI proves on threads of its own.
double process_cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The k-th prime of `digits` decimal digits of the row: the next prime above a
// random number of b bits, 10^(digits-1) <= 2^(b-1) < 2^b <= 10^digits.
std::string prime_of_digits(int64_t digits, int64_t k) {
  const auto bits = static_cast<int32_t>(std::ceil(static_cast<double>(digits - 1) * std::log2(10.0))) + 1;
  Mpz n;
  random_mpz(n, bits, static_cast<unsigned long>(digits * 100 + k));
  mpz_nextprime(n, n);
  return mpz_text(n);
}

void prime_certificate_row(benchmark::State& st) {
  static PariSession pari;
  const int64_t digits = st.range(0);
  const int64_t primes = st.range(1);
  double proof = 0, proof_cpu = 0, check = 0, bpsw = 0;
  for (auto _ : st) {
    for (int64_t k = 0; k < primes; ++k) {
      const std::string q = prime_of_digits(digits, k);
      double start = wall_seconds();
      const double cpu_start = process_cpu_seconds();
      const std::optional<GpValue> certificate = prime_certificate(q);
      proof += wall_seconds() - start;
      proof_cpu += process_cpu_seconds() - cpu_start;
      start = wall_seconds();
      if (!certificate || !certificate_proves(*certificate, q)) st.SkipWithError("a certificate does not check");
      check += wall_seconds() - start;
      const mp_number n(q.c_str());
      start = cpu_seconds();
      if (!mp_is_bpsw_prp(n)) st.SkipWithError("a prime fails the Baillie-PSW test");
      bpsw += cpu_seconds() - start;
    }
  }
  const double count = static_cast<double>(primes * static_cast<int64_t>(st.iterations()));
  st.counters["pari_threads"] = pari.threads();
  st.counters["proof_s"] = proof / count;
  st.counters["proof_cpu_s"] = proof_cpu / count;
  st.counters["check_s"] = check / count;
  st.counters["bpsw_s"] = bpsw / count;
  st.counters["cpu_vs_bpsw"] = proof_cpu / bpsw;
}

void register_all() {
  std::vector<std::pair<int64_t, int64_t>> rows = {{100, 8}, {200, 4}, {500, 2}};
  if (long_rows_wanted()) rows.emplace_back(1000, 1);
  for (const auto& [digits, primes] : rows)
    benchmark::RegisterBenchmark("prime_certificate/pari", prime_certificate_row)
        ->Args({digits, primes})
        ->ArgNames({"digits", "primes"})
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
