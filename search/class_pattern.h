// The class sieve's pre-sieve: the smallest table primes mark a window in a pattern
// that repeats every product of them scan steps, built once per placement afresh
// and copied into each window's cells in place of clearing them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/prime_table.h"

class ClassPattern {
 public:
  // The pattern of the first `primes` table entries (their offsets in window 0).
  void build(const PrimeTable& table, size_t primes);
  // The window whose cells the next copies fill.
  void set_window(int64_t window);
  // Cells [from, to) of the window, counted as the pattern primes mark them, with
  // their sums when `tags`. `cells` holds the window's cells; it is written only.
  void copy(uint32_t* cells, uint32_t from, uint32_t to, bool tags) const;

  size_t primes() const { return primes_; }
  size_t memory_bytes() const { return cells_.capacity() * sizeof(uint32_t); }

 private:
  std::vector<uint32_t> cells_;  // two periods from window 0's first scan step on, tagged
  size_t primes_ = 0;
  uint32_t period_ = 1;     // scan steps per period
  size_t phase_cells_ = 0;  // the pattern's cell at the window's first cell
};
