// The repeating pattern of the class sieve's smallest primes: built from their
// offsets, copied into a window at its phase.
#include "search/class_pattern.h"

#include <algorithm>
#include <cstring>

#include "search/class_cells.h"

using namespace class_cells;

void ClassPattern::build(const PrimeTable& table, size_t primes) {
  const prime_table_entry* entries = table.entries();
  primes_ = primes;
  period_ = 1;
  for (size_t i = 0; i < primes; ++i) period_ *= static_cast<uint32_t>(entries[i].prime);
  // Two periods, so that a copy starting anywhere in the first can run on for at least a full
  // period without wrapping.
  const uint32_t end = 4 * 2 * period_;
  cells_.assign(end, 0);
  for (size_t i = 0; i < primes; ++i) {
    const prime_table_entry& e = entries[i];
    const uint32_t p = static_cast<uint32_t>(e.prime);
    const uint32_t value = COUNT_ONE + (static_cast<int32_t>(i) < table.small_prime_entries() ? p : 0);
    for (int c = 0; c < 4; ++c) {
      // 4 p cells are p scan steps, or 10 p positions: the next multiple of p in the same class.
      for (uint32_t cell = first_cell(p, static_cast<uint32_t>(e.offset), c); cell < end; cell += 4 * p)
        cells_[cell] += value;
    }
  }
}

void ClassPattern::set_window(int64_t window) {
  const uint64_t period = period_;
  // Both factors are reduced first, so the product of two 32-bit values fits 64 bits. With period
  // 21 and SCAN_STEPS % 21 = 5, window 6 would start at step 30 % 21 = 9, cell 36.
  phase_cells_ = 4 * (static_cast<uint64_t>(window) % period * (SCAN_STEPS % period) % period);
}

void ClassPattern::copy(uint32_t* cells, uint32_t from, uint32_t to, bool tags) const {
  const size_t period_cells = 4 * size_t{period_};
  while (from < to) {
    const size_t at = (phase_cells_ + from) % period_cells;
    // Since at lies in the first period, n is never zero and the loop advances.
    const size_t n = std::min<size_t>(to - from, 2 * period_cells - at);
    const uint32_t* pattern = cells_.data() + at;
    if (tags) {
      std::memcpy(cells + from, pattern, n * sizeof(uint32_t));
    } else {
      // The pattern is built with its sums, so a copy without tags masks them off.
      for (size_t i = 0; i < n; ++i) cells[from + i] = pattern[i] & ~SMALL_PRIME_MASK;
    }
    from += static_cast<uint32_t>(n);
  }
}
