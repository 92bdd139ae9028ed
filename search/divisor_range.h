// The small divisors a run accepts, and the primes its small-factor search covers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "search/search_limits.h"

struct DivisorRange {
  int32_t min_divisor = 3;      // at least 3
  int32_t max_divisor = 10000;  // 1000 to 10,000,000

  // The largest prime searched: the largest divisor, capped at 32767.
  int32_t highest() const { return std::min(max_divisor, LARGEST_SMALL_DIVISOR); }
  // The smallest prime searched: the smallest divisor, or the highest alone when the
  // smallest lies above it.
  int32_t lowest() const { return std::min(min_divisor, highest()); }
  friend bool operator==(const DivisorRange&, const DivisorRange&) = default;
};

// The primes the small-factor search of a run covers: from lowest() to highest().
std::vector<int32_t> primes_searched(const DivisorRange& range);
