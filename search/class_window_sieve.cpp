// The class sieve's stages composed: which primes each takes, placement, the
// counting of a window block by block, and the scan for hits.
#include "search/class_window_sieve.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "search/class_cells.h"
#include "search/search_tuning.h"

using namespace class_cells;

static_assert(SCAN_STEPS % 4 == 0);  // hits are found four scan steps at a time

ClassWindowSieve::ClassWindowSieve(const PrimeTable& table)
    : table_(table), cells_(CELLS + 1), large_marks_(CELLS), streams_(table), buckets_(table) {}

uint8_t ClassWindowSieve::counter(int32_t position) const {
  const size_t c = cell_of(position);
  return static_cast<uint8_t>((cells_[c] >> 24) + large_marks_[c]);
}

uint32_t ClassWindowSieve::small_prime(int32_t position) const { return cells_[cell_of(position)] & SMALL_PRIME_MASK; }

size_t ClassWindowSieve::memory_bytes() const {
  return cells_.capacity() * sizeof(uint32_t) + large_marks_.capacity() + pattern_.memory_bytes() +
         streams_.memory_bytes() + buckets_.memory_bytes();
}

void ClassWindowSieve::place(int64_t window) {
  if (placed_ && window == next_window_) return;
  const uint64_t ahead = static_cast<uint64_t>(window) - static_cast<uint64_t>(next_window_);
  if (placed_ && window > next_window_ && ahead <= CLASS_SIEVE_CARRY_WINDOWS) {
    for (int64_t w = next_window_; w < window; ++w) buckets_.skip(w);
    streams_.place(window);
  } else {
    place_afresh(window);
    placed_ = true;
  }
  next_window_ = window;
}

// The pattern takes the smallest primes, the buckets the large ones, the streams
// those between.
void ClassWindowSieve::place_afresh(int64_t window) {
  const size_t pattern_end = std::min(static_cast<size_t>(table_.size()), size_t{CLASS_SIEVE_PATTERN_PRIMES});
  const size_t buckets_begin = std::max(buckets_.first_entry(), pattern_end);
  pattern_.build(table_, pattern_end);
  streams_.assign(pattern_end, buckets_begin);
  streams_.place(window);
  buckets_.place(buckets_begin, window);
}

// The cells, block by block: a block gets the pattern and the streams that mark
// every class of it while it stays in cache, then the other streams mark the whole
// window. The streams then move on to the next window.
void ClassWindowSieve::sieve_cells(bool tags) {
  uint32_t* cells = cells_.data();
  pattern_.set_window(next_window_);
  for (uint32_t lo = 0; lo < uint32_t{CELLS}; lo += CLASS_SIEVE_BLOCK_CELLS) {
    const uint32_t hi = std::min(lo + CLASS_SIEVE_BLOCK_CELLS, uint32_t{CELLS});
    pattern_.copy(cells, lo, hi, tags);
    streams_.mark_block(cells, hi, tags);
  }
  streams_.mark_unblocked(cells, tags);
  streams_.next_window();
}

void ClassWindowSieve::count(bool tags) {
  place(next_window_);
  sieve_cells(tags);
  std::memset(large_marks_.data(), 0, large_marks_.size());
  buckets_.mark(next_window_, large_marks_.data());
  counted_window_ = next_window_++;
}

void ClassWindowSieve::find_hits(std::vector<int32_t>& positions) const {
  // Four scan steps at a time: the top bytes of their 16 cells packed into bytes
  // and added to the marks of the bucketed primes (modulo 256, as counters are);
  // a step is a hit when its four counters are each 1.
  const __m128i one = _mm_set1_epi8(1);
  const __m128i* cells = reinterpret_cast<const __m128i*>(cells_.data());
  const __m128i* marks = reinterpret_cast<const __m128i*>(large_marks_.data());
  for (int32_t s = 0; s < SCAN_STEPS; s += 4) {
    const __m128i* c = cells + s;
    const __m128i low = _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(c), 24), _mm_srli_epi32(_mm_loadu_si128(c + 1), 24));
    const __m128i high =
        _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(c + 2), 24), _mm_srli_epi32(_mm_loadu_si128(c + 3), 24));
    const __m128i counts = _mm_add_epi8(_mm_packus_epi16(low, high), _mm_loadu_si128(marks + s / 4));
    const uint32_t ones = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, one)));
    if (ones == 0) continue;
    for (int32_t i = 0; i < 4; ++i) {
      if ((ones >> (4 * i) & 0xF) == 0xF) positions.push_back(10 * (s + i) + 1);
    }
  }
}
