// The deep sieve's costs and yield, at starts of 200 to 2000 digits:
// - residues/<kernel>: the residue kernels per prime beside GMP's mpz_fdiv_ui on the
//   same number and primes (vs_gmp: CPU time over GMP's);
// - fermat: mp_is_psp2 on odd numbers of the cofactors' size beside mpz_powm (t_F);
// - batch/<depth>: the batch sieve of 100 windows per window and per prime (vs_gmp:
//   per prime over mpz_fdiv_ui's residue alone); batch_stored: a later batch whose
//   residues come from the store;
// - survival: the share of real hits (the table sieve's, by the GMP reference
//   search) left at several depths beside the Mertens estimate;
// - auto: what the planner picks for batches of 100, 1000 and 10000 windows from
//   the figures measured here (t_F, the cost per prime, the Fermat tests per window
//   at table depth), and the predicted speed-up per window;
// - day: a sample of a day-long run's batches: the search's own windows timed at
//   table depth and at 10^10, and the deep sieve's costs at the depth and batch
//   size a day-long run reaches, giving its windows per hour beside table depth's;
// - age: the same figures driving the engine's own batch planner through a
//   simulated run of one thread from the README's 1000-digit start (999 ones and a
//   0), giving the windows per hour and the depth it predicts in each ten minutes
//   of the run's first three hours, beside which a real run is set.
// The processor is named in the context lines: the figures differ between processors.
#include <benchmark/benchmark.h>
#include <primesieve.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/peer_operands.h"
#include "numth/mp_numth.h"
#include "numth/prime_residues.h"
#include "search/deep_batch_sieve.h"
#include "search/deep_sieve_limit.h"
#include "search/deep_sieve_planner.h"
#include "search/deep_sieve_stage.h"
#include "search/batch_planner.h"
#include "search/deep_sieve_timing.h"
#include "search/quadruplet_search.h"
#include "search/search_tuning.h"
#include "search/search_limits.h"
#include "tests/support/gmp_reference_search.h"

