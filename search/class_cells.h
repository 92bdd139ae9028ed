// The class sieve's layout of a window, shared by its stages: four 32-bit cells per
// scan step, one per residue class 1, 3, 7, 9 modulo 10 (cell 4 s + c stands for
// position 10 s + RESIDUE[c]), each holding the count of table primes in its top
// byte and, with tags, the sum of the small table primes in its low 24 bits; and
// how the multiples of a prime step through the classes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "search/prime_table.h"
#include "search/search_limits.h"

namespace class_cells {

constexpr int32_t CELLS = 4 * SCAN_STEPS;  // a window's cells; the arrays hold one spare after them
constexpr uint32_t COUNT_ONE = 1u << 24;   // one table prime in a cell's count
constexpr uint32_t SMALL_PRIME_MASK = COUNT_ONE - 1;
constexpr int32_t RESIDUE[4] = {1, 3, 7, 9};
// The class of a residue modulo 10 among 1, 3, 7, 9; -1 for the residues never read.
constexpr int32_t CLASS_OF[10] = {-1, 0, -1, 1, -1, -1, -1, 2, -1, 3};

// The cell of a read position (k mod 10 in {1, 3, 7, 9}).
inline size_t cell_of(int32_t position) { return static_cast<size_t>(4 * (position / 10) + CLASS_OF[position % 10]); }

// Multiples of a prime p (p mod 10 = RESIDUE[pc]) step through the residues modulo
// 10; these count the steps of p from a position with residue r.
struct StepTables {
  uint8_t first[10][4];        // to the first position read, itself included
  uint8_t next[10][4];         // to the next position read after it
  uint8_t to_class[4][10][4];  // to the first position of class c, itself included
};

constexpr StepTables make_step_tables() {
  StepTables s{};
  for (int r = 0; r < 10; ++r) {
    for (int pc = 0; pc < 4; ++pc) {
      auto residue = [&](int t) { return (r + t * RESIDUE[pc]) % 10; };
      int t = 0;
      while (CLASS_OF[residue(t)] < 0) ++t;
      s.first[r][pc] = static_cast<uint8_t>(t);
      for (t = 1; CLASS_OF[residue(t)] < 0;) ++t;
      s.next[r][pc] = static_cast<uint8_t>(t);
      for (int c = 0; c < 4; ++c) {
        for (t = 0; residue(t) != RESIDUE[c];) ++t;
        s.to_class[c][r][pc] = static_cast<uint8_t>(t);
      }
    }
  }
  return s;
}

constexpr StepTables STEPS = make_step_tables();

// The cell of the first multiple of the prime p, from the position `offset` of the
// window on, that lies in class c (the offset's own cell when it does).
inline uint32_t first_cell(uint32_t p, uint32_t offset, int c) {
  const uint32_t position = offset + STEPS.to_class[c][offset % 10][CLASS_OF[p % 10]] * p;
  return 4 * (position / 10) + static_cast<uint32_t>(c);
}

// The number of leading table entries whose primes are at most `prime`.
inline size_t entries_up_to(const PrimeTable& table, int32_t prime) {
  const prime_table_entry* begin = table.entries();
  const prime_table_entry* end = begin + table.size();
  return static_cast<size_t>(
      std::upper_bound(begin, end, prime, [](int32_t v, const prime_table_entry& e) { return v < e.prime; }) - begin);
}

}  // namespace class_cells
