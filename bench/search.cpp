// The quadruplet search, whole and by stage, beside a plain GMP implementation
// of the same search (tests/support/gmp_reference_search.h) measured in the same
// run. Rows are named "search/<stage>/<peer>"; a Norvane row carries "vs_gmp", its
// CPU time divided by that of its peer on the same numbers (below 1: faster).
//
// The stages of the default search (start 99 ones and 0, divisors 3..10000, one
// quadruplet, 54 windows): prime generation, the residues of the table and the
// member tests of all 54 windows (small-factor searches and Fermat tests of the
// candidates that the plain search tests, in its order); one sieve window is
// measured by bench/sieve.cpp. The Fermat tests of cofactors as long as those of
// searches from 200, 1000 and 2000 digits (660, 3300 and 6600 bits). The search from
// a 200-digit start (199 ones and 0, two quadruplets) is the long row; two windows
// from a 1000-digit start the last.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/peer_operands.h"
#include "mp/mp_base.h"
#include "numth/mp_numth.h"
#include "numth/mp_prime.h"
#include "search/quadruplet_search.h"
#include "tests/support/gmp_reference_search.h"

namespace {

const std::string DEFAULT_START = std::string(99, '1') + "0";
const std::string LONG_START = std::string(199, '1') + "0";
constexpr uint32_t MIN_DIVISOR = 3;
constexpr uint32_t MAX_DIVISOR = 10000;

// A subscriber that keeps the finds' members and how the run ended.
struct QuietEvents : SearchEvents {
  int64_t members = 0;
  std::string error_message;
  SearchProgress last;
  void find(const FoundQuadruplet& quadruplet, const SearchProgress&) override {
    members += static_cast<int64_t>(quadruplet.members.size());
  }
  void error(const std::string& message) override { error_message = message; }
  void ended(RunEnd, const SearchProgress& progress) override { last = progress; }
};

// The plain GMP search: the first `wanted` quadruplets from origin, in at most
// max_windows windows; the number of windows it entered.
int64_t reference_search(const std::string& origin, int wanted, int64_t max_windows = INT64_MAX) {
  const std::vector<uint32_t> primes = reference::table_primes();
  mpz_t o, n;
  mpz_init_set_str(o, origin.c_str(), 10);
  mpz_init(n);
  reference::WindowCounter counter(o, primes);
  int found = 0;
  int64_t windows = 0;
  while (found < wanted && windows < max_windows) {
    counter.next_window();
    ++windows;
    for (int32_t p = 1; p <= 999991 && found < wanted; p += 10) {
      if (!counter.hit(p)) continue;
      mpz_add_ui(n, counter.origin(), p);
      reference::MemberResult members[4];
      if (reference::passing_members(n, MIN_DIVISOR, MAX_DIVISOR, primes, members) == 4) ++found;
    }
  }
  mpz_clears(o, n, nullptr);
  return windows;
}

// The search on one thread beside the plain GMP search, until `wanted` quadruplets
// are found or max_windows windows are searched.
void whole_search(benchmark::State& st, const std::string& start, int wanted, int64_t max_windows = 0) {
  RunRequest request;
  request.start = start;
  request.divisors = {MIN_DIVISOR, MAX_DIVISOR};
  request.wanted = wanted;
  request.end_window = max_windows;
  request.on_calling_thread = true;
  QuadrupletSearch search;
  QuietEvents events;
  int64_t windows = 0;
  run_with_gmp_ratio(
      st,
      [&] {
        events.members = 0;
        search.run(request, events);
        if (!events.error_message.empty()) st.SkipWithError(events.error_message.c_str());
        if (max_windows == 0 && events.members != 4 * wanted)
          st.SkipWithError(("wrong number of members: " + std::to_string(events.members)).c_str());
      },
      [&] { windows = reference_search(start, wanted, max_windows > 0 ? max_windows : INT64_MAX); });
  // The window of the last find is entered but not finished.
  if (windows != events.last.windows + (max_windows > 0 ? 0 : 1)) st.SkipWithError("window counts differ");
  st.counters["windows"] = static_cast<double>(windows);
}

void BM_default_norvane(benchmark::State& st) { whole_search(st, DEFAULT_START, 1); }
void BM_long_norvane(benchmark::State& st) { whole_search(st, LONG_START, 2); }
// A 1000-digit start: two windows, nearly all of it Fermat tests of 3300-bit numbers.
void BM_1000_digits_norvane(benchmark::State& st) { whole_search(st, std::string(999, '1') + "0", 100, 2); }

// ---- Stages of the default search.

struct Numbers {
  mp_number origin{DEFAULT_START.c_str()};
  Mpz gmp_origin{DEFAULT_START.c_str()};
};

void BM_primes_norvane(benchmark::State& st) {
  run_with_gmp_ratio(
      st,
      [] {
        prime_sieve sieve{};
        prime_sieve_init(sieve, 7);
        int32_t last = 0;
        for (int32_t i = 0; i < PRIME_TABLE_ENTRIES - 2; ++i) last = prime_sieve_next(sieve);
        prime_sieve_clear(sieve);
        benchmark::DoNotOptimize(last);
      },
      [] { benchmark::DoNotOptimize(reference::table_primes()); });
}

void BM_residues_norvane(benchmark::State& st) {
  Numbers numbers;
  const std::vector<uint32_t>& primes = reference::sieving_primes();
  std::vector<int32_t> offsets(primes.size());
  run_with_gmp_ratio(
      st,
      [&] {
        for (size_t i = 0; i < primes.size(); ++i) {
          int32_t r = 0;
          mp_mod_int(numbers.origin, static_cast<int32_t>(primes[i]), r);
          offsets[i] = static_cast<int32_t>(primes[i]) - r;
        }
        benchmark::DoNotOptimize(offsets.data());
      },
      [&] {
        for (size_t i = 0; i < primes.size(); ++i)
          offsets[i] = static_cast<int32_t>(primes[i] - mpz_fdiv_ui(numbers.gmp_origin, primes[i]));
        benchmark::DoNotOptimize(offsets.data());
      });
}

// The member tests of the default search, as the plain search makes them: the
// members whose small divisor is searched, and the cofactors Fermat-tested.
struct MemberWork {
  std::vector<std::string> members;
  std::vector<std::string> cofactors;
};

const MemberWork& member_work() {
  static const MemberWork work = [] {
    MemberWork w;
    const std::vector<uint32_t>& primes = reference::sieving_primes();
    mpz_t o, m, q;
    mpz_init_set_str(o, DEFAULT_START.c_str(), 10);
    mpz_inits(m, q, nullptr);
    reference::WindowCounter counter(o, primes);
    for (bool found = false; !found;) {
      counter.next_window();
      for (int32_t p = 1; p <= 999991 && !found; p += 10) {
        if (!counter.hit(p)) continue;
        int passed = 0;
        for (; passed < 4; ++passed) {
          mpz_add_ui(m, counter.origin(), p + reference::MEMBER_STEPS[passed]);
          char* text = mpz_get_str(nullptr, 10, m);
          w.members.push_back(text);
          free(text);
          uint32_t f = 0;
          for (uint32_t prime : primes) {
            if (prime > MAX_DIVISOR) break;
            if (mpz_divisible_ui_p(m, prime)) {
              f = prime;
              break;
            }
          }
          if (f == 0) break;
          mpz_divexact_ui(q, m, f);
          bool small = false;
          for (uint32_t prime : primes) small = small || (prime >= f && prime < 512 && mpz_divisible_ui_p(q, prime));
          if (small) break;
          text = mpz_get_str(nullptr, 10, q);
          w.cofactors.push_back(text);
          free(text);
          if (!gmp_is_psp2(q)) break;
        }
        found = passed == 4;
      }
    }
    mpz_clears(o, m, q, nullptr);
    return w;
  }();
  return work;
}

// Numbers of both libraries from decimal texts.
struct NumberList {
  std::vector<mp_number> ours;
  std::vector<Mpz> gmp;
  explicit NumberList(const std::vector<std::string>& texts) : ours(texts.size()), gmp(texts.size()) {
    for (size_t i = 0; i < texts.size(); ++i) {
      mp_read_decimal(ours[i], texts[i]);
      mpz_set_str(gmp[i], texts[i].c_str(), 10);
    }
  }
};

// The search for f in 3..10000: the small-factor search beside GMP doing the same
// remainders (one by 3*5*...*23, then one per prime from 29).
void BM_small_factor_norvane(benchmark::State& st) {
  NumberList members(member_work().members);
  std::vector<uint32_t> primes;
  for (uint32_t p : reference::sieving_primes()) {
    if (p >= 29 && p <= MAX_DIVISOR) primes.push_back(p);
  }
  run_with_gmp_ratio(
      st,
      [&] {
        for (const mp_int& m : members.ours) {
          uint32_t f = 0;
          mp_small_factor(m, MIN_DIVISOR, MAX_DIVISOR, f);
          benchmark::DoNotOptimize(f);
        }
      },
      [&] {
        for (const Mpz& m : members.gmp) {
          const unsigned long r = mpz_fdiv_ui(m, 111546435);
          uint32_t f = 0;
          for (uint32_t p : {3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u}) {
            if (f == 0 && r % p == 0) f = p;
          }
          for (size_t i = 0; f == 0 && i < primes.size(); ++i) {
            if (mpz_fdiv_ui(m, primes[i]) == 0) f = primes[i];
          }
          benchmark::DoNotOptimize(f);
        }
      });
  st.counters["members"] = static_cast<double>(members.ours.size());
}

// The Fermat tests: `test` (the search's, or the library's mp_is_psp2) beside
// mpz_powm on the same numbers.
template <bool (*test)(const mp_int&)>
void fermat_rows(benchmark::State& st, const std::vector<std::string>& numbers) {
  NumberList cofactors(numbers);
  mpz_t e, r, two;
  mpz_inits(e, r, two, nullptr);
  mpz_set_ui(two, 2);
  run_with_gmp_ratio(
      st,
      [&] {
        for (const mp_int& q : cofactors.ours) benchmark::DoNotOptimize(test(q));
      },
      [&] {
        for (const Mpz& q : cofactors.gmp) {
          mpz_sub_ui(e, q, 1);
          mpz_powm(r, two, e, q);
          benchmark::DoNotOptimize(mpz_cmp_ui(r, 1));
        }
      });
  mpz_clears(e, r, two, nullptr);
  st.counters["numbers"] = static_cast<double>(cofactors.ours.size());
}

// `count` odd numbers near start / 7, as long as the cofactors of a search from
// `start`: about 660 bits from the 200-digit start, 3300 bits from 1000 digits and
// 6600 bits from 2000 digits.
std::vector<std::string> cofactors_near(const std::string& start, int count) {
  std::vector<std::string> texts;
  mpz_t q;
  mpz_init_set_str(q, start.c_str(), 10);
  mpz_tdiv_q_ui(q, q, 7);
  for (int i = 0; i < count; ++i) {
    mpz_add_ui(q, q, 2 * 1009 * static_cast<unsigned long>(i));
    mpz_setbit(q, 0);
    char* text = mpz_get_str(nullptr, 10, q);
    texts.push_back(text);
    free(text);
  }
  mpz_clear(q);
  return texts;
}

void BM_fermat_norvane(benchmark::State& st) { fermat_rows<mp_is_psp2>(st, member_work().cofactors); }
void BM_fermat_long_norvane(benchmark::State& st) { fermat_rows<mp_is_psp2>(st, cofactors_near(LONG_START, 1000)); }
void BM_fermat_3300_bits_norvane(benchmark::State& st) {
  fermat_rows<mp_is_psp2>(st, cofactors_near(std::string(999, '1') + "0", 40));
}
void BM_fermat_6600_bits_norvane(benchmark::State& st) {
  fermat_rows<mp_is_psp2>(st, cofactors_near(std::string(1999, '1') + "0", 8));
}

}  // namespace

BENCHMARK(BM_default_norvane)->Name("search/default/norvane")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_primes_norvane)->Name("search/primes/norvane")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_residues_norvane)->Name("search/residues/norvane")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_small_factor_norvane)->Name("search/small_factor/norvane")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fermat_norvane)->Name("search/fermat/norvane")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fermat_long_norvane)->Name("search/fermat_660_bits/norvane")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fermat_3300_bits_norvane)->Name("search/fermat_3300_bits/norvane")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fermat_6600_bits_norvane)->Name("search/fermat_6600_bits/norvane")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_long_norvane)->Name("search/long/norvane")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_1000_digits_norvane)->Name("search/1000_digits_2_windows/norvane")->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