namespace {

constexpr int DIGIT_SIZES[] = {200, 500, 1000, 2000};
constexpr uint64_t FIRST_DEEP_PRIME = 29005559;
constexpr size_t PRIMES_PER_CALL = 1 << 16;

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


// A start of `digits` decimal digits: a 1 and digits - 2 random digits, then 0.
std::string start_of(int digits) {
  std::mt19937_64 random(static_cast<uint64_t>(digits));
  std::string s = "1";
  for (int i = 2; i < digits; ++i) s += static_cast<char>('0' + random() % 10);
  return s + "0";
}

// Bits of a cofactor of a start of `digits` digits (member / f with f about 100).
unsigned long cofactor_bits(int digits) { return static_cast<unsigned long>(digits) * 3322 / 1000 - 7; }

// Seconds of one mp_is_psp2 at the cofactors' size, and the vs_gmp of mpz_powm.
void fermat(benchmark::State& st) {
  const int digits = static_cast<int>(st.range(0));
  Operands operands(static_cast<unsigned long>(digits));
  std::vector<Mpz> gmp(5);
  std::vector<mp_number> ours(5);
  for (size_t i = 0; i < gmp.size(); ++i) {
    operands.exact_bits(gmp[i], cofactor_bits(digits));
    mpz_setbit(gmp[i], 0);
    from_mpz(gmp[i], ours[i]);
  }
  Mpz e, r, two;
  mpz_set_ui(two, 2);
  const double start = cpu_seconds();
  run_with_gmp_ratio(
      st, [&] { for (const mp_number& q : ours) benchmark::DoNotOptimize(mp_is_psp2(q)); },
      [&] {
        for (Mpz& q : gmp) {
          mpz_sub_ui(e, q, 1);
          mpz_powm(r, two, e, q);
        }
      });
  const double vs_gmp = st.counters["vs_gmp"];
  st.counters["ms_per_test"] =
      (cpu_seconds() - start) * vs_gmp / (1 + vs_gmp) / static_cast<double>(st.iterations() * ours.size()) * 1e3;
}

// Hit lists of `windows` windows with 200 random hits each (about the table
// sieve's count), for timing.
std::vector<std::vector<int32_t>> random_hits(int64_t windows) {
  std::mt19937 random(7);
  std::vector<std::vector<int32_t>> hits(static_cast<size_t>(windows));
  for (auto& w : hits) {
    for (int i = 0; i < 200; ++i) w.push_back(static_cast<int32_t>(random() % 100000) * 10 + 1);
    std::sort(w.begin(), w.end());
    w.erase(std::unique(w.begin(), w.end()), w.end());
  }
  return hits;
}

// CPU seconds of one thread sieving a batch of `windows` random-hit windows of the
// run from `start` to `depth`; primes counts the deep primes sieved. With a store
// (residues up to `stored_depth`), the second of two batches, whose residues come
// from the store.
double batch_seconds(const mp_number& origin, int64_t windows, uint64_t depth, uint64_t& primes,
                     uint64_t stored_depth = 0) {
  DeepBatchSieve sieve(origin, deep_sieve_limit(origin, 10000), stored_depth);
  double seconds = 0;
  for (int64_t first : {int64_t{0}, windows}) {
    if (first > 0 && stored_depth == 0) break;
    sieve.start_batch(first, random_hits(windows), depth);
    DeepSieveScratch scratch;
    const double start = cpu_seconds();
    sieve.sieve_slices(scratch, [] { return true; });
    seconds = cpu_seconds() - start;
    primes = sieve.primes_sieved();
    benchmark::DoNotOptimize(sieve.take_survivors());
  }
  return seconds;
}

// GMP's mpz_fdiv_ui per deep prime of `origin`, in seconds.
double gmp_residue_seconds(mpz_srcptr origin) {
  std::vector<uint64_t> primes;
  primesieve::generate_n_primes(PRIMES_PER_CALL, FIRST_DEEP_PRIME, &primes);
  uint64_t sum = 0;
  const double start = cpu_seconds();
  for (uint64_t p : primes) sum += mpz_fdiv_ui(origin, p);
  benchmark::DoNotOptimize(sum);
  return (cpu_seconds() - start) / static_cast<double>(primes.size());
}

constexpr int64_t BATCH_WINDOWS = 100;

void batch(benchmark::State& st, uint64_t depth, bool stored) {
  const std::string start = start_of(static_cast<int>(st.range(0)));
  const mp_number origin(start.c_str());
  const Mpz gmp(start.c_str());
  double seconds = 0;
  uint64_t primes = 0;
  for (auto _ : st) seconds += batch_seconds(origin, BATCH_WINDOWS, depth, primes, stored ? depth : 0);
  const double per_batch = seconds / static_cast<double>(st.iterations());
  st.counters["ms_per_window"] = per_batch / BATCH_WINDOWS * 1e3;
  st.counters["ns_per_prime"] = per_batch / static_cast<double>(primes) * 1e9;
  st.counters["vs_gmp"] = per_batch / static_cast<double>(primes) / gmp_residue_seconds(gmp);
}

// The run's first windows by the GMP reference search: their hits, and the Fermat
// tests the search's member test makes of them (divisors 3 to 10000). The search
// tests a hit's cofactors only once each of its four members has its small prime
// in range and a cofactor free of small factors, then in order until one fails.
struct TableWindows {
  std::vector<std::vector<int32_t>> hits;
  int64_t fermat_tests = 0;
};

TableWindows table_windows(const std::string& start, int windows, bool count_tests) {
  TableWindows t;
  const std::vector<uint32_t>& primes = reference::sieving_primes();
  Mpz origin(start.c_str()), m;
  reference::WindowCounter counter(origin, primes);
  for (int w = 0; w < windows; ++w) {
    counter.next_window();
    t.hits.emplace_back();
    for (int32_t p = 1; p <= 999991; p += 10) {
      if (!counter.hit(p)) continue;
      t.hits.back().push_back(p);
      if (!count_tests) continue;
      bool screened = true, failed = false;
      int64_t tests = 0;
      for (int k = 0; k < 4 && screened; ++k) {
        mpz_add_ui(m, counter.origin(), static_cast<unsigned long>(p + MEMBER_STEPS[k]));
        reference::MemberResult member;
        int64_t reached = 0;  // the member got as far as its Fermat test
        const bool passed = reference::test_member(m, 3, 10000, primes, member, &reached);
        screened = reached == 1;
        if (screened && !failed) {  // the search's tests: in order, up to the first that fails
          ++tests;
          failed = !passed;
        }
      }
      if (screened) t.fermat_tests += tests;
    }
  }
  return t;
}

size_t count(const std::vector<std::vector<int32_t>>& lists) {
  size_t n = 0;
  for (const auto& l : lists) n += l.size();
  return n;
}

// The share of the hits of 40 windows left at each depth, beside (ln T / ln P)^4.
void survival(benchmark::State& st) {
  const std::string start = start_of(static_cast<int>(st.range(0)));
  const mp_number origin(start.c_str());
  const TableWindows table = table_windows(start, 40, false);
  for (auto _ : st) {
    DeepBatchSieve sieve(origin, deep_sieve_limit(origin, 10000));
    st.counters["hits"] = static_cast<double>(count(table.hits));
    for (auto [name, depth] : {std::pair{"1e8", 100000000.0}, {"1e9", 1e9}, {"2^32", 4294967296.0}, {"1e10", 1e10}}) {
      sieve.start_batch(0, table.hits, static_cast<uint64_t>(depth));
      DeepSieveScratch scratch;
      sieve.sieve_slices(scratch, [] { return true; });
      st.counters[std::string("left_") + name] =
          static_cast<double>(count(sieve.take_survivors())) / static_cast<double>(count(table.hits));
      st.counters[std::string("mertens_") + name] = hit_survival(depth);
    }
  }
}

// What "auto" picks from the figures measured here, for batches of 100, 1000 and
// 10000 windows: depth, hits left, predicted speed-up per window.
void auto_depth(benchmark::State& st) {
  const int digits = static_cast<int>(st.range(0));
  const std::string start = start_of(digits);
  const mp_number origin(start.c_str());
  DeepSieveFigures figures;
  for (auto _ : st) {
    figures = measure_deep_sieve_figures(origin, static_cast<int32_t>(cofactor_bits(digits)));
    const int windows = digits >= 2000 ? 3 : 10;
    const TableWindows table = table_windows(start, windows, true);
    figures.fermat_tests_per_window = static_cast<double>(table.fermat_tests) / windows;
    st.counters["hits_per_window"] = static_cast<double>(count(table.hits)) / windows;
  }
  st.counters["t_F_ms"] = figures.fermat_seconds * 1e3;
  st.counters["prime_ns"] = figures.prime_seconds * 1e9;
  st.counters["stored_prime_ns"] = figures.stored_prime_seconds * 1e9;
  st.counters["multiple_ns"] = figures.multiple_seconds * 1e9;
  st.counters["tests_per_window"] = figures.fermat_tests_per_window;
  // With the store of a 1 GB budget ("B<windows>_...") and without ("..._nostore").
  const uint64_t limit = deep_sieve_limit(origin, 10000);
  const uint64_t stored = deep_store_depth(uint64_t{1} << 30, limit);
  for (int64_t windows : {100, 1000, 10000}) {
    for (bool store : {true, false}) {
      const DepthPlan plan = plan_depth(figures, windows, limit, store ? stored : 0);
      std::string b("B");  // appended, not prepended: GCC 12 warns falsely on "B" + string
      b += std::to_string(windows) + (store ? "_" : "_nostore_");
      st.counters[b + "depth"] = static_cast<double>(plan.depth);
      st.counters[b + "left"] = plan.hit_survival;
      st.counters[b + "speedup"] = plan.speedup();
    }
  }
}

// CPU seconds of the whole process: the search's worker thread included.
double process_cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The search's own run over windows 0 .. lead + windows - 1 from `start`, on one
// worker thread: the work and CPU seconds of its first `lead` windows, and of the
// `windows` after them.
struct SampleRun {
  SearchCounts lead_counts, counts;
  double seconds = 0;
};

SampleRun sample_run(const std::string& start, int64_t lead, int64_t windows, SieveDepth sieve) {
  struct Marks : SearchEvents {
    int64_t lead = 0;
    SearchProgress at_lead, last;
    double lead_seconds = 0;
    void window_finished(const SearchProgress& p) override {
      if (p.windows != lead) return;
      at_lead = p;
      lead_seconds = process_cpu_seconds();
    }
    void ended(RunEnd, const SearchProgress& p) override { last = p; }
  } marks;
  marks.lead = lead;
  RunRequest request;
  request.start = start;
  request.divisors = {3, 10000};
  request.wanted = 100;
  request.end_window = lead + windows;
  request.threads = 1;
  request.sieve = sieve;
  QuadrupletSearch search;
  search.prepare(request, marks);  // the table, outside the sample
  search.run(request, marks);
  return {marks.at_lead.finished, marks.last.finished - marks.at_lead.finished,
          process_cpu_seconds() - marks.lead_seconds};
}

// What day_sample and age_sample measure alike: `windows` windows after the first
// DEEP_MIN_TABLE_WINDOWS at table depth and at 10^10 (1 GB budget), the machine's
// figures (and the CPU seconds they took), a window's time at table depth, and the
// figures' rest of a window's work and Fermat tests at table depth after the
// screening of a deep-sieving run.
constexpr double SAMPLE_DEPTH = 1e10;
constexpr uint64_t SAMPLE_BUDGET = uint64_t{1} << 30;

struct DaySample {
  SampleRun table, sampled;
  DeepSieveFigures figures;
  double measuring_seconds = 0;
  double table_window = 0;
};

DaySample measure_day_sample(const std::string& start, const mp_int& origin, int digits, int64_t windows) {
  DaySample d;
  d.table = sample_run(start, DEEP_MIN_TABLE_WINDOWS, windows, {SieveDepth::Mode::table, 0, SAMPLE_BUDGET});
  d.sampled = sample_run(start, DEEP_MIN_TABLE_WINDOWS, windows,
                         {SieveDepth::Mode::fixed, static_cast<uint64_t>(SAMPLE_DEPTH), SAMPLE_BUDGET});
  const double measuring_started = process_cpu_seconds();
  d.figures = measure_deep_sieve_figures(origin, static_cast<int32_t>(cofactor_bits(digits)));
  d.measuring_seconds = process_cpu_seconds() - measuring_started;
  const double per_window = static_cast<double>(windows);
  d.table_window = d.table.seconds / per_window;
  d.figures.other_seconds_per_window = std::max(
      d.table_window - static_cast<double>(d.table.counts.fermat_tests) / per_window * d.figures.fermat_seconds, 0.0);
  d.figures.fermat_tests_per_window =
      static_cast<double>(d.sampled.lead_counts.fermat_tests) / static_cast<double>(DEEP_MIN_TABLE_WINDOWS);
  return d;
}

// A day-long run's batches, sampled. The run's figures are measured here as the
// run measures them: one Fermat test, the deep sieve's costs per prime and
// multiple, and the Fermat tests of the windows a deep-sieving run takes at table
// depth before its first deep batch (DEEP_MIN_TABLE_WINDOWS); and its batches are
// as large as a day-long run's get: the memory budget's (1 GB, half for the stored
// residues) or DEEP_MAX_BATCH_SECONDS of two threads, whichever is less. At the
// depth the planner picks for them, a window's Fermat tests are those measured at
// 10^10 on the windows after those, times the hits Mertens leaves from 10^10 to
// that depth; its sieving, the batch's primes and multiples at the measured costs
// over its windows. The table-only run's windows are timed on the same windows.
void day_sample(benchmark::State& st) {
  const int digits = static_cast<int>(st.range(0));
  const std::string start = start_of(digits);
  const mp_number origin(start.c_str());
  const int64_t windows = digits >= 2000 ? 3 : digits >= 1000 ? 8 : 40;
  constexpr int THREADS = 2;
  for (auto _ : st) {
    const DaySample d = measure_day_sample(start, origin, digits, windows);
    const SampleRun& table = d.table;
    const SampleRun& sampled = d.sampled;
    const DeepSieveFigures& figures = d.figures;
    const double per_window = static_cast<double>(windows);
    const double table_window = d.table_window;

    // The store and the batches of a run with this budget, as the engine's stage has them.
    const SieveDepth setting{SieveDepth::Mode::automatic, 0, SAMPLE_BUDGET};
    DeepSieveStage stage(origin);
    const DeepSieveScope scope = stage.configure(setting, DivisorRange{3, 10000}, THREADS);
    const uint64_t limit = deep_sieve_limit(origin, 10000);
    const uint64_t stored = deep_store_depth(SAMPLE_BUDGET - deep_sieve_bytes(0, THREADS), limit);
    int64_t batch = scope.max_windows;
    DepthPlan plan = plan_depth(figures, batch, limit, stored);
    const auto by_time = static_cast<int64_t>(DEEP_MAX_BATCH_SECONDS * THREADS / plan.window_seconds);
    if (by_time < batch) {
      batch = by_time;
      plan = plan_depth(figures, batch, limit, stored);
    }
    const double depth = static_cast<double>(plan.depth);
    const double sieve_window = plan.window_seconds - figures.other_seconds_per_window -
                                figures.fermat_seconds * figures.fermat_tests_per_window * plan.hit_survival;
    const double fermat_window = static_cast<double>(sampled.counts.fermat_tests) / per_window *
                                 (depth > SAMPLE_DEPTH ? hit_survival(depth) / hit_survival(SAMPLE_DEPTH) : 1) *
                                 figures.fermat_seconds;
    const double day_window = figures.other_seconds_per_window + fermat_window + sieve_window;
    st.counters["batch_windows"] = static_cast<double>(batch);
    st.counters["depth"] = depth;
    st.counters["table_tests_per_window"] = static_cast<double>(table.counts.fermat_tests) / per_window;
    st.counters["screened_tests_per_window"] = figures.fermat_tests_per_window;
    st.counters["left_1e10"] = static_cast<double>(sampled.counts.hits_left) / static_cast<double>(sampled.counts.hits);
    st.counters["table_window_s"] = table_window;
    st.counters["day_window_s"] = day_window;
    st.counters["sieve_window_s"] = sieve_window;
    st.counters["windows_per_hour_ratio"] = table_window / day_window;
    // The find probability: a hit tested at depth 10^10 is a find when all four
    // cofactors are prime, each with probability about e^gamma ln 10^10 / ln q
    // (Mertens: it has no prime factor up to 10^10); the measured share of the
    // Fermat tests passed beside it.
    const double tested = static_cast<double>(sampled.counts.tested) / per_window;
    const double prime = 1.7810724179901979 * std::log(SAMPLE_DEPTH) / (static_cast<double>(cofactor_bits(digits)) * std::log(2.0));
    st.counters["tested_per_window_1e10"] = tested;
    st.counters["cofactor_prime_mertens"] = prime;
    st.counters["cofactor_prime_measured"] =
        static_cast<double>(sampled.counts.fermat_passes) / static_cast<double>(sampled.counts.fermat_tests);
    st.counters["windows_per_find"] = 1 / (tested * std::pow(prime, 4));
  }
}

// A real run's first hours as the sample predicts them. The figures are measured
// as day_sample measures them, on the real run's start; a simulated clock then
// takes the engine's BatchPlanner (one thread, the default 1 GB budget, auto)
// through the run: windows at table depth first (the screened tests of a
// deep-sieving run), the figures measured when the planner asks (at the seconds
// they took here), then deep batches at the depth it picks, each sieving its
// primes before its windows. A window's Fermat tests at depth P are those measured
// at 10^10 times S(P) / S(10^10); its sieving, c_s N(min(P, D)) + c_p (N(P) - N(D))
// per batch and c_m M(P) per window (deep_sieve_planner.h).
void age_sample(benchmark::State& st) {
  std::string start(999, '1');
  start += '0';
  const mp_number origin(start.c_str());
  constexpr int64_t WINDOWS = 32;  // the sample at 10^10: enough windows that its Fermat tests vary by a few per cent
  constexpr double STRETCH = 600;
  constexpr int STRETCHES = 18;
  for (auto _ : st) {
    const DaySample d = measure_day_sample(start, origin, 1000, WINDOWS);
    const SampleRun& sampled = d.sampled;
    const DeepSieveFigures& figures = d.figures;
    const double measuring_seconds = d.measuring_seconds;
    const double per_window = static_cast<double>(WINDOWS);
    const double table_window = d.table_window;
    const double other = figures.other_seconds_per_window;
    const double screened_tests = figures.fermat_tests_per_window;
    const double tests_at_sample = static_cast<double>(sampled.counts.fermat_tests) / per_window;

    DeepSieveStage stage(origin);
    BatchPlanner planner(1);
    planner.configure(stage.configure({SieveDepth::Mode::automatic, 0, SAMPLE_BUDGET}, DivisorRange{3, 10000}, 1),
                      DivisorRange{3, 10000});
    const uint64_t stored = planner.scope().stored_depth;
    std::vector<double> windows_in(STRETCHES, 0), depth_in(STRETCHES, 0);
    double clock = 0;
    int64_t table_windows = 0;
    const auto advance = [&](double seconds, double windows, uint64_t depth) {
      // Spread the windows evenly over the seconds, across the stretches they cover.
      while (seconds > 0 && clock < STRETCH * STRETCHES) {
        const auto k = static_cast<size_t>(clock / STRETCH);
        const double part = std::min(seconds, STRETCH * static_cast<double>(k + 1) - clock);
        windows_in[k] += windows * part / seconds;
        if (depth > 0) depth_in[k] = std::max(depth_in[k], static_cast<double>(depth));
        windows -= windows * part / seconds;
        seconds -= part;
        clock += part;
      }
    };
    while (clock < STRETCH * STRETCHES) {
      if (planner.wants_figures(clock)) {
        planner.set_figures(figures);
        advance(measuring_seconds, 0, 0);
      }
      const BatchPlan plan = planner.next_batch(clock, INT64_MAX);
      if (plan.depth == 0) {
        const double seconds = other + screened_tests * figures.fermat_seconds;
        for (int64_t w = 0; w < plan.windows; ++w, ++table_windows) {
          SearchCounts work;  // the sample's lead windows' work, spread over whole windows
          const auto share = [&](int64_t total) {
            return total * (table_windows % DEEP_MIN_TABLE_WINDOWS + 1) / DEEP_MIN_TABLE_WINDOWS -
                   total * (table_windows % DEEP_MIN_TABLE_WINDOWS) / DEEP_MIN_TABLE_WINDOWS;
          };
          work.tested = share(sampled.lead_counts.tested);
          work.fermat_tests = share(sampled.lead_counts.fermat_tests);
          work.fermat_passes = share(sampled.lead_counts.fermat_passes);
          planner.record_window(plan, seconds, work, seconds);
        }
        advance(seconds * static_cast<double>(plan.windows), static_cast<double>(plan.windows), 0);
        continue;
      }
      const double depth = static_cast<double>(plan.depth);
      const double stored_primes = deep_prime_count(std::min(depth, static_cast<double>(stored)));
      const double sieve = figures.stored_prime_seconds * stored_primes +
                           figures.prime_seconds * std::max(deep_prime_count(depth) - stored_primes, 0.0);
      const double window = other + tests_at_sample * hit_survival(depth) / hit_survival(SAMPLE_DEPTH) *
                                        figures.fermat_seconds +
                            figures.multiple_seconds * deep_multiples_per_window(depth);
      planner.record_sieving(sieve);
      planner.record_batch_sieved(sieve);
      advance(sieve, 0, plan.depth);
      for (int64_t w = 0; w < plan.windows; ++w) planner.record_window(plan, window, {}, window);
      advance(window * static_cast<double>(plan.windows), static_cast<double>(plan.windows), plan.depth);
    }
    for (size_t k = 0; k < STRETCHES; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "min%03zu_windows_per_hour", (k + 1) * 10);
      st.counters[name] = windows_in[k] * 3600 / STRETCH;
      std::snprintf(name, sizeof name, "min%03zu_depth", (k + 1) * 10);
      st.counters[name] = depth_in[k];
    }
    st.counters["table_windows_per_hour"] = 3600 / table_window;
  }
}

