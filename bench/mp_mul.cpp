// Products and squares of two n-digit numbers: Norvane's mp_mul and mp_sqr against
// GMP's mpz_mul and cpp_int's operator*, on the same operands (10^6 digits with
// NORVANE_BENCH_LONG set). Three more series grow the size within one method
// (Karatsuba alone, with Toom-3 switched off; Toom-3, with the transforms off; the
// transform product) to show how its time grows.
#include <cstdint>
#include <vector>

#include "bench/peer_operands.h"

namespace {

struct Operands {
  Mpz ga, gb;
  explicit Operands(const benchmark::State& st) {
    const auto bits = static_cast<int32_t>(st.range(0)) * DIGIT_BIT;
    random_mpz(ga.v, bits, 1);
    random_mpz(gb.v, bits, 2);
  }
};

void norvane_mul(benchmark::State& st) {
  Operands in(st);
  mp_number a, b, c;
  from_mpz(in.ga.v, a.v);
  from_mpz(in.gb.v, b.v);
  for (auto _ : st) mp_mul(a.v, b.v, c.v);
  Mpz expected;
  mpz_mul(expected.v, in.ga.v, in.gb.v);
  if (!equals_mpz(c.v, expected.v)) st.SkipWithError("wrong product");
}

void gmp_mul(benchmark::State& st) {
  Operands in(st);
  Mpz c;
  for (auto _ : st) mpz_mul(c.v, in.ga.v, in.gb.v);
}

void cpp_int_mul(benchmark::State& st) {
  Operands in(st);
  mp_number a, b;
  from_mpz(in.ga.v, a.v);
  from_mpz(in.gb.v, b.v);
  const cpp_int x = to_cpp_int(a.v), y = to_cpp_int(b.v);
  cpp_int c;
  for (auto _ : st) c = x * y;
}

void norvane_sqr(benchmark::State& st) {
  Operands in(st);
  mp_number a, c;
  from_mpz(in.ga.v, a.v);
  for (auto _ : st) mp_sqr(a.v, c.v);
  Mpz expected;
  mpz_mul(expected.v, in.ga.v, in.ga.v);
  if (!equals_mpz(c.v, expected.v)) st.SkipWithError("wrong square");
}

void gmp_sqr(benchmark::State& st) {
  Operands in(st);
  Mpz c;
  for (auto _ : st) mpz_mul(c.v, in.ga.v, in.ga.v);
}

void cpp_int_sqr(benchmark::State& st) {
  Operands in(st);
  mp_number a;
  from_mpz(in.ga.v, a.v);
  const cpp_int x = to_cpp_int(a.v);
  cpp_int c;
  for (auto _ : st) c = x * x;
}

// Runs `method` with a size cutoff moved for the time of one benchmark.
template <class T, class Method>
auto with_cutoff(T& cutoff, T value, Method method) {
  return [&cutoff, value, method](benchmark::State& st) {
    const T saved = cutoff;
    cutoff = value;
    method(st);
    cutoff = saved;
  };
}

// Runs `method` with the transform products out of reach, so that Toom-3 forms
// the product at every size.
template <class Method>
auto without_transforms(Method method) {
  return [method](benchmark::State& st) {
    const int32_t saved_mul = mp_ntt_mul_cutoff, saved_sqr = mp_ntt_sqr_cutoff;
    mp_ntt_mul_cutoff = mp_ntt_sqr_cutoff = INT32_MAX;
    method(st);
    mp_ntt_mul_cutoff = saved_mul;
    mp_ntt_sqr_cutoff = saved_sqr;
  };
}

constexpr uint16_t NEVER = UINT16_MAX;

void register_all() {
  std::vector<int64_t> sizes = {10, 100, 1000, 10000, 100000};
  if (long_rows_wanted()) sizes.push_back(1000000);
  for (const int64_t n : sizes) {
    add_benchmark("mul", "norvane", n, norvane_mul);
    add_benchmark("mul", "gmp", n, gmp_mul);
    add_benchmark("mul", "cpp_int", n, cpp_int_mul);
    add_benchmark("sqr", "norvane", n, norvane_sqr);
    add_benchmark("sqr", "gmp", n, gmp_sqr);
    add_benchmark("sqr", "cpp_int", n, cpp_int_sqr);
  }
  for (int64_t n = 500; n <= 8000; n *= 2) {
    add_benchmark("mul_karatsuba", "norvane", n, with_cutoff(mp_toom3_mul_cutoff, NEVER, norvane_mul));
    add_benchmark("sqr_karatsuba", "norvane", n, with_cutoff(mp_toom3_sqr_cutoff, NEVER, norvane_sqr));
  }
  for (int64_t n = 1000; n <= 64000; n *= 2) {
    add_benchmark("mul_toom3", "norvane", n, without_transforms(norvane_mul));
    add_benchmark("sqr_toom3", "norvane", n, without_transforms(norvane_sqr));
  }
  for (int64_t n = 8000; n <= 512000; n *= 4) {
    add_benchmark("mul_ntt", "norvane", n, with_cutoff(mp_ntt_mul_cutoff, int32_t{0}, norvane_mul));
    add_benchmark("sqr_ntt", "norvane", n, with_cutoff(mp_ntt_sqr_cutoff, int32_t{0}, norvane_sqr));
  }
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
