// The plain counting pass, `sieben`: every table prime over every counter of a window.
#include "search/plain_window_sieve.h"

#include <algorithm>
#include <cstring>

#include "search/search_tuning.h"

PlainWindowSieve::PlainWindowSieve(const PrimeTable& table)
    : table_(table),
      offsets_(USED_TABLE_ENTRIES),
      counters_(SIEVE_WINDOW_SIZE + 2),
      small_prime_xor_(SIEVE_WINDOW_SIZE + 2) {
  place(0);
}

void PlainWindowSieve::place(int64_t window) {
  for (int32_t i = 0; i < table_.size(); ++i)
    offsets_[static_cast<size_t>(i)] = window == 0 ? table_[i].offset : offset_in_window(table_[i], window);
  next_window_ = window;
}

void PlainWindowSieve::count(bool) {
  sieben();
  counted_window_ = next_window_++;
}

void PlainWindowSieve::find_hits(std::vector<int32_t>& positions) const {
  const uint8_t* c = counters_.data();
  for (int32_t p = 1; p < SIEVE_WINDOW_SIZE; p += 10)
    if (c[p] == 1 && c[p + 2] == 1 && c[p + 6] == 1 && c[p + 8] == 1) positions.push_back(p);
}

void PlainWindowSieve::sieben() {
  uint8_t* counts = counters_.data();
  uint16_t* xors = small_prime_xor_.data();
  std::memset(counts, 0, counters_.size());
  std::memset(xors, 0, small_prime_xor_.size() * sizeof(uint16_t));
  int32_t* offsets = offsets_.data();
  const prime_table_entry* table = table_.entries();
  const int32_t entries = table_.size();
  const int32_t small_end = std::min(table_.small_prime_entries(), entries);
  const int32_t medium_end = static_cast<int32_t>(
      std::upper_bound(table, table + entries, SIEVE_WINDOW_SIZE,
                       [](int32_t v, const prime_table_entry& e) { return v < e.prime; }) -
      table);

  // Primes below 32768 mark most positions, and tag them too: block by block, so
  // that a block's counters and tags stay in cache for all of them. Meanwhile an
  // offset holds the position itself.
  for (int32_t lo = 1; lo <= SIEVE_WINDOW_SIZE; lo += PLAIN_SIEVE_BLOCK) {
    const int32_t hi = std::min(lo + PLAIN_SIEVE_BLOCK - 1, SIEVE_WINDOW_SIZE);
    for (int32_t i = 0; i < small_end; ++i) {
      const int32_t p = table[i].prime;
      const uint16_t tag = static_cast<uint16_t>(p);
      int32_t k = offsets[i];
      for (; k <= hi; k += p) {
        ++counts[k];
        xors[k] ^= tag;
      }
      offsets[i] = k;
    }
  }
  for (int32_t i = 0; i < small_end; ++i) offsets[i] -= SIEVE_WINDOW_SIZE;

  for (int32_t i = small_end; i < medium_end; ++i) {
    const int32_t p = table[i].prime;
    int32_t k = offsets[i];
    for (; k <= SIEVE_WINDOW_SIZE; k += p) ++counts[k];
    offsets[i] = k - SIEVE_WINDOW_SIZE;
  }

  // A prime above the window size marks at most one position, in few windows: a
  // chunk of entries is carried without branches, collecting the positions they
  // mark, and then those are counted.
  int32_t marks[PLAIN_SIEVE_LARGE_PRIME_CHUNK];
  for (int32_t first = medium_end; first < entries; first += PLAIN_SIEVE_LARGE_PRIME_CHUNK) {
    const int32_t last = std::min(first + PLAIN_SIEVE_LARGE_PRIME_CHUNK, entries);
    int32_t marked = 0;
    for (int32_t i = first; i < last; ++i) {
      const int32_t k = offsets[i];
      const int32_t hit = ~((SIEVE_WINDOW_SIZE - k) >> 31);  // all ones when k <= 1,000,000
      marks[marked] = k;
      marked -= hit;
      offsets[i] = k - SIEVE_WINDOW_SIZE + (table[i].prime & hit);
    }
    for (int32_t j = 0; j < marked; ++j) ++counts[marks[j]];
  }
}
