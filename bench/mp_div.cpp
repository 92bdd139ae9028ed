// Quotient and remainder of a 2n-digit number by an n-digit one: Norvane's mp_divrem
// against GMP's mpz_tdiv_qr and cpp_int's divide_qr, on the same operands. The sizes
// cross the recursive-division threshold (divisors above 32 digits).
#include <cstdint>

#include "bench/peer_operands.h"

namespace {

// The dividend of 2n digits and the divisor of n digits, the same for every peer.
struct DivisionOperands {
  Mpz ga, gb;
  explicit DivisionOperands(const benchmark::State& st) {
    const auto bits = static_cast<int32_t>(st.range(0)) * DIGIT_BIT;
    random_mpz(ga.v, 2 * bits, 3);
    random_mpz(gb.v, bits, 4);
  }
};

void norvane_divrem(benchmark::State& st) {
  DivisionOperands in(st);
  mp_number a, b, q, r;
  from_mpz(in.ga.v, a.v);
  from_mpz(in.gb.v, b.v);
  for (auto _ : st) mp_divrem(a.v, b.v, &q.v, &r.v);
  Mpz eq, er;
  mpz_tdiv_qr(eq.v, er.v, in.ga.v, in.gb.v);
  if (!equals_mpz(q.v, eq.v) || !equals_mpz(r.v, er.v)) st.SkipWithError("wrong quotient or remainder");
}

void gmp_divrem(benchmark::State& st) {
  DivisionOperands in(st);
  Mpz q, r;
  for (auto _ : st) mpz_tdiv_qr(q.v, r.v, in.ga.v, in.gb.v);
}

void cpp_int_divrem(benchmark::State& st) {
  DivisionOperands in(st);
  mp_number a, b;
  from_mpz(in.ga.v, a.v);
  from_mpz(in.gb.v, b.v);
  const cpp_int x = to_cpp_int(a.v), y = to_cpp_int(b.v);
  cpp_int q, r;
  for (auto _ : st) divide_qr(x, y, q, r);
}

void register_all() {
  for (const int64_t n : {8, 16, 32, 33, 64, 128, 256, 512, 1024, 2048, 4096, 10000}) {
    add_benchmark("divrem", "norvane", n, norvane_divrem);
    add_benchmark("divrem", "gmp", n, gmp_divrem);
    add_benchmark("divrem", "cpp_int", n, cpp_int_divrem);
  }
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
