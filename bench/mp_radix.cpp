// Decimal output and input of numbers of n decimal digits: Norvane's mp_decimal and
// mp_read_decimal against GMP's mpz_get_str / mpz_set_str and cpp_int's str() and
// construction from text, on the same number.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/peer_operands.h"

namespace {

// A random decimal text of exactly n digits, the same for every peer of one size.
std::string random_decimal(int64_t n) {
  Mpz low, span, z;
  mpz_ui_pow_ui(low.v, 10, static_cast<unsigned long>(n - 1));
  mpz_mul_ui(span.v, low.v, 9);
  gmp_randstate_t state;
  gmp_randinit_mt(state);
  gmp_randseed_ui(state, 5);
  mpz_urandomm(z.v, state, span.v);
  gmp_randclear(state);
  mpz_add(z.v, z.v, low.v);  // in [10^(n-1), 10^n)
  std::vector<char> text(static_cast<size_t>(n) + 2);
  return mpz_get_str(text.data(), 10, z.v);
}

void norvane_write(benchmark::State& st) {
  const std::string text = random_decimal(st.range(0));
  mp_number a;
  mp_read_decimal(a.v, text);
  std::string s;
  for (auto _ : st) mp_decimal(a.v, s);
  if (s != text) st.SkipWithError("wrong decimal text");
}

void gmp_write(benchmark::State& st) {
  const std::string text = random_decimal(st.range(0));
  Mpz a;
  mpz_set_str(a.v, text.c_str(), 10);
  std::vector<char> s(text.size() + 2);
  for (auto _ : st) mpz_get_str(s.data(), 10, a.v);
}

// GCC 12 reports a false overlap (-Wrestrict) inside cpp_int's str() when inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
void cpp_int_write(benchmark::State& st) {
  const std::string text = random_decimal(st.range(0));
  const cpp_int a(text);
  std::string s;
  for (auto _ : st) s = a.str();
}
#pragma GCC diagnostic pop

void norvane_read(benchmark::State& st) {
  const std::string text = random_decimal(st.range(0));
  mp_number a;
  for (auto _ : st) mp_read_decimal(a.v, text);
  Mpz expected;
  mpz_set_str(expected.v, text.c_str(), 10);
  if (!equals_mpz(a.v, expected.v)) st.SkipWithError("wrong number read");
}

void gmp_read(benchmark::State& st) {
  const std::string text = random_decimal(st.range(0));
  Mpz a;
  for (auto _ : st) mpz_set_str(a.v, text.c_str(), 10);
}

void cpp_int_read(benchmark::State& st) {
  const std::string text = random_decimal(st.range(0));
  cpp_int a;
  for (auto _ : st) a.assign(text);
}

void register_all() {
  for (int64_t n = 100; n <= 1000000; n *= 10) {
    add_benchmark("decimal", "norvane", n, norvane_write);
    add_benchmark("decimal", "gmp", n, gmp_write);
    add_benchmark("decimal", "cpp_int", n, cpp_int_write);
    add_benchmark("read_decimal", "norvane", n, norvane_read);
    add_benchmark("read_decimal", "gmp", n, gmp_read);
    add_benchmark("read_decimal", "cpp_int", n, cpp_int_read);
  }
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
