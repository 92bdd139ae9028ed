// The processor's multiply throughput, the floor beneath every product of the
// library: independent 64x64-bit products by mulx (the school-book rows and the
// straight-line squares), 32x32-bit lane products by vpmuludq in AVX2 and AVX-512
// vectors, alone and with the add of a multiply-add (the vector Fermat squares on
// 24- to 28-bit digits), and 52x52-bit products by the AVX-512 IFMA pair
// vpmadd52luq / vpmadd52huq (the IFMA Fermat squares). Each row runs long chains
// of independent instructions in inline assembly, so that nothing but the
// multiplier's throughput limits it; items_per_second counts products (a lane's
// product is one item; for IFMA, the low and the high half of one product make one
// item). A row whose instructions the processor lacks is skipped.
#include <cpuid.h>

#include <cstdint>

#include "bench/peer_operands.h"

namespace {

constexpr int64_t ROUNDS = 1 << 16;

bool cpu_has(const char* feature) {
  __builtin_cpu_init();
  if (__builtin_strcmp(feature, "avx2") == 0) return __builtin_cpu_supports("avx2");
  if (__builtin_strcmp(feature, "avx512f") == 0) return __builtin_cpu_supports("avx512f");
  if (__builtin_strcmp(feature, "avx512ifma") == 0) return __builtin_cpu_supports("avx512ifma");
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx);
  return (ebx >> 8 & 1) != 0;  // bmi2: mulx
}

// Eight independent mulx per round.
__attribute__((target("bmi2"))) void mulx_rounds(int64_t rounds) {
  uint64_t a = 0x9e3779b97f4a7c15, b = 0xbf58476d1ce4e5b9;
  uint64_t l0, h0, l1, h1, l2, h2, l3, h3;
  for (int64_t i = 0; i < rounds; ++i) {
    asm volatile(
        "mulx %[a], %[l0], %[h0]\n\t"
        "mulx %[b], %[l1], %[h1]\n\t"
        "mulx %[a], %[l2], %[h2]\n\t"
        "mulx %[b], %[l3], %[h3]\n\t"
        "mulx %[a], %[l0], %[h0]\n\t"
        "mulx %[b], %[l1], %[h1]\n\t"
        "mulx %[a], %[l2], %[h2]\n\t"
        "mulx %[b], %[l3], %[h3]\n\t"
        : [l0] "=&r"(l0), [h0] "=&r"(h0), [l1] "=&r"(l1), [h1] "=&r"(h1), [l2] "=&r"(l2), [h2] "=&r"(h2),
          [l3] "=&r"(l3), [h3] "=&r"(h3)
        : [a] "r"(a), [b] "r"(b), "d"(a ^ b));
  }
}

// Eight independent vpmuludq per round, writing registers that nothing reads.
#define NORVANE_EIGHT_INDEPENDENT(op, reg)       \
  op " %%" reg "0, %%" reg "1, %%" reg "2\n\t"   \
  op " %%" reg "0, %%" reg "1, %%" reg "3\n\t"   \
  op " %%" reg "0, %%" reg "1, %%" reg "4\n\t"   \
  op " %%" reg "0, %%" reg "1, %%" reg "5\n\t"   \
  op " %%" reg "0, %%" reg "1, %%" reg "6\n\t"   \
  op " %%" reg "0, %%" reg "1, %%" reg "7\n\t"   \
  op " %%" reg "0, %%" reg "1, %%" reg "8\n\t"   \
  op " %%" reg "0, %%" reg "1, %%" reg "9\n\t"

__attribute__((target("avx2"))) void vpmuludq_avx2_rounds(int64_t rounds) {
  for (int64_t i = 0; i < rounds; ++i)
    asm volatile(NORVANE_EIGHT_INDEPENDENT("vpmuludq", "ymm")::
                     : "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9");
}

__attribute__((target("avx512f"))) void vpmuludq_avx512_rounds(int64_t rounds) {
  for (int64_t i = 0; i < rounds; ++i)
    asm volatile(NORVANE_EIGHT_INDEPENDENT("vpmuludq", "zmm")::
                     : "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9");
}

