// mp_small_factor: listed ranges and bounds, and planted factors against plain
// trial division for the user's, the cofactor's and narrow ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "numth/mp_numth.h"
#include "tests/support/gmp_oracle.h"

namespace {

constexpr uint32_t kCap = 32767;

const std::vector<uint32_t>& primes_below_65536() {
  static const std::vector<uint32_t> primes = [] {
    std::vector<bool> composite(65536, false);
    std::vector<uint32_t> list;
    for (uint32_t p = 2; p < 65536; ++p) {
      if (composite[p]) continue;
      list.push_back(p);
      for (uint32_t m = p * p; m < 65536; m += p) composite[m] = true;
    }
    return list;
  }();
  return primes;
}

// The least prime in [lo, hi] dividing a, by plain trial division: lo is f0 (2 for
// f0 of 0 or 1, the capped bound when f0 lies above it), hi is fmax capped at 32767.
uint32_t trial_factor(mpz_srcptr a, uint32_t f0, uint32_t fmax) {
  if (mpz_cmpabs_ui(a, 1) <= 0) return 0;
  const uint32_t hi = std::min(fmax, kCap);
  const uint32_t lo = f0 <= 1 ? 2 : std::min(f0, hi);
  for (uint32_t p : primes_below_65536()) {
    if (p > hi) break;
    if (p >= lo && mpz_divisible_ui_p(a, p)) return p;
  }
  return 0;
}

uint32_t small_factor(const mp_int& a, uint32_t f0, uint32_t fmax) {
  uint32_t f = 12345;  // must be overwritten
  mp_small_factor(a, f0, fmax, f);
  return f;
}

uint32_t small_factor(const char* decimal, uint32_t f0, uint32_t fmax) {
  Mpz z(decimal);
  mp_number a;
  from_mpz(z, a);
  return small_factor(a, f0, fmax);
}

struct Range {
  uint32_t f0, fmax;
};

// Random numbers of 1 to 12 digits and of 100 digits, times up to three planted primes
// (2 among them now and then), either sign, against trial division for every range.
void check_ranges_on_planted_numbers(const std::vector<Range>& ranges, uint32_t planted_below) {
  const std::vector<uint32_t>& primes = primes_below_65536();
  size_t count = 0;
  while (count < primes.size() && primes[count] < planted_below) ++count;
  Operands ops(4);
  Mpz z;
  mp_number a;
  for (int round = 0; round < 60; ++round) {
    const int digits = round % 5 == 4 ? 100 : 1 + static_cast<int>(ops.below(12));
    ops.any(z, digits, true);
    for (unsigned long k = ops.below(4); k > 0; --k) mpz_mul_ui(z, z, primes[ops.below(count)]);
    if (mpz_sgn(z.v) == 0) mpz_set_ui(z, 1);
    from_mpz(z, a);
    for (const Range& r : ranges)
      ASSERT_EQ(small_factor(a, r.f0, r.fmax), trial_factor(z, r.f0, r.fmax))
          << "a = " << mpz_text(z) << ", f0 = " << r.f0 << ", fmax = " << r.fmax;
  }
}

}  // namespace

TEST(SmallFactor, ListedCases) {
  struct Case {
    const char* a;
    uint32_t f0, fmax, f;
  };
  const Case cases[] = {
      {"0", 0, 1000, 0},           {"1", 0, 1000, 0},           {"-1", 3, 32767, 0},
      {"30", 0, 1000, 2},          {"30", 3, 1000, 3},          {"667", 3, 1000, 23},
      {"667", 24, 1000, 29},       {"-667", 24, 1000, 29},      {"1072497001", 3, 10000000, 32749},
      {"1073938441", 3, 10000000, 0}, {"1073938441", 3, 4294967295u, 0},
      {"1073938441", 32771, 40000, 0}, {"229369", 40000, 50000, 0},  // 7 * 32767
      {"1001", 5000, 1000, 0},     {"1009", 5000, 1009, 1009},  {"999", 5000, 1000, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(small_factor(c.a, c.f0, c.fmax), c.f) << c.a << " in [" << c.f0 << ", " << c.fmax << "]";
}

TEST(SmallFactor, NarrowRangesNeverAnswerOutsideTheRange) {
  struct Case {
    const char* a;
    uint32_t f0, fmax, f;
  };
  const Case cases[] = {
      {"30", 1, 1000, 2},   // a lower bound of 1 starts the range at 2
      {"30", 1, 1, 0},      {"30", 0, 1, 0},  {"30", 0, 0, 0},  {"30", 2, 1, 0},
      {"30", 0, 2, 2},      {"15", 0, 2, 0},  {"15", 3, 2, 0},  // 2 alone is the range
      {"23", 3, 22, 0},     {"23", 3, 23, 23}, {"69", 0, 22, 3},
      {"46", 3, 22, 0},     {"46", 3, 23, 23}, {"21", 5, 6, 0},  {"21", 5, 7, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(small_factor(c.a, c.f0, c.fmax), c.f) << c.a << " in [" << c.f0 << ", " << c.fmax << "]";
}

TEST(SmallFactor, UserRangesMatchTrialDivision) {
  check_ranges_on_planted_numbers({{3, 1000}, {3, 10000}, {7, 10000}, {29, 10000}, {100, 5000},
                                   {1000, 32767}, {3, 10000000}, {20000, 4294967295u}},
                                  40000);
}

TEST(SmallFactor, CofactorRangesMatchTrialDivision) {
  std::vector<Range> ranges;
  for (uint32_t f : {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 97, 257, 499, 503, 509}) ranges.push_back({f, 512});
  check_ranges_on_planted_numbers(ranges, 600);
}

TEST(SmallFactor, NarrowRangesMatchTrialDivision) {
  std::vector<Range> ranges;
  for (uint32_t f0 : {0, 1, 2, 3, 4, 5, 24, 29})
    for (uint32_t fmax : {0, 1, 2, 3, 4, 10, 22, 23, 28, 29, 30}) ranges.push_back({f0, fmax});
  check_ranges_on_planted_numbers(ranges, 40);
}

TEST(SmallFactor, ErrorStateLeavesResultUnwritten) {
  mp_number a;
  mp_set(a, 30);
  mp_set_error(1);
  const uint32_t f = small_factor(a, 0, 1000);
  mp_set_error(0);
  EXPECT_EQ(f, 12345u);
}
