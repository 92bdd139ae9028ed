// What the benchmarks share beside the test support: operands carried into Boost's
// cpp_int, the registration of side-by-side benchmarks named
// "<operation>/<peer>/<size>", and CPU-time ratios to GMP.
#pragma once

#include <benchmark/benchmark.h>
#include <gmp.h>
#include <time.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "mp/mp_base.h"
#include "mp/mp_number.h"
#include "tests/support/mp_gmp.h"
#include "tests/support/operands.h"

using boost::multiprecision::cpp_int;

inline cpp_int to_cpp_int(const mp_int& a) {
  cpp_int c;
  import_bits(c, a.pdigits, a.pdigits + a.used, DIGIT_BIT, false);
  return a.sign ? cpp_int(-c) : c;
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
// True when the environment variable NORVANE_BENCH_LONG is set: rows that take
// minutes (products of 10^6 digits, Fermat tests of 10^5 bits) are registered too.
inline bool long_rows_wanted() { return std::getenv("NORVANE_BENCH_LONG") != nullptr; }

// The processor, as /proc/cpuinfo names it ("AMD EPYC, family 25"): ratios to GMP
// differ between processors, so every benchmark output says which one it ran on.
inline std::string processor_name() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line, model = "unknown processor", family;
  while (std::getline(cpuinfo, line) && (model == "unknown processor" || family.empty())) {
    const auto value = [&] { return line.substr(line.find(':') + 2); };
    if (line.rfind("model name", 0) == 0) model = value();
    if (line.rfind("cpu family", 0) == 0) family = value();
  }
  return family.empty() ? model : model + ", family " + family;
}

template <class Register>
int run_benchmarks(int argc, char** argv, Register register_all) {
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("processor", processor_name());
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