// The multiply-add of the vector squares: eight accumulators, each acc += s * v.
#define NORVANE_EIGHT_MADDS(reg)                                              \
  "vpmuludq %%" reg "0, %%" reg "1, %%" reg "10\n\t"                          \
  "vpaddq %%" reg "10, %%" reg "2, %%" reg "2\n\t"                            \
  "vpmuludq %%" reg "0, %%" reg "1, %%" reg "11\n\t"                          \
  "vpaddq %%" reg "11, %%" reg "3, %%" reg "3\n\t"                            \
  "vpmuludq %%" reg "0, %%" reg "1, %%" reg "12\n\t"                          \
  "vpaddq %%" reg "12, %%" reg "4, %%" reg "4\n\t"                            \
  "vpmuludq %%" reg "0, %%" reg "1, %%" reg "13\n\t"                          \
  "vpaddq %%" reg "13, %%" reg "5, %%" reg "5\n\t"                            \
  "vpmuludq %%" reg "0, %%" reg "1, %%" reg "10\n\t"                          \
  "vpaddq %%" reg "10, %%" reg "6, %%" reg "6\n\t"                            \
  "vpmuludq %%" reg "0, %%" reg "1, %%" reg "11\n\t"                          \
  "vpaddq %%" reg "11, %%" reg "7, %%" reg "7\n\t"                            \
  "vpmuludq %%" reg "0, %%" reg "1, %%" reg "12\n\t"                          \
  "vpaddq %%" reg "12, %%" reg "8, %%" reg "8\n\t"                            \
  "vpmuludq %%" reg "0, %%" reg "1, %%" reg "13\n\t"                          \
  "vpaddq %%" reg "13, %%" reg "9, %%" reg "9\n\t"

__attribute__((target("avx2"))) void madd_avx2_rounds(int64_t rounds) {
  for (int64_t i = 0; i < rounds; ++i)
    asm volatile(NORVANE_EIGHT_MADDS("ymm")::
                     : "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
                       "xmm13");
}

// Eight products per round, each as its low and its high half added into one of
// sixteen accumulators (four rounds of latency in flight).
__attribute__((target("avx512f,avx512ifma"))) void ifma_rounds(int64_t rounds) {
  for (int64_t i = 0; i < rounds; ++i)
    asm volatile(
        "vpmadd52luq %%zmm0, %%zmm1, %%zmm16\n\t"
        "vpmadd52huq %%zmm0, %%zmm1, %%zmm17\n\t"
        "vpmadd52luq %%zmm0, %%zmm1, %%zmm18\n\t"
        "vpmadd52huq %%zmm0, %%zmm1, %%zmm19\n\t"
        "vpmadd52luq %%zmm0, %%zmm1, %%zmm20\n\t"
        "vpmadd52huq %%zmm0, %%zmm1, %%zmm21\n\t"
        "vpmadd52luq %%zmm0, %%zmm1, %%zmm22\n\t"
        "vpmadd52huq %%zmm0, %%zmm1, %%zmm23\n\t"
        "vpmadd52luq %%zmm0, %%zmm1, %%zmm24\n\t"
        "vpmadd52huq %%zmm0, %%zmm1, %%zmm25\n\t"
        "vpmadd52luq %%zmm0, %%zmm1, %%zmm26\n\t"
        "vpmadd52huq %%zmm0, %%zmm1, %%zmm27\n\t"
        "vpmadd52luq %%zmm0, %%zmm1, %%zmm28\n\t"
        "vpmadd52huq %%zmm0, %%zmm1, %%zmm29\n\t"
        "vpmadd52luq %%zmm0, %%zmm1, %%zmm30\n\t"
        "vpmadd52huq %%zmm0, %%zmm1, %%zmm31\n\t" ::
            : "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26",
              "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
}

// Runs `rounds` of f per iteration and counts `per_round` products per round.
template <class F>
void rate(benchmark::State& st, const char* feature, int64_t per_round, F f) {
  if (!cpu_has(feature)) {
    st.SkipWithError("the processor lacks these instructions");
    return;
  }
  for (auto _ : st) f(ROUNDS);
  st.SetItemsProcessed(st.iterations() * ROUNDS * per_round);
}

void register_all() {
  add_benchmark("products/mulx", "64x64", 64, [](benchmark::State& st) { rate(st, "bmi2", 8, mulx_rounds); });
  add_benchmark("products/vpmuludq_avx2", "32x32", 32,
                [](benchmark::State& st) { rate(st, "avx2", 8 * 4, vpmuludq_avx2_rounds); });
  add_benchmark("products/madd_avx2", "32x32", 32,
                [](benchmark::State& st) { rate(st, "avx2", 8 * 4, madd_avx2_rounds); });
  add_benchmark("products/vpmuludq_avx512", "32x32", 32,
                [](benchmark::State& st) { rate(st, "avx512f", 8 * 8, vpmuludq_avx512_rounds); });
  add_benchmark("products/ifma_avx512", "52x52", 52,
                [](benchmark::State& st) { rate(st, "avx512ifma", 8 * 8, ifma_rounds); });
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