void register_all() {
  benchmark::AddCustomContext("vector_kernel", vector_residue_kernel_available() ? "AVX2/FMA" : "not available");
  for (int digits : DIGIT_SIZES) {
    add_benchmark("residues/fastest", "norvane", digits,
                  [](benchmark::State& st) { residues(st, ResidueKernel::fastest); });
    add_benchmark("residues/portable", "norvane", digits,
                  [](benchmark::State& st) { residues(st, ResidueKernel::portable); });
    add_benchmark("fermat", "norvane", digits, fermat);
    for (uint64_t depth : {uint64_t{1000000000}, uint64_t{10000000000}}) {
      for (bool stored : {false, true}) {
        if (stored && depth >= STORED_PRIME_LIMIT) continue;
        const std::string name = std::string(stored ? "batch_stored" : "batch") + "/depth_" + std::to_string(depth);
        benchmark::RegisterBenchmark((name + "/norvane").c_str(),
                                     [depth, stored](benchmark::State& st) { batch(st, depth, stored); })
            ->Arg(digits)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
      }
    }
  }
  for (int digits : {200, 1000})
    benchmark::RegisterBenchmark("survival/norvane", survival)->Arg(digits)->Unit(benchmark::kSecond)->Iterations(1);
  for (int digits : {200, 1000, 2000})
    benchmark::RegisterBenchmark("auto/norvane", auto_depth)->Arg(digits)->Unit(benchmark::kSecond)->Iterations(1);
  for (int digits : DIGIT_SIZES)
    benchmark::RegisterBenchmark("day/norvane", day_sample)->Arg(digits)->Unit(benchmark::kSecond)->Iterations(1);
  benchmark::RegisterBenchmark("age/norvane", age_sample)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, register_all); }
