// One sieve window of the default search (start 99 ones and 0), counted by the
// plain pass (`sieben`) and by the class sieve with and without tags, beside the
// memory-bound floor: one pass reading and writing a table of the prime table's
// size. Then the class sieve's hit scan, and its placing at far windows (afresh)
// and a few windows ahead (carried), beside one of its counted windows. Ratios come from the same run: "vs_gmp" of the
// plain pass is its CPU time over the plain GMP search's window count, "vs_plain"
// and "vs_floor" of the class sieve are its time over the plain pass and over the
// floor pass, measured right after it as often.
#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/peer_operands.h"
#include "search/class_window_sieve.h"
#include "search/plain_window_sieve.h"
#include "search/search_tuning.h"
#include "tests/support/gmp_reference_search.h"

namespace {

const std::string DEFAULT_START = std::string(99, '1') + "0";

// The default search's table, built once.
const PrimeTable& default_table() {
  static PrimeTable table;
  static const bool built = [] {
    mp_number origin(DEFAULT_START.c_str());
    return table.build_prime_table(origin, 2);
  }();
  if (!built) throw std::runtime_error("the table could not be built");
  return table;
}

// The memory-bound floor: every entry of a table of the prime table's size read
// and written once, in order.
struct FloorPass {
  std::vector<prime_table_entry> table;
  FloorPass() : table(PRIME_TABLE_ENTRIES) {
    for (int32_t i = 0; i < PRIME_TABLE_ENTRIES; ++i) table[static_cast<size_t>(i)] = {i | 1, 1 + i % 7};
  }
  void operator()() {
    for (prime_table_entry& e : table) e.offset ^= e.prime;
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
};

// Times `ours` in the benchmark loop, then each peer as many times, and records
// the ratios of the CPU times.
template <class Ours>
void run_with_ratios(benchmark::State& st, Ours ours, std::initializer_list<std::pair<const char*, std::function<void()>>> peers) {
  const double start = cpu_seconds();
  for (auto _ : st) ours();
  const double seconds = cpu_seconds() - start;
  for (const auto& [name, peer] : peers) {
    const double peer_start = cpu_seconds();
    for (benchmark::IterationCount i = 0; i < st.iterations(); ++i) peer();
    st.counters[name] = seconds / (cpu_seconds() - peer_start);
  }
}

void BM_sieben(benchmark::State& st) {
  PlainWindowSieve plain(default_table());
  mpz_t origin;
  mpz_init_set_str(origin, DEFAULT_START.c_str(), 10);
  reference::WindowCounter counter(origin, reference::sieving_primes());
  run_with_gmp_ratio(
      st, [&] { plain.sieben(); }, [&] { counter.next_window(); });
  mpz_clear(origin);
}

void BM_floor(benchmark::State& st) {
  FloorPass floor;
  for (auto _ : st) floor();
}

// Window after window, as a worker carries on.
void class_rows(benchmark::State& st, bool tags) {
  ClassWindowSieve sieve(default_table());
  PlainWindowSieve plain(default_table());
  FloorPass floor;
  run_with_ratios(
      st, [&] { sieve.count(tags); }, {{"vs_plain", [&] { plain.sieben(); }}, {"vs_floor", [&] { floor(); }}});
  st.counters["bytes"] = static_cast<double>(sieve.memory_bytes());
}

// The hits of a counted window, beside the plain sieve's scan of the same window.
void BM_find_hits(benchmark::State& st) {
  ClassWindowSieve sieve(default_table());
  PlainWindowSieve plain(default_table());
  sieve.count(true);
  plain.count(true);
  std::vector<int32_t> hits;
  std::vector<int32_t> plain_hits;
  run_with_ratios(
      st,
      [&] {
        hits.clear();
        sieve.find_hits(hits);
      },
      {{"vs_plain", [&] {
          plain_hits.clear();
          plain.find_hits(plain_hits);
        }}});
  if (hits != plain_hits) st.SkipWithError("the hits differ");
  st.counters["hits"] = static_cast<double>(hits.size());
}

void BM_class_tags(benchmark::State& st) { class_rows(st, true); }
void BM_class_no_tags(benchmark::State& st) { class_rows(st, false); }

// Placing at far windows, each placement afresh (the windows alternate), beside
// one counted window.
void BM_place_far(benchmark::State& st) {
  ClassWindowSieve sieve(default_table());
  ClassWindowSieve counting(default_table());
  int64_t window = 1000000;
  run_with_ratios(
      st,
      [&] {
        sieve.place(window);
        window = window == 1000000 ? (int64_t{1} << 31) + 5 : 1000000;
      },
      {{"vs_class_window", [&] { counting.count(true); }}});
}

// Placing `ahead` windows past the next one: the buckets carried through the
// windows skipped.
void BM_place_ahead(benchmark::State& st) {
  const int64_t ahead = st.range(0);
  ClassWindowSieve sieve(default_table());
  ClassWindowSieve counting(default_table());
  int64_t window = 0;
  run_with_ratios(
      st,
      [&] {
        window += ahead;
        sieve.place(window);
      },
      {{"vs_class_window", [&] { counting.count(true); }}});
}

}  // namespace

BENCHMARK(BM_sieben)->Name("sieve/sieben/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_floor)->Name("sieve/floor")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_class_tags)->Name("sieve/class/tags")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_class_no_tags)->Name("sieve/class/no_tags")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find_hits)->Name("sieve/class/find_hits")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_place_far)->Name("sieve/place/far")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_place_ahead)
    ->Name("sieve/place/ahead")
    ->Arg(1)
    ->Arg(4)
    ->Arg(CLASS_SIEVE_CARRY_WINDOWS)  // the furthest carried
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
