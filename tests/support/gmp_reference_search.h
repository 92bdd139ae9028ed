// A plain implementation of the quadruplet search on GMP arithmetic, written for
// clarity: the oracle of the tests and the peer of the benchmarks. Nothing of
// norvane's own code is used here.
#pragma once

#include <gmp.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/mp_gmp.h"

namespace reference {

constexpr uint32_t TABLE_LIMIT = 29005549;  // the largest sieving prime
constexpr int32_t WINDOW = 1000000;
constexpr uint32_t SMALL_DIVISOR_CAP = 32767;
constexpr uint32_t COFACTOR_LIMIT = 512;
constexpr int MEMBER_STEPS[4] = {0, 2, 6, 8};

// The sieving primes: 3 and every prime from 7 to 29,005,549 (1,799,999 of them).
inline std::vector<uint32_t> table_primes() {
  std::vector<bool> composite(TABLE_LIMIT + 1);
  std::vector<uint32_t> primes;
  primes.reserve(1800000);
  for (uint32_t i = 3; i <= TABLE_LIMIT; i += 2) {
    if (composite[i]) continue;
    if (i != 5) primes.push_back(i);
    for (uint64_t j = uint64_t{i} * i; j <= TABLE_LIMIT; j += 2 * i) composite[j] = true;
  }
  return primes;
}

// The sieving primes, computed once per process.
inline const std::vector<uint32_t>& sieving_primes() {
  static const std::vector<uint32_t> primes = table_primes();
  return primes;
}

// One member that passed: its small prime and cofactor.
struct MemberResult {
  uint32_t f = 0;
  std::string member;
  std::string cofactor;
};

// The member test of one member m with divisors from min_divisor to max_divisor:
// true and the result when m passes. primes: the sieving primes. Adds 1 to
// *fermat_tests when the test gets as far as the Fermat test.
inline bool test_member(mpz_srcptr m, uint32_t min_divisor, uint32_t max_divisor,
                        const std::vector<uint32_t>& primes, MemberResult& result, int64_t* fermat_tests = nullptr) {
  const uint32_t hi = std::min(max_divisor, SMALL_DIVISOR_CAP);
  const uint32_t lo = std::min(min_divisor, hi);  // an empty range still tries hi
  uint32_t f = 0;
  // Members are odd and never end in 5, so 2 and 5 (not in the list) never divide.
  for (uint32_t p : primes) {
    if (p > hi) break;
    if (p >= lo && mpz_divisible_ui_p(m, p)) {
      f = p;
      break;
    }
  }
  if (f == 0) return false;
  mpz_t q;
  mpz_init(q);
  mpz_divexact_ui(q, m, f);
  bool pass = true;
  if (f <= COFACTOR_LIMIT) {
    for (uint32_t p : primes) {
      if (p >= COFACTOR_LIMIT) break;
      if (p >= f && mpz_divisible_ui_p(q, p)) pass = false;
    }
  }
  if (pass && fermat_tests != nullptr) ++*fermat_tests;
  pass = pass && gmp_is_psp2(q);
  if (pass) {
    result.f = f;
    char* text = mpz_get_str(nullptr, 10, m);
    result.member = text;
    free(text);
    text = mpz_get_str(nullptr, 10, q);
    result.cofactor = text;
    free(text);
  }
  mpz_clear(q);
  return pass;
}

// The number of leading members of the candidate n (members n, n+2, n+6, n+8)
// that pass; 4 means the quadruplet is accepted, and results holds its members.
inline int passing_members(mpz_srcptr n, uint32_t min_divisor, uint32_t max_divisor,
                           const std::vector<uint32_t>& primes, MemberResult results[4]) {
  mpz_t m;
  mpz_init(m);
  int passed = 0;
  for (; passed < 4; ++passed) {
    mpz_add_ui(m, n, MEMBER_STEPS[passed]);
    if (!test_member(m, min_divisor, max_divisor, primes, results[passed])) break;
  }
  mpz_clear(m);
  return passed;
}

// The distinct sieving primes dividing each number of consecutive windows of
// 1,000,000 numbers, counted without wrapping.
class WindowCounter {
 public:
  // origin: the number before the first window's position 1.
  WindowCounter(mpz_srcptr origin, const std::vector<uint32_t>& primes)
      : primes_(primes), offsets_(primes.size()), counts_(WINDOW + 2) {
    mpz_init_set(origin_, origin);
    for (size_t i = 0; i < primes.size(); ++i) offsets_[i] = primes[i] - mpz_fdiv_ui(origin, primes[i]);
  }
  ~WindowCounter() { mpz_clear(origin_); }
  WindowCounter(const WindowCounter&) = delete;
  WindowCounter& operator=(const WindowCounter&) = delete;

  // Counts the next window; afterwards origin() is that window's origin and
  // count(k) the count of origin + k for 1 <= k <= 1,000,000.
  void next_window() {
    if (counted_) mpz_add_ui(origin_, origin_, WINDOW);
    counted_ = true;
    std::fill(counts_.begin(), counts_.end(), 0);
    for (size_t i = 0; i < primes_.size(); ++i) {
      uint32_t k = offsets_[i];
      for (; k <= uint32_t{WINDOW}; k += primes_[i]) ++counts_[k];
      offsets_[i] = k - WINDOW;
    }
  }
  mpz_srcptr origin() const { return origin_; }
  uint16_t count(int32_t k) const { return counts_[k]; }
  bool hit(int32_t k) const { return count(k) == 1 && count(k + 2) == 1 && count(k + 6) == 1 && count(k + 8) == 1; }

 private:
  const std::vector<uint32_t>& primes_;
  std::vector<uint32_t> offsets_;
  std::vector<uint16_t> counts_;
  mpz_t origin_;
  bool counted_ = false;
};

}  // namespace reference
